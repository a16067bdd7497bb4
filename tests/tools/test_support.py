"""What the test runners share: their closing line, and pictures checked
against reference PNGs.

finish() prints the closing line, `LABEL: N passed, M failed[, K skipped]`
(CI reads it), and gives the exit status; a regenerating run fails on purpose
after it, so that it never passes silently.

ReferenceImages runs the commands that draw pictures into an output folder
and checks each picture against its reference with the image_compare tool,
per channel within a tolerance (0 = exact). A mismatch leaves
PICTURE.diff.png beside the picture (differing pixels red), names it and the
command that regenerates the reference; with regenerate a drawn picture
replaces its reference only when it does not match it (or there is none), so
that a regenerating run leaves the passing references alone.

regenerate_command() is that command: the running tool's own command line
with --regenerate (and, per picture, what picks that picture alone).
"""
import os
import shlex
import shutil
import subprocess
import sys

RUN_TIMEOUT = 120  # seconds for one drawing run


def finish(label, passed, failed, skipped=None, regenerated=None):
    """Prints the closing line; returns 1 when a case failed or when
    REGENERATED (what the reviewer is to do now) is given, else 0."""
    line = f"{label}: {passed} passed, {failed} failed"
    if skipped is not None:
        line += f", {skipped} skipped"
    print(line)
    if regenerated:
        print(regenerated)
        return 1
    return 1 if failed else 0


def regenerate_command(*extra):
    """The command line of this run, with --regenerate and EXTRA arguments
    (those of the same name replaced), as a shell would take it."""
    args, skip = [], False
    names = {e for e in extra if e.startswith("--")}
    for arg in sys.argv[1:]:
        if skip:
            skip = False
        elif arg in names:
            skip = True
        elif arg != "--regenerate":
            args.append(arg)
    return shlex.join([sys.executable, os.path.abspath(sys.argv[0])] + args + ["--regenerate", *extra])


class ReferenceImages:
    """Counts pictures passed and failed, printing `ok   NAME: ...` or
    `FAIL NAME: ...` for each. REGENERATE_HINT(picture) gives the command
    that regenerates a picture's reference, named on its failure."""

    def __init__(self, compare, out, regenerate=False, regenerate_hint=lambda picture: regenerate_command()):
        self.compare, self.out, self.regenerate = compare, out, regenerate
        self.regenerate_hint = regenerate_hint
        self.passed = self.failed = 0
        self.rewritten = []
        os.makedirs(out, exist_ok=True)

    def output(self, picture):
        """Where PICTURE is to be drawn. An earlier run's picture and diff
        image are removed, so that a run that draws nothing cannot pass on
        them."""
        path = os.path.join(self.out, picture + ".png")
        for stale in (path, self._diff(picture)):
            if os.path.exists(stale):
                os.remove(stale)
        return path

    def draw(self, name, command, script=None):
        """Runs COMMAND (SCRIPT, text, on its standard input); False, counted
        as one failure of NAME, when it does not exit 0."""
        run = subprocess.run(command, input=None if script is None else script.encode(), capture_output=True,
                             timeout=RUN_TIMEOUT)
        if run.returncode != 0:
            self.fail(name, f"panelhost exit {run.returncode}: {run.stderr.decode(errors='replace').strip()}")
            return False
        return True

    def fail(self, name, why):
        self.failed += 1
        print(f"FAIL {name}: {why}")

    def check(self, picture, reference, tolerance):
        """PICTURE, drawn at output(PICTURE), against the PNG REFERENCE."""
        actual = os.path.join(self.out, picture + ".png")
        if not os.path.exists(actual):
            return self.fail(picture, "nothing drawn")
        if os.path.exists(reference):
            cmp = subprocess.run([self.compare, reference, actual, self._diff(picture), str(tolerance)],
                                 capture_output=True, text=True)
            verdict = (cmp.stdout.strip() + " " + cmp.stderr.strip()).strip()
            if cmp.returncode == 0:
                self.passed += 1
                print(f"ok   {picture}: {verdict}")
                return
        else:
            verdict = f"no reference image {reference}"
        if self.regenerate:
            shutil.copyfile(actual, reference)
            self.rewritten.append(reference)
            print(f"new  {picture}: {verdict}; rewrote {reference}")
            return
        self.fail(picture, f"{verdict}\n     regenerate: {self.regenerate_hint(picture)}")

    def finish(self, label):
        regenerated = None
        if self.regenerate:
            folders = ", ".join(sorted({os.path.dirname(r) for r in self.rewritten}))
            regenerated = (f"{len(self.rewritten)} reference images rewritten in {folders} (the {self.passed} "
                           "that matched left alone): look at them, then run again without --regenerate"
                           if self.rewritten else
                           f"no reference image rewritten (all {self.passed} matched): run again without --regenerate")
        return finish(label, self.passed, self.failed, regenerated=regenerated)

    def _diff(self, picture):
        return os.path.join(self.out, picture + ".diff.png")
