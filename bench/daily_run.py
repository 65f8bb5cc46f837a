#!/usr/bin/env python3
"""The daily run as a whole: time of `jubilot /Q /B` over DAT files of
10,000 to 100,000 birthdays (about 2 % of them due on the day of the run)
and logs of 5,000 to 50,000 lines, beside the due check of `remind` on the
same birthdays.

Each size gets its own scratch tree; before every run the log is put back
and the AUTOEXEC directory emptied, so every run writes the same mails.
Reported per case: the median wall time of the runs, the time per date
entry and per log line (which stay about the same when the run grows
linearly), the mails written, and remind's median on the same birthdays.

Usage: bench/daily_run.py [path/to/jubilot] [--runs N]
(the Release build of the benchmarks: build-bench/jubilot). Needs faketime;
remind is optional (Debian package remind).
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import e2e  # noqa: E402  (the file writers of the end-to-end cases)

RUN_DATE = "2026-12-21 10:00:00"
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
BOX_COUNT = 20


def birthdays(count, seed):
    """(name, box, day, month, year, lead days) of `count` birthdays."""
    rng = random.Random(seed)
    result = []
    for i in range(count):
        month = rng.randint(1, 12)
        day = rng.randint(1, 28)
        result.append(("Person %d" % i, "BOX%02d" % (i % BOX_COUNT), day, month,
                       rng.randint(1930, 2020), rng.randint(0, 14)))
    return result


def dat_lines(dates):
    lines = []
    for box in range(BOX_COUNT):
        lines.append("S:BOX%02d" % box)
        for name, date_box, day, month, year, lead in dates:
            if date_box == "BOX%02d" % box:
                lines.append("A:%s@%s" % (name, date_box))
                lines.append("D:GEBURTSTAG,%02d.%02d.%d,%d" % (day, month, year, lead))
    return lines


def log_lines(count, seed):
    """Log lines of other people, all of the last year, so no line is cut and
    none answers for a date of the DAT file."""
    rng = random.Random(seed)
    lines = ["# Jubilot-Log"]
    for i in range(count):
        line = "Alt %d@BOX%02d, GEBURTSTAG, " % (i, i % BOX_COUNT)
        date = "%02d.%02d.2026" % (rng.randint(1, 28), rng.randint(1, 11))
        lines.append(line + " " * max(0, 65 - len(line)) + date)
    return lines


def remind_lines(dates):
    return ["REM %d %s +%d MSG %s birthday%%" % (day, MONTHS[month - 1], lead, name)
            for name, _, day, month, _, lead in dates]


class Case:
    def __init__(self, date_count, log_count, net_type=2):
        # The tree of an installation where this version has run before, so
        # that every run makes the same mails and none is a first run.
        self.tree = e2e.Tree()
        self.root = self.tree.root
        dates = birthdays(date_count, date_count)
        self.tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika")]})
        self.tree.write_dat(dat_lines(dates))
        self.tree.write_cfg(["GEBURTSTAG = Herzlichen Glueckwunsch!", "-*-",
                             "Hallo $VORNAME,", "", "alles Gute zum $ALTER. Geburtstag!", "-*-"])
        self.tree.write_sig(["Gruss, Erika"])
        self.tree.write_boxes([e2e.Box("BOX%02d" % b, user="erika", file_name="BOX%02d" % b,
                                       net_type=net_type, real_name="Erika", domain=".de")
                               for b in range(BOX_COUNT)],
                              default_box="BOX00", default_fido_box="BOX00")
        self.log = e2e.text_file(log_lines(log_count, log_count))
        self.remind_file = os.path.join(self.root, "birthdays.rem")
        with open(self.remind_file, "w") as f:
            f.write("\n".join(remind_lines(dates)) + "\n")
        self.dat_bytes = os.path.getsize(os.path.join(self.root, "prog", "JUBILOT.DAT"))

    def reset(self):
        with open(os.path.join(self.root, "prog", "JUBILOT.LOG"), "wb") as f:
            f.write(self.log)
        autoexec = os.path.join(self.root, "xp", "AUTOEXEC")
        shutil.rmtree(autoexec)
        os.makedirs(autoexec)

    def run_jubilot(self, binary):
        self.reset()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "JUBILOT_DIR": self.tree.prog,
               "LANG": "C", "TZ": "UTC"}
        start = time.perf_counter()
        command, env = e2e.frozen_clock([binary, "/Q", "/B"], env, RUN_DATE)
        proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                              cwd=self.root)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            raise SystemExit("jubilot failed: %r %r" % (proc.returncode, proc.stderr[:300]))
        autoexec = os.path.join(self.root, "xp", "AUTOEXEC")
        made = 0
        for name in os.listdir(autoexec):
            with open(os.path.join(autoexec, name), "rb") as f:
                made += f.read().count(b"\r\nEMP: ") + 1
        return elapsed, made

    def run_remind(self):
        start = time.perf_counter()
        subprocess.run(["remind", "-q", "-h", "-r", self.remind_file, "2026-12-21"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start

    def close(self):
        self.tree.close()


def main():
    args = [a for a in sys.argv[1:]]
    runs = 5
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    binary = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "build-bench",
                                                               "jubilot"))
    have_remind = shutil.which("remind") is not None
    print("%8s %8s %6s %10s %12s %12s %10s" % ("dates", "log", "mails", "jubilot", "per date",
                                                "per log line", "remind"))
    for date_count, log_count in [(10000, 5000), (30000, 15000), (100000, 50000),
                                  (100000, 5000), (10000, 50000)]:
        case = Case(date_count, log_count)
        try:
            times = []
            made = 0
            for _ in range(runs):
                elapsed, made = case.run_jubilot(binary)
                times.append(elapsed)
            jubilot = statistics.median(times)
            remind = statistics.median(case.run_remind() for _ in range(runs)) \
                if have_remind else float("nan")
            print("%8d %8d %6d %9.1fms %10.2fus %10.2fus %9.1fms" % (
                date_count, log_count, made, jubilot * 1e3, jubilot / date_count * 1e6,
                jubilot / log_count * 1e6, remind * 1e3))
        finally:
            case.close()


if __name__ == "__main__":
    main()
