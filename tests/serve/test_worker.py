#!/usr/bin/env python3
"""The live panel's modules run in a worker process: no module fault stops
the server. Each case makes the module end its process as a bug would, in a
mouse function (ud2, int3, abort()) or while it loads (the same three in its
start-up code, put in the module's place as a rebuild would); the server must
answer on, report the fault (how the module ended, the phase and the gauge),
recover when the good file returns, stop on SIGTERM within a second or two,
and leave no folder of its own in the temporary directory.

  test_worker.py BIN_DIR
"""
import glob
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_support import Server, events, wait_for  # noqa: E402

# The servers this test started: none may leave its folder behind.
STARTED = []


def serve(panelhost, args):
    server = Server(panelhost, args)
    STARTED.append(server.process.pid)
    return server


# (trap, x of its rectangle on "Traps", what the server says of it)
TRAPS = [
    ("ud2", 5, "Illegal instruction"),
    ("int3", 25, "Trace/breakpoint trap"),
    ("abort", 45, "Aborted"),
]


def state(server):
    """The state the push stream starts with (none while the stream's slots
    are taken by the last polls' connections, which the server closes soon)."""
    found = [m for m in events(server, 1) if m["type"] == "state"]
    return found[0] if found else None


def state_where(server, predicate, what, timeout=10):
    def ready():
        time.sleep(0.25)
        st = state(server)
        return st if st is not None and predicate(st) else None
    return wait_for(ready, timeout, what)


def put(source, module):
    """As a linker writes it: a new file in the module's place."""
    shutil.copy(source, module + ".new")
    os.replace(module + ".new", module)


def trap_in_a_callback(panelhost, bin_dir, trap, x, said, folder):
    failures = []
    module = os.path.join(folder, "Fixture_Gauges.so")
    put(os.path.join(bin_dir, "Fixture_Gauges.so"), module)
    with serve(panelhost, ["--module", module, "Traps", "Mouse"]) as s:
        status, reply = s.request("POST", "/api/click", {"gauge": 1, "x": x, "y": 5})
        error = reply.get("error", "") if isinstance(reply, dict) else ""
        if status != 500 or said not in error or "click of gauge0 (Fixture_Gauges!Traps)" not in error:
            failures.append("%s in a mouse function: the click got %s %r" % (trap, status, reply))
        st = state(s) or {"faulted": False, "faults": []}
        if not st["faulted"] or not any(said in f for f in st["faults"]):
            failures.append("%s in a mouse function: the page is not told: %r" % (trap, st))
        if s.request("GET", "/api/panel")[0] != 200 or not s.alive():
            failures.append("%s in a mouse function: the server stopped answering" % trap)
        # The good file again: a new worker, and the gauges answer.
        put(os.path.join(bin_dir, "Fixture_Gauges.so"), module)
        try:
            state_where(s, lambda st: not st["faulted"], "the module loaded again")
            status, reply = s.request("POST", "/api/click", {"gauge": 2, "x": 15, "y": 15})
            if status != 200 or reply.get("hit") != "function":
                failures.append("%s in a mouse function: after the reload a click got %s %r" % (trap, status, reply))
        except AssertionError as e:
            failures.append("%s in a mouse function: %s" % (trap, e))
    return failures


def trap_while_loading(panelhost, bin_dir, trap, said, folder):
    failures = []
    module = os.path.join(folder, "Fixture_Gauges.so")
    put(os.path.join(bin_dir, "Fixture_Gauges.so"), module)
    with serve(panelhost, ["--module", module, "Mouse"]) as s:
        put(os.path.join(bin_dir, "Load_Trap_%s.so" % trap), module)
        try:
            st = state_where(s, lambda st: st["faulted"], "the failed reload reported")
            if not any(said in f and "in load" in f and folder in f for f in st["faults"]):
                failures.append("%s while loading: the page is told %r" % (trap, st["faults"]))
        except AssertionError as e:
            failures.append("%s while loading: %s" % (trap, e))
        if s.request("GET", "/api/panel", timeout=3)[0] != 200:
            failures.append("%s while loading: the server stopped answering" % trap)
        put(os.path.join(bin_dir, "Fixture_Gauges.so"), module)
        try:
            state_where(s, lambda st: not st["faulted"], "the good module loaded again")
            status, reply = s.request("POST", "/api/click", {"gauge": 1, "x": 15, "y": 15})
            if status != 200:
                failures.append("%s while loading: after the good file a click got %s %r" % (trap, status, reply))
        except AssertionError as e:
            failures.append("%s while loading: %s" % (trap, e))
        # SIGTERM ends it promptly, whatever happened before.
        began = time.monotonic()
        s.process.send_signal(signal.SIGTERM)
        try:
            s.process.wait(3)
            if time.monotonic() - began > 2:
                failures.append("%s while loading: SIGTERM took %.1f s" % (trap, time.monotonic() - began))
        except Exception:
            failures.append("%s while loading: SIGTERM did not stop the server" % trap)
    return failures


def main():
    bin_dir = sys.argv[1]
    panelhost = os.path.join(bin_dir, "panelhost")
    failures = []
    cases = 0
    for trap, x, said in TRAPS:
        folder = tempfile.mkdtemp(prefix="serve-worker-")
        try:
            for case in (lambda: trap_in_a_callback(panelhost, bin_dir, trap, x, said, folder),
                         lambda: trap_while_loading(panelhost, bin_dir, trap, said, folder)):
                cases += 1
                try:
                    failures += case()
                except Exception as e:  # a server that hangs or died: the case failed
                    failures.append("%s: %s: %s" % (trap, type(e).__name__, e))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    left = [f for pid in STARTED for f in glob.glob(os.path.join(tempfile.gettempdir(), "panelhost-serve-%d-*" % pid))]
    cases += 1
    if left:
        failures.append("left in the temporary directory: %s" % sorted(left))
    for f in failures:
        print("FAIL", f)
    print("serve worker: %d passed, %d failed" % (max(0, cases - len(failures)), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
