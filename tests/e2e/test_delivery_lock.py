"""Delivery into CrossPoint's AUTOEXEC directory when runs overlap: runs
started at the same time, and the run lock (a run waits for it, a killed
run's lock does not block, a lock held too long ends the run).

Mails are compared byte for byte with what the test expects, the MID serial
masked (its low byte is random)."""
import datetime
import fcntl
import os
import signal
import subprocess
import sys
import time

import crash
import e2e
from delivery import (PLAIN_DAT, ZBOX_DAT, ZBOX_LOG, ZBOX_MAILS, DeliveryCase, build_import,
                      plain_message, write_files, zbox_mail)
from e2e import log_line
from test_compaction import COMPACTED, DAT as COMPACTION_DAT

WAIT = "Jubilot läuft bereits, warte bis zu 60 Sekunden ...\n"
LOCK = "JUBILOT.LCK"


def lock_message(tree):
    return "Fehler: Jubilot läuft bereits (" + tree.prog + LOCK + ").\n"


def start(tree, args, date=e2e.DEFAULT_DATE, strace=None):
    """Starts the program (with the clock frozen at `date`, none: the real
    clock), under strace with the given options when asked."""
    environment = crash.base_environment(tree)
    if strace is not None:
        command, environment = crash.traced_command(args, environment, strace, date)
    else:
        command = [e2e.BINARY] + list(args)
        if date is not None:
            command, environment = e2e.frozen_clock(command, environment, date)
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL if strace is not None else subprocess.PIPE,
                            env=environment, cwd=tree.root)


def finish(case, proc, timeout=120):
    """Waits for a started program; returns (exit code, stdout)."""
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        case.fail("the run did not end within %d s" % timeout)
    if err:
        case.fail("stderr: " + err.decode("utf-8", "replace"))
    return proc.returncode, out


def wait_for_lock_holder(tree, timeout=10):
    """Waits until some process holds a flock on the program's lock file;
    False when none does within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            inode = os.stat(tree.prog + LOCK).st_ino
            with open("/proc/locks") as f:
                for line in f:
                    fields = line.split()
                    if "FLOCK" in fields and fields[-3].split(":")[-1] == str(inode):
                        return True
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    return False


class Holder:
    """An exclusive flock on the program's lock file, as a running
    program holds it."""

    def __init__(self, tree):
        self.file = open(tree.prog + LOCK, "a+b")
        fcntl.flock(self.file, fcntl.LOCK_EX)

    def release(self):
        if not self.file.closed:
            self.file.close()


class Concurrency(DeliveryCase):
    def test_four_daily_runs_at_once_mail_each_date_once(self):
        dat = ZBOX_DAT + PLAIN_DAT[:5] + ["S:ZBOX", "A:Egon@ZBOX", "D:GEBURTSTAG,23.12.1950,2"]
        write_files(self.tree, dat, log=None)
        # Where strace can, each write takes 50 ms longer, so that the runs
        # surely overlap.
        slow = None if crash.usable() else ["-o", "/dev/null",
                                            "-e", "inject=write:delay_enter=50000"]
        procs = [start(self.tree, ["/Q"], strace=slow) for _ in range(4)]
        results = [finish(self, proc) for proc in procs]
        for code, out in results:
            # A run that found the lock taken says so, once.
            self.assertEqual(code, 0, out)
            self.assertIn(out, (b"", e2e.cp437(WAIT)))
        if slow:
            self.assertIn(e2e.cp437(WAIT), [out for _, out in results])
        self.assertEqual(self.autoexec(), ["JUB00004.msg", "JUB00005.msg", "ZBOX.ips"])
        self.assertMail("ZBOX.ips", b"".join(ZBOX_MAILS) + zbox_mail("Egon@ZBOX", "Egon", 76))
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00004.msg"),
                         plain_message("Otto@altbox.de", "Otto", 66))
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00005.msg"),
                         plain_message("Paula@altbox.de", "Paula", 56))
        self.assertLog(ZBOX_LOG + [log_line("Otto@altbox.de", "GEBURTSTAG"),
                                   log_line("Paula@altbox.de", "GEBURTSTAG"),
                                   log_line("Egon@ZBOX", "GEBURTSTAG")])

    def test_an_import_started_during_a_long_compaction_waits_and_is_kept(self):
        reason = crash.usable()
        if reason:
            self.skipTest(reason)
        # What the two give one after the other.
        build_import(self.tree)
        self.tree.write_dat(COMPACTION_DAT)
        self.assertEqual(self.tree.run("/Q", "/C")[0], 0)
        self.assertEqual(self.tree.run("/Q", "/B", "/ADD:MAIL.PUF")[0], 0)
        expected = self.tree.read("prog/JUBILOT.DAT")
        self.assertNotEqual(expected, e2e.text_file(COMPACTED))

        # Each rename of the compaction waits 3 s, with the lock held; the
        # import starts meanwhile and must not append to the old file that
        # the compaction then replaces.
        self.new_tree()
        build_import(self.tree)
        self.tree.write_dat(COMPACTION_DAT)
        renames = ",".join(dict(crash.FAMILIES)["rename"])
        compaction = start(self.tree, ["/Q", "/C"],
                           strace=["-o", "/dev/null",
                                   "-e", "inject=%s:delay_enter=3000000" % renames])
        self.assertTrue(wait_for_lock_holder(self.tree), "the compaction took no lock")
        time.sleep(0.5)
        self.assertIsNone(compaction.poll(), "the compaction ended before the import started")
        started = time.monotonic()
        code, out = finish(self, start(self.tree, ["/Q", "/B", "/ADD:MAIL.PUF"]))
        waited = time.monotonic() - started
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count(e2e.cp437(WAIT)), 1, out)
        self.assertTrue(out.startswith(e2e.cp437(WAIT)), out)
        self.assertEqual(finish(self, compaction)[0], 0)
        self.assertGreater(waited, 1.0)
        self.assertEqual(self.tree.read("prog/JUBILOT.DAT").decode("cp437"),
                         expected.decode("cp437"))


class Lock(DeliveryCase):
    def test_a_run_waits_while_the_lock_is_held_and_then_goes_on(self):
        # Each case: how the tree is broken, exit code, the console after
        # the wait line. Without its INI file the run still waits first:
        # the lock comes before the first file is read.
        cases = [
            ("a daily run", lambda: None, 0, lambda: ""),
            ("a run without its INI file", lambda: os.remove(self.tree.prog + "JUBILOT.INI"), 1,
             lambda: "Fehler: INI-Datei %sJUBILOT.INI nicht gefunden.\n" % self.tree.prog
             + e2e.INI_HINT),
        ]
        for what, breakage, code, rest in cases:
            with self.subTest(what):
                self.new_tree()
                write_files(self.tree, ZBOX_DAT[:3], log=None)
                breakage()
                holder = Holder(self.tree)
                self.addCleanup(holder.release)
                started = time.monotonic()
                proc = start(self.tree, ["/Q"])
                time.sleep(2.5)
                self.assertIsNone(proc.poll(), "the run did not wait for the lock")
                self.assertEqual(self.autoexec(), [])
                self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))
                time.sleep(0.5)
                holder.release()
                released = time.monotonic()
                got_code, out = finish(self, proc)
                self.assertGreaterEqual(released - started, 3.0)
                self.assertLess(time.monotonic() - released, 5.0, "no go on soon after")
                self.assertEqual(out.decode("cp437"), WAIT + rest())
                self.assertEqual(out, e2e.cp437(WAIT + rest()))
                self.assertEqual(got_code, code)
                if code == 0:
                    self.assertEqual(self.autoexec(), ["ZBOX.ips"])
                    self.assertMail("ZBOX.ips", ZBOX_MAILS[0])
                    self.assertLog(ZBOX_LOG[:1])

    def test_the_lock_of_a_killed_run_does_not_block(self):
        write_files(self.tree, ZBOX_DAT[:3], log=None)
        holder = subprocess.Popen(
            [sys.executable, "-c",
             "import fcntl, sys, time\n"
             "f = open(sys.argv[1], 'a')\n"
             "fcntl.flock(f, fcntl.LOCK_EX)\n"
             "print('held', flush=True)\n"
             "time.sleep(300)\n", self.tree.prog + LOCK], stdout=subprocess.PIPE)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        holder.send_signal(signal.SIGKILL)
        holder.wait(timeout=10)
        holder.stdout.close()
        self.assertTrue(self.tree.exists("prog/" + LOCK))
        started = time.monotonic()
        self.assertEqual(self.tree.run("/Q"), (0, b""))
        self.assertLess(time.monotonic() - started, 5.0)
        self.assertMail("ZBOX.ips", ZBOX_MAILS[0])

    def test_a_lock_held_longer_than_60_seconds_ends_the_run_with_19(self):
        # The wait is a matter of time: this run has the real clock, and a
        # date due today, so that nothing written shows that nothing ran.
        today = datetime.datetime.now(datetime.timezone.utc)
        write_files(self.tree, ["S:ZBOX", "A:Anna Meier@ZBOX",
                                "D:GEBURTSTAG,%02d.%02d.1980,0" % (today.day, today.month)])
        holder = Holder(self.tree)
        self.addCleanup(holder.release)
        before = {name: self.tree.read("prog/" + name) for name in self.tree.listdir("prog")}
        started = time.monotonic()
        code, out = finish(self, start(self.tree, ["/Q"], date=None), timeout=150)
        took = time.monotonic() - started
        self.assertEqual(out.decode("cp437"), WAIT + lock_message(self.tree))
        self.assertEqual(out, e2e.cp437(WAIT + lock_message(self.tree)))
        self.assertEqual(code, 19)
        self.assertGreaterEqual(took, 59.0)
        self.assertLess(took, 75.0)
        self.assertEqual(self.autoexec(), [])
        self.assertEqual({name: self.tree.read("prog/" + name)
                          for name in self.tree.listdir("prog")}, before)
        # Once the lock is free, the same run writes its mail.
        holder.release()
        code, out = finish(self, start(self.tree, ["/Q"], date=None))
        self.assertEqual((code, out), (0, b""))
        self.assertEqual(self.autoexec(), ["ZBOX.ips"])
