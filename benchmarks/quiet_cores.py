"""The cores this process may use, quietest first, by one fixed piece of work
timed on each.

On a virtual machine whose cores share physical ones with other machines, a
core may run a program at half its usual speed while its neighbours are
busy, and at one moment the cores differ from one another as much (seen on
the development machine: the same loop took 0.36 s on one core and 0.78 s
on another in the same minute). A benchmark that pins its runs
to the quietest cores of the moment measures the program rather than the
neighbours. It prints the reference time of the cores it used beside its
figures, so that a reader sees how fast they were then.

The reference is a loop of the interpreter, in a process of its own pinned
to the core: CPU time, which on these machines grows with the neighbours'
load as a program's does.
"""
import os
import resource
import subprocess
import sys

REFERENCE = "x = 0\nfor i in range(400_000):\n    x += i\n"


def reference_time(core):
    """Seconds of CPU time the reference loop takes on `core`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([sys.executable, "-S", "-c", f"import os\nos.sched_setaffinity(0, {{{core}}})\n" + REFERENCE],
                   check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def quietest(count, cores=None):
    """The `count` quietest cores now, as (reference seconds, core), quietest
    first; also the slowest core's reference seconds."""
    cores = sorted(cores if cores is not None else os.sched_getaffinity(0))
    times = sorted((reference_time(c), c) for c in cores)
    return times[:count], times[-1][0]


def describe(chosen, slowest):
    """`reference loop 41 ms on core 13 (the slowest core of the moment: 88 ms)`."""
    used = ", ".join(f"{t * 1e3:.0f} ms on core {c}" for t, c in chosen)
    return f"reference loop {used} (the slowest core of the moment: {slowest * 1e3:.0f} ms)"


def cores_of(choice, count):
    """The cores a benchmark's --cpu or --cpus value names, as taskset takes
    them ("13", "2,3"), and a line that tells how fast they were. For "auto":
    the `count` quietest cores of the moment and the reference loop's times;
    for anything else, the value as given (None: not pinned) and no line."""
    if choice != "auto":
        return choice, None
    chosen, slowest = quietest(count)
    return ",".join(str(c) for _, c in chosen), describe(chosen, slowest)
