"""Crash points: a run is killed at the Nth call of one system call, for
N = 1, 2, ... until a run gets through unharmed, and what each killed run
leaves behind is checked, then once more after a normal run that follows.

A run is killed by strace injecting SIGKILL at the entry of the call, so
the call itself never happens: the state left behind is the one a power
cut or a kill -9 between two calls leaves. The frozen clock is given to the
program alone (strace's -E), so strace itself keeps the real time.

What must hold after every kill:
- every file in AUTOEXEC that the point program takes is whole: a ZConnect
  file (.ips, .zer) is a sequence of mails, each a header of CR LF lines up
  to an empty line with a LEN header and exactly that many body bytes, and
  ends right after its last mail (a file under 16 bytes counts as empty); a
  plain message equals one that the undisturbed run wrote; and every mail
  in them is one the undisturbed run wrote;
- JUBILOT.LOG and the DAT file exist and consist of whole CR LF lines; the
  log holds only its old lines and lines of the undisturbed run; the DAT
  file is its old content or the content of the undisturbed run;
- every date the log names as handled has its mail in AUTOEXEC.
What must hold after the run that follows: every mail of the undisturbed
run is there, at most one mail (the one in flight) is there twice, the log
holds every line of the undisturbed run exactly once, AUTOEXEC holds no
work file. A report is the report of its run: the run that follows a kill
after the report adds its own.

The points of one system call are independent runs in scratch trees of
their own and go through a thread pool.
"""
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

import e2e
from crash_snapshot import (TAKEN, Reference, Snapshot, kind_of, lines_of, logged_address,
                            parse_zconnect, recipient_of_message, whole_lines)

# Each system call of the table with the variants that do the same job; a
# variant the program calls gets its own crash points.
FAMILIES = [
    ("write", ["write", "pwrite64"]),
    ("writev", ["writev", "pwritev", "pwritev2"]),
    ("rename", ["rename", "renameat", "renameat2"]),
    ("link", ["link", "linkat"]),
    ("unlink", ["unlink", "unlinkat"]),
    ("ftruncate", ["ftruncate"]),
    ("close", ["close"]),
]

WORK_FILE = "JUBILTMP.$$$"
TIMEOUT = 60
KILLED = (-9, 137)


def base_environment(tree):
    """The environment run_binary gives the program."""
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": "C",
        "LC_ALL": "C",
        "TZ": "UTC",
        "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1",
        "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
        "JUBILOT_DIR": tree.prog,
    }


def traced_command(args, environment, strace_options, date=e2e.DEFAULT_DATE):
    """The strace command line that runs the program with `args` and the
    frozen clock, and the environment for strace itself (without the clock
    library, which goes to the program through -E)."""
    command, environment = e2e.frozen_clock([e2e.BINARY] + list(args), environment, date)
    environment = dict(environment)
    # The leak checker of a sanitizer build cannot work in a traced process
    # (it stops the world through ptrace itself) and would fail the run.
    if "ASAN_OPTIONS" in environment:
        environment["ASAN_OPTIONS"] = environment["ASAN_OPTIONS"].replace("detect_leaks=1",
                                                                          "detect_leaks=0")
    prefix = ["strace", "-f"] + list(strace_options)
    for key in ("LD_PRELOAD", "FAKETIME"):
        if key in environment:
            prefix += ["-E", "%s=%s" % (key, environment.pop(key))]
    return prefix + ["--"] + command, environment


def traced_run(tree, args, strace_options, stdin=b"", date=e2e.DEFAULT_DATE):
    """Runs the program under strace; returns the exit status (negative: the
    signal that ended it)."""
    command, environment = traced_command(args, base_environment(tree), strace_options, date)
    proc = subprocess.run(command, input=stdin, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, env=environment, cwd=tree.root,
                          timeout=TIMEOUT)
    return proc.returncode


_KNOWN_CALLS = {}


def known_call(name):
    """True when strace knows the system call on this machine."""
    if name not in _KNOWN_CALLS:
        done = subprocess.run(["strace", "-o", "/dev/null", "-e", "trace=" + name, "true"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=TIMEOUT)
        _KNOWN_CALLS[name] = done.returncode == 0
    return _KNOWN_CALLS[name]


def usable():
    """None when strace can trace and inject a signal here, else the reason."""
    if not shutil.which("strace"):
        return "strace is not installed"
    if not any(os.path.exists(library) for library in e2e.FAKETIME_LIBRARIES):
        return "libfaketime is not installed (the wrapper cannot go under strace)"
    try:
        done = subprocess.run(["strace", "-f", "-o", "/dev/null", "true"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        if done.returncode != 0:
            return "strace cannot trace here: " + done.stderr.decode("utf-8", "replace").strip()
        done = subprocess.run(["strace", "-f", "-o", "/dev/null",
                               "-e", "inject=write:signal=KILL:when=1", "echo", "x"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as error:
        return "strace does not work here: %s" % error
    if done.returncode not in KILLED:
        return "strace cannot inject a signal here"
    return None


# Files that killed programs leave in /dev/shm ------------------------------

def _pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _in_use(path):
    """True when some process that can be seen has the file open or
    mapped (the programs of the tests can be seen)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == path:
                    return True
            with open("/proc/%s/maps" % pid) as f:
                if path in f.read():
                    return True
        except OSError:
            continue
    return False


def remove_stale_shm():
    """Removes the clock library's files of processes that are gone, and
    the work files of semaphores that a process killed while making one
    left behind (a live one has that name for an instant only: these are
    a while old)."""
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return
    for name in names:
        match = re.fullmatch(r"(?:faketime_shm_|sem\.faketime_sem_)(\d+)", name)
        stale = match is not None and not _pid_alive(int(match.group(1)))
        if re.fullmatch(r"sem\.[A-Za-z0-9]{6}", name):
            path = os.path.join("/dev/shm", name)
            try:
                old = time.time() - os.stat(path).st_mtime > 2
            except OSError:
                continue
            stale = old or not _in_use(path)
        if stale:
            try:
                os.unlink(os.path.join("/dev/shm", name))
            except OSError:
                pass


class Scenario:
    """A run to crash: `build(tree)` writes its files, `args` are its
    switches; `dat` says what the run does to the DAT file: "kept",
    "replaced" (by the content of the undisturbed run) or "appended" (the
    undisturbed run's addition, which a repeated run may add once more)."""

    def __init__(self, name, build, args, dat="kept", dat_name="JUBILOT.DAT"):
        self.name = name
        self.build = build
        self.args = list(args)
        self.dat = dat
        self.dat_name = dat_name


class Table:
    """The crash table of one scenario."""

    def __init__(self, scenario):
        self.scenario = scenario

    # Runs ---------------------------------------------------------------

    def new_tree(self):
        tree = e2e.Tree()
        self.scenario.build(tree)
        return tree

    def plain_run(self, tree):
        code, _ = e2e.run_binary(e2e.BINARY, self.scenario.args, cwd=tree.root,
                                 env={"JUBILOT_DIR": tree.prog})
        return code

    def reference(self):
        tree = self.new_tree()
        try:
            old = Snapshot(tree, self.scenario.dat_name)
            code = self.plain_run(tree)
            done = Snapshot(tree, self.scenario.dat_name)
            ref = Reference(done, old)
            if code != 0:
                ref.problems.append("undisturbed run: exit code %d" % code)
            if (done.files, done.log, done.dat) == (old.files, old.log, old.dat):
                # A table over a run that writes nothing would prove nothing.
                ref.problems.append("undisturbed run: nothing written")
            return ref
        finally:
            tree.close()

    def call_counts(self):
        """How often the undisturbed run makes each system call of the
        table, as strace counts them."""
        tree = self.new_tree()
        trace = os.path.join(tree.root, "trace")
        names = [name for _, members in FAMILIES for name in members if known_call(name)]
        try:
            traced_run(tree, self.scenario.args,
                       ["-qq", "-o", trace, "-e", "trace=" + ",".join(names)])
            counts = collections.Counter()
            with open(trace, encoding="utf-8", errors="replace") as f:
                for line in f:
                    match = re.match(r"\d+\s+(\w+)\(", line)
                    if match:
                        counts[match.group(1)] += 1
            return counts
        finally:
            tree.close()

    def point(self, ref, syscall, n):
        """One crash point: the run killed at the nth call of `syscall`, the
        checks of what it left, the run that follows and its checks. Returns
        (killed, problems)."""
        tree = self.new_tree()
        try:
            code = traced_run(tree, self.scenario.args,
                              ["-o", "/dev/null",
                               "-e", "inject=%s:signal=KILL:when=%d" % (syscall, n)])
            killed = code in KILLED
            problems = []
            if killed:
                problems += ["after the kill: " + p for p in self.check_crash(tree, ref)]
                code = self.plain_run(tree)
                if code != 0:
                    problems.append("the run after the kill: exit code %d" % code)
                problems += ["after the next run: " + p for p in self.check_after(tree, ref, 1)]
            else:
                if code != 0:
                    problems.append("the run that got through: exit code %d" % code)
                problems += ["the run that got through: " + p
                             for p in self.check_after(tree, ref, 0)]
            return killed, problems
        except subprocess.TimeoutExpired as error:
            return False, ["timeout: %s" % error]
        except AssertionError as error:  # output on standard error
            return False, [str(error)]
        finally:
            tree.close()

    # Checks -------------------------------------------------------------

    def check_files(self, snap, ref):
        """The AUTOEXEC checks both states share. Returns problems and what
        the files hold: regular mails, plain messages, report headers,
        calendar mails (their rows), and the recipients found."""
        problems = []
        mails = collections.Counter()
        messages = collections.Counter()
        reports = []
        calendars = []
        recipients = set()
        for name in snap.odd:
            if name.rsplit(".", 1)[-1].lower() in TAKEN:
                problems.append("%s is not a regular file" % name)
        for name, ext in snap.taken():
            data = snap.files[name]
            if ext == "msg":
                if data not in ref.messages:
                    problems.append("%s is not a message of the undisturbed run: %r"
                                    % (name, data[:200]))
                else:
                    messages[data] += 1
                    recipients.add(recipient_of_message(data))
                continue
            if ext not in ("ips", "zer"):
                problems.append("unexpected file %s" % name)
                continue
            try:
                found = parse_zconnect(data)
            except ValueError as error:
                problems.append("%s is not whole: %s" % (name, error))
                continue
            for mail in found:
                kind = kind_of(name)
                if kind == "report":
                    if mail.masked_header() != ref.report:
                        problems.append("%s: a report other than the undisturbed run's: %r"
                                        % (name, mail.header))
                    reports.append(mail)
                elif kind == "calendar":
                    rows = ref.calendar_rows(mail)
                    if rows is None:
                        problems.append("%s: a calendar mail other than the undisturbed run's:"
                                        " %r" % (name, mail.body[:300]))
                    else:
                        calendars.append(rows)
                else:
                    key = (name, mail.masked())
                    if key not in ref.mails:
                        problems.append("%s: a mail the undisturbed run did not write: %r"
                                        % (name, mail.header))
                    mails[key] += 1
                    recipients.add(mail.field(b"EMP"))
        return problems, mails, messages, reports, calendars, recipients

    def check_crash(self, tree, ref):
        snap = Snapshot(tree, self.scenario.dat_name)
        problems, _, _, reports, calendars, recipients = self.check_files(snap, ref)
        if len(reports) > 1:
            problems.append("%d reports" % len(reports))
        old_log = set(lines_of(ref.old.log or b""))
        allowed = old_log | set(lines_of(ref.log or b""))
        for what, data in (("JUBILOT.LOG", snap.log), (self.scenario.dat_name, snap.dat)):
            if data is None:
                problems.append("%s is missing" % what)
            elif not whole_lines(data):
                problems.append("%s holds a broken line: %r" % (what, data[-120:]))
        if snap.log is not None:
            for line in lines_of(snap.log):
                if line not in allowed:
                    problems.append("JUBILOT.LOG: a line of neither the old log nor the "
                                    "undisturbed run: %r" % line)
                elif line not in old_log:
                    problems += self.check_logged(line, recipients, calendars)
        if snap.dat is not None:
            if self.scenario.dat == "kept":
                if snap.dat != ref.old.dat:
                    problems.append("the DAT file changed")
            elif snap.dat not in (ref.old.dat, ref.dat):
                problems.append("the DAT file is neither old nor finished: %r" % snap.dat[-200:])
        return problems

    @staticmethod
    def check_logged(line, recipients, calendars):
        entry = logged_address(line)
        if entry is None:
            return []
        address, occasion = entry
        if address.startswith("*"):
            shown = (address[1:] + ", " + occasion)[:52]
            if not any(shown in row for rows in calendars for row in rows):
                return ["logged calendar row without its calendar mail: %r" % line]
            return []
        if e2e.cp437(address) not in recipients:
            return ["logged date without its mail: %r" % line]
        return []

    def check_after(self, tree, ref, spare):
        """The state after a run that finished: every mail of the
        undisturbed run, at most `spare` of them twice, the log of the
        undisturbed run, no work file."""
        snap = Snapshot(tree, self.scenario.dat_name)
        problems, mails, messages, reports, calendars, _ = self.check_files(snap, ref)
        twice = 0
        for key, count in ref.mails.items():
            if mails[key] < count:
                problems.append("%s: a mail of the undisturbed run is missing: %r"
                                % (key[0], key[1][0]))
        twice += sum(max(0, mails[key] - ref.mails[key]) for key in mails)
        for data, count in ref.messages.items():
            if messages[data] < count:
                problems.append("a message of the undisturbed run is missing: %r" % data[:120])
        twice += sum(max(0, messages[data] - ref.messages[data]) for data in messages)
        if ref.report is not None:
            # Each run sends its own report: a run that follows a killed
            # one that had sent its report adds a second one, no repeat.
            if not 1 <= len(reports) <= 1 + spare:
                problems.append("%d reports" % len(reports))
        elif reports:
            problems.append("a report the undisturbed run did not write")
        if ref.calendar is not None:
            shown = {row for rows in calendars for row in rows}
            for row in ref.calendar[2]:
                if row not in shown:
                    problems.append("calendar row missing: %r" % row)
            twice += max(0, len(calendars) - 1)
        if twice > spare:
            problems.append("%d mails twice (at most %d may be)" % (twice, spare))
        if WORK_FILE in snap.files or WORK_FILE in snap.odd:
            problems.append("AUTOEXEC still holds the work file")
        if collections.Counter(lines_of(snap.log or b"")) != collections.Counter(
                lines_of(ref.log or b"")):
            problems.append("the log differs from the undisturbed run's: %r, not %r"
                            % (snap.log, ref.log))
        if snap.log is not None and not whole_lines(snap.log):
            problems.append("JUBILOT.LOG holds a broken line")
        if self.scenario.dat == "appended":
            added = ref.dat[len(ref.old.dat):]
            if not ref.dat.startswith(ref.old.dat) or not added:
                problems.append("the undisturbed import did not append")
            elif snap.dat not in (ref.old.dat + added, ref.old.dat + added + added):
                problems.append("the DAT file does not hold the import once or twice: %r"
                                % snap.dat)
        elif snap.dat != ref.dat:
            problems.append("the DAT file differs from the undisturbed run's: %r" % snap.dat)
        return problems

    # The whole table ----------------------------------------------------

    def run(self, workers=None):
        """Returns (points tried by system call, problems)."""
        remove_stale_shm()
        ref = self.reference()
        problems = list(ref.problems)
        counts = self.call_counts()
        calls = []
        for family, members in FAMILIES:
            members = [name for name in members if known_call(name)]
            used = [name for name in members if counts[name]]
            for name in used or members[:1]:
                calls.append(name)
        workers = workers or max(2, os.cpu_count() or 2)
        tried = collections.OrderedDict((name, 0) for name in calls)
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            results = {}
            pending = {name: (1, counts[name] + 1) for name in calls}
            while pending:
                futures = {}
                for name, (first, last) in pending.items():
                    for n in range(first, last + 1):
                        futures[pool.submit(self.point, ref, name, n)] = (name, n)
                for future in concurrent.futures.as_completed(futures):
                    results[futures[future]] = future.result()
                again = {}
                for name, (first, last) in pending.items():
                    # The points of a call count up to the first run that
                    # got through; one killed at every point planned goes on.
                    done = False
                    for n in range(first, last + 1):
                        killed, found = results[(name, n)]
                        problems += ["%s, %s #%d: %s" % (self.scenario.name, name, n, p)
                                     for p in found]
                        if not killed:
                            done = True
                            break
                        tried[name] += 1
                    if not done:
                        if last > 5 * counts[name] + 50:
                            problems.append("%s: %s: every run killed up to #%d"
                                            % (self.scenario.name, name, last))
                        else:
                            again[name] = (last + 1, last + 16)
                pending = again
        remove_stale_shm()
        return tried, problems


def run_table(case, scenario):
    """Runs the crash table of `scenario` in a unittest case: prints its
    summary line and fails on any violation."""
    reason = usable()
    if reason:
        raise unittest.SkipTest(reason)
    started = time.monotonic()
    tried, problems = Table(scenario).run()
    total = sum(tried.values())
    detail = ", ".join("%s %d" % item for item in tried.items())
    sys.stderr.write("\ncrash table: %-28s %5d points tried, %3d violations  (%s; %.0f s)\n"
                     % (scenario.name + ":", total, len(problems), detail,
                        time.monotonic() - started))
    sys.stderr.flush()
    if problems:
        shown = problems[:15]
        more = "" if len(problems) <= 15 else "\n... and %d more" % (len(problems) - 15)
        case.fail("%d violations:\n%s%s" % (len(problems), "\n".join(shown), more))
