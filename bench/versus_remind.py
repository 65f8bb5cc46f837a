#!/usr/bin/env python3
"""Jubilot against remind on the same birthdays.

For 1,000 to 1,000,000 birthdays (each an address with one date, lead days
0-14, as bench/daily_run.py writes them) this builds one scratch tree per
size for Jubilot (DAT, CFG, INI, signature, a CrossPoint tree with 20 boxes
and a log of other people's dates) and one remind file, then times in one go:

  due       the daily run `/Q /B` with about 2 % of the dates due: the mails
            are written and the log is appended
  due /S    the same, sorting while reading
  none      the daily run when nothing is due (the log of the run before
            already holds every due date), and the same with /S
  /DL       the date list of all entries `/Q /B /DL` (and with /S)
  due msg   the daily run `/Q /B` through plain-message boxes (a .msg file
            each) instead of ZConnect boxes; at 100,000 dates only
  floor     bench/floor.cpp, built here: it reads the DAT file, the CFG file
            and the log and touches the pages of a table of their size, which
            any program doing the daily run must do at least; its row gives
            every other time also as a multiple of the floor's

against `remind -q -h -r` (its due check) and `remind -q -h -r -n` (the
next occurrence of every reminder) for the date list. Each job runs several
times, a run of Jubilot and one of remind in turn, so that a machine whose
speed drifts from minute to minute (as shared machines do) meets both alike;
the median wall time is shown with the ratio Jubilot / remind. The
peak memory (maximum resident set) of the date list is shown for both, and
Jubilot's also as a multiple of the DAT file's size. Last, for each job the
time at the largest size as a multiple of the time at a tenth of it.

The tree is put back before each run (log restored, AUTOEXEC emptied), so
every run does the same work. The clock is fixed with libfaketime, preloaded
into the program itself, and /usr/bin/time reports the peak memory, so the
time and memory are the program's own.

Usage: bench/versus_remind.py [path/to/jubilot] [--runs N] [--sizes 1000,10000,...]
(the Release build: build-perf/jubilot or build-bench/jubilot). Needs
libfaketime, /usr/bin/time and remind (Debian packages faketime, time and
remind); remind is only
timed here, nothing of the build or the tests needs it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import daily_run  # noqa: E402  (the birthdays, DAT and remind lines)
import e2e  # noqa: E402  (the file writers of the end-to-end cases)

RUN_DATE = "2026-12-21 10:00:00"
REMIND_DATE = "2026-12-21"
SIZES = [1000, 10000, 100000, 1000000]


def faketime_library():
    for path in e2e.FAKETIME_LIBRARIES:
        if os.path.exists(path):
            return path
    raise SystemExit("libfaketime not found (Debian package faketime)")


def run_measured(command, env, cwd, stdout=subprocess.DEVNULL):
    """Runs the command under /usr/bin/time, which reports the peak resident
    set of the program alone; gives (wall seconds, peak resident KiB)."""
    with tempfile.NamedTemporaryFile(prefix="jubilot-rss-") as report:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                              stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=cwd)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0 or proc.stderr:
            raise SystemExit("%s failed: %r %r" % (command[0], proc.returncode,
                                                    proc.stderr[:300]))
        peak = int(report.read().split()[-1])
    return elapsed, peak


# CrossPoint's net type of the boxes: ZConnect, or a box that gets plain
# message files.
ZCONNECT = 2
PLAIN_MESSAGES = 3
# The size at which the plain-message run is timed.
PLAIN_SIZE = 100000


def build_floor(directory):
    """Compiles bench/floor.cpp into `directory` as the program is built
    (optimised, the C++ runtime linked in); gives the program's path."""
    program = os.path.join(directory, "floor")
    compiler = os.environ.get("CXX", "c++")
    subprocess.run([compiler, "-O2", "-std=c++20", "-static-libstdc++", "-static-libgcc",
                    "-o", program, os.path.join(HERE, "floor.cpp")], check=True)
    return program


class Case:
    def __init__(self, date_count, binary, net_type=ZCONNECT):
        self.binary = binary
        # The tree, the log of other people's dates and the remind file of
        # the daily-run benchmark.
        self.base = daily_run.Case(date_count, date_count // 2, net_type)
        self.root = self.base.root
        self.tree = self.base.tree
        self.log_path = os.path.join(self.root, "prog", "JUBILOT.LOG")
        self.fresh_log = self.base.log
        self.remind_file = self.base.remind_file
        self.dat_bytes = self.base.dat_bytes
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "JUBILOT_DIR": self.tree.prog, "LANG": "C", "LC_ALL": "C", "TZ": "UTC",
                    "LD_PRELOAD": faketime_library(), "FAKETIME": "@" + RUN_DATE,
                    "FAKETIME_DONT_RESET": "1"}
        # The log after one due run: with it, nothing is due.
        self.reset(self.fresh_log)
        self.run_jubilot([])
        with open(self.log_path, "rb") as f:
            self.handled_log = f.read()

    def reset(self, log):
        with open(self.log_path, "wb") as f:
            f.write(log)
        autoexec = os.path.join(self.root, "xp", "AUTOEXEC")
        shutil.rmtree(autoexec)
        os.makedirs(autoexec)

    def run_jubilot(self, switches, log=None):
        if log is not None:
            self.reset(log)
        elapsed, peak = run_measured([self.binary, "/Q", "/B"] + switches, self.env,
                                        self.root)
        return elapsed, peak

    def run_floor(self, floor):
        self.reset(self.fresh_log)
        return run_measured([floor, self.tree.prog], self.env, self.root)

    def mails(self):
        autoexec = os.path.join(self.root, "xp", "AUTOEXEC")
        made = 0
        for name in os.listdir(autoexec):
            with open(os.path.join(autoexec, name), "rb") as f:
                made += f.read().count(b"\r\nEMP: ") + 1
        return made

    def run_remind(self, switches):
        elapsed, peak = run_measured(["remind", "-q", "-h", "-r"] + switches +
                                        [self.remind_file, REMIND_DATE], None, self.root)
        return elapsed, peak

    def close(self):
        self.base.close()


# (name, Jubilot's switches, which log to start from, remind's switches)
JOBS = [
    ("due", [], "fresh", []),
    ("due /S", ["/S"], "fresh", []),
    ("none", [], "handled", []),
    ("none /S", ["/S"], "handled", []),
    ("/DL", ["/DL"], "fresh", ["-n"]),
    ("/DL /S", ["/DL", "/S"], "fresh", ["-n"]),
]


def medians_in_turn(runs, first, second):
    """Runs `first` and `second` in turn, `runs` times each; gives for each
    the median time and the largest peak."""
    results = ([], [])
    for _ in range(runs):
        results[0].append(first())
        results[1].append(second())
    return tuple((statistics.median(r[0] for r in rs), max(r[1] for r in rs)) for rs in results)


def take_options(args, name):
    """Takes every `name VALUE` out of the argument list; gives the values
    in their order."""
    values = []
    while name in args:
        i = args.index(name)
        values.append(args[i + 1])
        del args[i:i + 2]
    return values


def take_option(args, name, default, convert):
    """The last value of `name` (converted), or the default without one."""
    values = take_options(args, name)
    return convert(values[-1]) if values else default


def main():
    args = list(sys.argv[1:])
    runs = take_option(args, "--runs", 5, int)
    sizes = take_option(args, "--sizes", SIZES, lambda text: [int(s) for s in text.split(",")])
    binary = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "build-perf",
                                                               "jubilot"))
    if shutil.which("remind") is None:
        raise SystemExit("remind not found (Debian package remind)")
    scratch = tempfile.TemporaryDirectory(prefix="jubilot-floor-")
    floor_program = build_floor(scratch.name)
    print("%9s %7s %6s %-8s %11s %11s %7s %7s" % ("dates", "DAT MB", "mails", "job", "jubilot",
                                                  "remind", "ratio", "floor"))
    times = {}
    for count in sizes:
        case = Case(count, binary)
        try:
            count_runs = max(1, min(runs, 3)) if count >= 1000000 else runs
            logs = {"fresh": case.fresh_log, "handled": case.handled_log}
            memory = None
            (floor, _), (remind, _) = medians_in_turn(
                count_runs, lambda: case.run_floor(floor_program), lambda: case.run_remind([]))
            times[(count, "floor")] = floor
            print("%9d %7.1f %6s %-8s %9.1fms %9.1fms %6.2fx %6.2fx" % (
                count, case.dat_bytes / 1e6, "", "floor", floor * 1e3, remind * 1e3,
                floor / remind, 1.0))
            for name, switches, log, remind_switches in JOBS:
                # remind leaves the mails of Jubilot's last run alone.
                (jubilot, peak), (remind, remind_peak) = medians_in_turn(
                    count_runs, lambda: case.run_jubilot(switches, logs[log]),
                    lambda: case.run_remind(remind_switches))
                made = case.mails()
                times[(count, name)] = jubilot
                print("%9d %7.1f %6d %-8s %9.1fms %9.1fms %6.2fx %6.2fx" % (
                    count, case.dat_bytes / 1e6, made, name, jubilot * 1e3, remind * 1e3,
                    jubilot / remind, jubilot / floor))
                if name.startswith("/DL"):
                    memory = (max(memory[0], peak) if memory else peak, remind_peak)
            print("%9d %7.1f %6s %-8s %9.1fMB %9.1fMB %6.2fx  (jubilot %.1fx the DAT file)" % (
                count, case.dat_bytes / 1e6, "", "memory", memory[0] / 1024,
                memory[1] / 1024, memory[0] / memory[1], memory[0] * 1024 / case.dat_bytes))
        finally:
            case.close()
        if count == PLAIN_SIZE:
            plain = Case(count, binary, PLAIN_MESSAGES)
            try:
                (jubilot, _), (remind, _) = medians_in_turn(
                    runs, lambda: plain.run_jubilot([], plain.fresh_log),
                    lambda: plain.run_remind([]))
                print("%9d %7.1f %6d %-8s %9.1fms %9.1fms %6.2fx %6.2fx" % (
                    count, plain.dat_bytes / 1e6, plain.mails(), "due msg", jubilot * 1e3,
                    remind * 1e3, jubilot / remind, jubilot / floor))
            finally:
                plain.close()
        sys.stdout.flush()
    scratch.cleanup()
    print()
    print("growth: time at n as a multiple of the time at n/10")
    for count in sizes:
        if count // 10 in sizes:
            print("%9d  " % count + "  ".join(
                "%s %.1fx" % (name, times[(count, name)] / times[(count // 10, name)])
                for name in ["floor"] + [job[0] for job in JOBS]))


if __name__ == "__main__":
    main()
