#!/usr/bin/env python3
"""Two builds of Jubilot on the same large tree: the same output, and which is faster.

For a work on speed: every change must leave the output as it was. This
builds the tree of bench/versus_remind.py for one size (default 100,000
dates) and, for each set of switches, runs both builds from the same start
(log restored, AUTOEXEC emptied) and compares, byte for byte, the console
output, the exit code, every file in AUTOEXEC and JUBILOT.LOG, with only the
message serials (MID:, BEZ:), which come from the clock, masked. Then it
times the two in turn, so that a machine whose speed drifts meets both
alike, and prints the median and least wall time of each.

Usage: bench/compare_builds.py OLD NEW [--dates N] [--runs N]
       [--switches "/S /DL" --switches "/Q /B" ...]

Each --switches set runs with /Q /B in front unless it names its own
(without any, the daily run, /S, /DL and /DL /S are compared). Exit code 1
when an output differs. Needs libfaketime and /usr/bin/time (Debian
packages faketime and time); remind is not run.
"""
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import versus_remind  # noqa: E402  (the tree, the clock and the logs)

DEFAULT_SWITCHES = ["/Q /B", "/Q /B /S", "/Q /B /DL", "/Q /B /DL /S"]
SERIAL = re.compile(rb"^(MID|BEZ): [0-9A-F]{8}", re.MULTILINE)


def outcome(case, binary, switches):
    """Runs the build from the fresh log; gives everything it left."""
    case.reset(case.fresh_log)
    proc = subprocess.run([binary] + switches, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=case.env, cwd=case.root)
    files = {"exit code": str(proc.returncode).encode(), "console": proc.stdout}
    autoexec = os.path.join(case.root, "xp", "AUTOEXEC")
    for name in sorted(os.listdir(autoexec)):
        with open(os.path.join(autoexec, name), "rb") as f:
            files[name] = SERIAL.sub(rb"\1: ........", f.read())
    with open(case.log_path, "rb") as f:
        files["JUBILOT.LOG"] = f.read()
    return files


def timed(case, binary, switches):
    case.reset(case.fresh_log)
    start = time.perf_counter()
    subprocess.run([binary] + switches, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=case.env, cwd=case.root)
    return time.perf_counter() - start


def main():
    args = list(sys.argv[1:])
    dates = versus_remind.take_option(args, "--dates", 100000, int)
    runs = versus_remind.take_option(args, "--runs", 9, int)
    sets = versus_remind.take_options(args, "--switches")
    if len(args) != 2:
        raise SystemExit(__doc__)
    old, new = (os.path.abspath(a) for a in args)
    case = versus_remind.Case(dates, old)
    differs = False
    try:
        for text in sets or DEFAULT_SWITCHES:
            switches = text.split()
            if not any(s.upper() in ("/Q", "/B") for s in switches):
                switches = ["/Q", "/B"] + switches
            a, b = outcome(case, old, switches), outcome(case, new, switches)
            changed = [name for name in sorted(set(a) | set(b)) if a.get(name) != b.get(name)]
            times = ([], [])
            for _ in range(runs):
                times[0].append(timed(case, old, switches))
                times[1].append(timed(case, new, switches))
            print("%-16s %-8s old %7.1fms (least %7.1fms)  new %7.1fms (least %7.1fms)" % (
                " ".join(switches), "same" if not changed else "DIFFERS",
                statistics.median(times[0]) * 1e3, min(times[0]) * 1e3,
                statistics.median(times[1]) * 1e3, min(times[1]) * 1e3))
            for name in changed:
                print("    differs: %s" % name)
            differs = differs or bool(changed)
    finally:
        case.close()
    sys.exit(1 if differs else 0)


if __name__ == "__main__":
    main()
