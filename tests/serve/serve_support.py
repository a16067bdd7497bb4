"""Starts and stops `panelhost serve` for the tests: a free port chosen by the
server itself (--port 0), bounded waits, and the server always ended."""
import json
import os
import re
import subprocess
import threading
import time
import urllib.request

SERVING = re.compile(r"serving http://([^/]+)/")


class Server:
    def __init__(self, panelhost, args, start_timeout=20):
        self.process = subprocess.Popen([panelhost, "serve", "--port", "0", *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.stderr = []
        threading.Thread(target=self._drain_stderr, daemon=True).start()
        line = [None]

        def first_line():
            line[0] = self.process.stdout.readline()

        reader = threading.Thread(target=first_line, daemon=True)
        reader.start()
        reader.join(start_timeout)
        match = SERVING.search(line[0] or "")
        if not match:
            self.stop()
            raise RuntimeError("panelhost serve did not start: %r %s" % (line[0], "".join(self.stderr)))
        self.host = match.group(1)
        self.url = "http://%s/" % self.host

    def _drain_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line)

    def request(self, method, path, body=None, headers=None, timeout=10):
        """(status, parsed JSON or raw bytes) of one request."""
        data = body if isinstance(body, (bytes, type(None))) else json.dumps(body).encode()
        req = urllib.request.Request(self.url.rstrip("/") + path, data=data, method=method)
        if body is not None and not isinstance(body, bytes):
            req.add_header("Content-Type", "application/json")
        for k, v in (headers or {}).items():
            req.add_header(k, v)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                status, raw, kind = r.status, r.read(), r.headers.get("Content-Type", "")
        except urllib.error.HTTPError as e:
            status, raw, kind = e.code, e.read(), e.headers.get("Content-Type", "")
        return status, json.loads(raw) if kind.startswith("application/json") else raw

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def wait_for(predicate, timeout, what):
    """Polls until predicate() is true; raises naming `what` after `timeout` s."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))


def events(server, count, timeout=10):
    """The first `count` messages of the push stream."""
    import http.client
    conn = http.client.HTTPConnection(server.host, timeout=timeout)
    conn.request("GET", "/api/events")
    resp = conn.getresponse()
    out = []
    while len(out) < count:
        line = resp.fp.readline()
        if not line:
            break
        if line.startswith(b"data: "):
            out.append(json.loads(line[6:]))
    conn.close()
    return out
