"""Delivery into CrossPoint's AUTOEXEC directory and the program's own
files, when things go wrong: runs killed at every write, rename, link,
unlink, truncation and close (the crash table, see crash.py); runs started
at the same time; the run lock; the names of new files; symbolic links and
other entries that are not regular files; file modes kept by rewrites;
write failures; the work file a killed run leaves.

Mails are compared byte for byte with what the test expects, the MID serial
masked (its low byte is random)."""
import datetime
import fcntl
import os
import resource
import signal
import stat
import subprocess
import sys
import time

import crash
import e2e
import test_generation as generation
from e2e import log_line
from test_compaction import COMPACTED, DAT as COMPACTION_DAT
from test_generation import EDA, zconnect
from test_import import kali_dash, mail as buffer_mail

WAIT = "Jubilot läuft bereits, warte bis zu 60 Sekunden ...\n"
LOCK = "JUBILOT.LCK"
WORK = "JUBILTMP.$$$"


def lock_message(tree):
    return "Fehler: Jubilot läuft bereits (" + tree.prog + LOCK + ").\n"


def write_error(path):
    return ("Fehler: Schreibfehler bei " + path + "\n").encode("cp437")


# The fixture: the boxes of test_generation (ZBOX a ZConnect box, ALTBOX of
# net type 3, 2:240/5 the FidoNet box for the program's own mails) and a
# box whose buffer name has small letters.
BOXES = generation.BOXES + [
    e2e.Box("MIXBOX", user="mia", file_name="MixBox", net_type=2, real_name="Mia Klein",
            point_name="mpoint", domain=".mix.de"),
]

OLD_LOG = ["# Jubilot-Log", log_line("Alt@ZBOX", "GEBURTSTAG", "01.12.2026")]


def write_files(tree, dat, log=OLD_LOG, cfg=generation.CFG, sig=generation.SIG):
    """The program's files, CrossPoint's boxes and a log (none: no log)."""
    tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika"),
                                    ("FIDO_ORIGIN", "Gruss aus Kiel")]})
    tree.write_dat(dat)
    tree.write_cfg(cfg)
    tree.write_sig(sig)
    tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="2:240/5")
    if log is not None:
        tree.write_lines("prog/JUBILOT.LOG", log)


ZBOX_HEADER = ["ABS: jan@ZBOX.zer.de (Jan Berger)", "BET: Herzlichen Glückwunsch!", EDA,
               "MID: SERIAL@jan.ZBOX.zer.de", "ROT: ", "MAILER: XP  / Jubilot v2.30", "LEN",
               "X-XP-NTP: 2", "X-XP-ARC:"]


def zbox_mail(address, first_name, age):
    return zconnect(["EMP: " + address] + ZBOX_HEADER,
                    ["Hallo %s," % first_name, "", "zum %d. Geburtstag alles Gute!" % age,
                     "Gruss, Jan"])


def plain_message(address, first_name, age):
    return e2e.text_file(["Empfaenger:  " + address, "Betreff:     Herzlichen Glückwunsch!",
                          "Server:      ALTBOX", "", "Hallo %s," % first_name, "",
                          "zum %d. Geburtstag alles Gute!" % age, "Gruss, Jan"])


def masked(data):
    return generation.masked_serials(data)[0]


# Due on Monday 21 December 2026: three ZConnect mails.
ZBOX_DAT = ["S:ZBOX",
            "A:Anna Meier@ZBOX,Anni", "D:GEBURTSTAG,24.12.1980,3",
            "A:Bernd@ZBOX", "D:GEBURTSTAG,22.12.1970,1",
            "A:Carla Roth@ZBOX", "D:GEBURTSTAG,21.12.1990,0",
            "A:Dora@ZBOX", "D:GEBURTSTAG,01.06.1990,3"]  # not due
NOTHING_DUE = ["S:ZBOX"] + ZBOX_DAT[7:]
ZBOX_MAILS = [zbox_mail("Anna Meier@ZBOX", "Anna", 46), zbox_mail("Bernd@ZBOX", "Bernd", 56),
              zbox_mail("Carla Roth@ZBOX", "Carla", 36)]
ZBOX_LOG = [log_line("Anna Meier@ZBOX", "GEBURTSTAG"), log_line("Bernd@ZBOX", "GEBURTSTAG"),
            log_line("Carla Roth@ZBOX", "GEBURTSTAG")]

# Three plain messages through ALTBOX.
PLAIN_DAT = ["S:ALTBOX",
             "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
             "A:Paula@altbox.de", "D:GEBURTSTAG,22.12.1970,1",
             "A:Quirin Lang@altbox.de", "D:GEBURTSTAG,23.12.1980,2"]

CALENDAR_DAT = ["S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(23.12.2026),2",
                "A:*Praxis", "D:KONTROLLE,&TERMIN(21.12.2026),0"]

KALI_LIST = "".join(line + "\r\n" for line in [
    kali_dash("*Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"),
    kali_dash("Beispiel, Erika", "erika@box.zer", "40", "01.07.1986"),
    kali_dash("Probe, Paul", "2:240/6", " 1", "24.12.2025")])
KALI_BUFFER = buffer_mail(["ABS: Listenbot@2:2426/1", "ROT: BOXK", "BET: KALI - Dezember"],
                          KALI_LIST)


def build_import(tree):
    write_files(tree, ZBOX_DAT)
    tree.write("MAIL.PUF", KALI_BUFFER)


SCENARIOS = {
    "zconnect": crash.Scenario("daily run, ZConnect box", lambda t: write_files(t, ZBOX_DAT),
                               ["/Q"]),
    "plain": crash.Scenario("daily run, plain messages", lambda t: write_files(t, PLAIN_DAT),
                            ["/Q"]),
    "report": crash.Scenario(
        "report and calendar",
        lambda t: write_files(t, ["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
                                  "S:ZBOX", "A:Anna Meier@ZBOX", "D:GEBURTSTAG,24.12.1980,3"]
                              + CALENDAR_DAT),
        ["/Q", "/R"]),
    "log_cut": crash.Scenario(
        "log cut /L:30",
        lambda t: write_files(t, ZBOX_DAT[:5], log=[
            "# Jubilot-Log",
            log_line("Weg@ZBOX", "GEBURTSTAG", "20.11.2026"),      # 31 days ago: cut
            log_line("Bleibt@ZBOX", "GEBURTSTAG", "21.11.2026"),   # 30 days ago: kept
            log_line("Weg2@ALTBOX", "NAMENSTAG", "01.01.2026"),
            log_line("Neu@ZBOX", "GEBURTSTAG", "20.12.2026")]),
        ["/Q", "/L:30"]),
    "compaction": crash.Scenario("compaction /C", lambda t: write_files(t, COMPACTION_DAT),
                                 ["/Q", "/C"], dat="replaced"),
    "import": crash.Scenario("import /ADD: /B", build_import, ["/Q", "/B", "/ADD:MAIL.PUF"],
                             dat="appended"),
}


class CrashTable(e2e.Case):
    """Each scenario killed at every call of each system call of the table;
    one summary line per scenario goes to the console."""

    def test_daily_run_with_a_zconnect_box(self):
        crash.run_table(self, SCENARIOS["zconnect"])

    def test_daily_run_with_plain_messages(self):
        crash.run_table(self, SCENARIOS["plain"])

    def test_report_and_calendar_mail(self):
        crash.run_table(self, SCENARIOS["report"])

    def test_log_cut(self):
        crash.run_table(self, SCENARIOS["log_cut"])

    def test_compaction(self):
        crash.run_table(self, SCENARIOS["compaction"])

    def test_import(self):
        crash.run_table(self, SCENARIOS["import"])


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


class DeliveryCase(e2e.Case):
    def autoexec(self):
        return self.tree.listdir("xp/AUTOEXEC")

    def assertMail(self, name, expected):
        got = masked(self.tree.read("xp/AUTOEXEC/" + name))
        want = masked(expected)
        self.assertEqual(got.decode("cp437"), want.decode("cp437"), name)
        self.assertEqual(got, want, name)

    def assertLog(self, lines):
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG").decode("cp437"),
                         e2e.text_file(lines).decode("cp437"))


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


class Names(DeliveryCase):
    def test_new_files_get_small_extensions_and_the_stored_base_name(self):
        dat = ["S:ZBOX", "A:Anna Meier@ZBOX,Anni", "D:GEBURTSTAG,24.12.1980,3",
               "S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
               "S:MIXBOX", "A:Mia@MIXBOX", "D:GEBURTSTAG,21.12.1985,0"] + CALENDAR_DAT
        write_files(self.tree, dat, log=None)
        code, out = self.tree.run("/Q", "/R")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.autoexec(), ["JUB00002.msg", "MixBox.ips", "REPORT00.zer",
                                           "TERMIN00.zer", "ZBOX.ips"])
        self.assertMail("ZBOX.ips", ZBOX_MAILS[0])
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00002.msg"),
                         plain_message("Otto@altbox.de", "Otto", 66))
        self.assertMail("MixBox.ips", zconnect(
            ["EMP: Mia@MIXBOX", "ABS: mia@MIXBOX.mix.de (Mia Klein)",
             "BET: Herzlichen Glückwunsch!", EDA, "MID: SERIAL@mia.MIXBOX.mix.de", "ROT: ",
             "MAILER: XP  / Jubilot v2.30", "LEN", "X-XP-NTP: 2", "X-XP-ARC:"],
            ["Hallo Mia,", "", "zum 41. Geburtstag alles Gute!", "Gruss, Jan"]))
        self.assertMail("TERMIN00.zer", self.calendar_mail())
        self.assertEqual(e2e.mail_header(self.tree.read("xp/AUTOEXEC/REPORT00.zer"))[:3],
                         ["EMP: /»Jubilot", "ABS: Jubilot@2:2426/1120.17",
                          "BET: Jubilot am 21.12.2026 um 10:00:00h"])

    def test_own_mails_of_a_new_installation_and_a_remind_mail(self):
        cfg = generation.CFG + ["*ERINNERUNG = Erinnerung", "-*-", "$ADRESSE: $ANLASS", "-*-"]
        self.new_tree(fresh=True)
        write_files(self.tree, ["S:ZBOX", "A:Anna Meier@ZBOX", "D:*Erinnerung,23.12.,2"],
                    log=None, cfg=cfg)
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.autoexec(), ["FIDO.ips", "INSTALL.zer", "REMIND.zer"])
        install = self.tree.read("xp/AUTOEXEC/FIDO.ips")
        self.assertIn("BET: Installation Jubilot v2.30", e2e.mail_header(install))
        notice = e2e.mail_header(self.tree.read("xp/AUTOEXEC/INSTALL.zer"))
        self.assertIn("BET: Jubilot Installation am 21.12.2026 um 10:00:00h", notice)
        self.assertEqual(e2e.mail_body(self.tree.read("xp/AUTOEXEC/REMIND.zer"))[0],
                         "Anna Meier@ZBOX: *Erinnerung")

    def calendar_mail(self, rows=None):
        if rows is None:
            rows = ["║ Mi, 23.12.2026 │   2 │ Termine, ZAHNARZT" + " " * 35 + "║",
                    "║ Mo, 21.12.2026 │   0 │ Praxis, KONTROLLE" + " " * 35 + "║"]
        return zconnect(
            ["EMP: Erika", "ABS: Jubilot@2:2426/1120.17",
             "BET: Jubilot Terminkalender am 21.12.2026 um 10:00:00h", EDA,
             "MID: 2:2426/1120.17 SERIAL", "ROT: ", "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN",
             "X-XP-NTP: 30", "X-XP-FTO: ", "X-Charset: IBMPC 2"],
            generation.Calendar.FRAME + rows
            + ["╚" + "═" * 16 + "╧" + "═" * 5 + "╧" + "═" * 53 + "╝"])

    def test_an_existing_file_of_any_letter_case_is_appended_to(self):
        old = zconnect(["EMP: jemand@ZBOX", "LEN"], ["alte Mail"])
        # Each case: the file there, DAT lines, switches, the mail appended.
        cases = [
            ("ZBOX.IPS", ZBOX_DAT[:3], ["/Q"], lambda: ZBOX_MAILS[0]),
            ("zbox.Ips", ZBOX_DAT[:3], ["/Q"], lambda: ZBOX_MAILS[0]),
            ("TERMIN00.ZER", CALENDAR_DAT, ["/Q"], self.calendar_mail),
        ]
        for name, dat, args, mail in cases:
            with self.subTest(name):
                self.new_tree()
                write_files(self.tree, dat, log=None)
                self.tree.write("xp/AUTOEXEC/" + name, old)
                code, out = self.tree.run(*args)
                self.assertEqual((code, out), (0, b""))
                self.assertEqual(self.autoexec(), [name])
                self.assertMail(name, old + mail())

        # The report likewise, and a plain message takes another name.
        self.new_tree()
        write_files(self.tree, ["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0"],
                    log=None)
        self.tree.write("xp/AUTOEXEC/Report00.Zer", old)
        self.tree.write("xp/AUTOEXEC/JUB00001.MSG", b"alt\r\n")
        self.assertEqual(self.tree.run("/Q", "/R"), (0, b""))
        names = self.autoexec()
        self.assertEqual(len(names), 3, names)
        self.assertIn("Report00.Zer", names)
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00001.MSG"), b"alt\r\n")
        new = [n for n in names if n not in ("Report00.Zer", "JUB00001.MSG")][0]
        self.assertRegex(new, r"^[^.]+\.msg$")
        self.assertNotEqual(new.lower(), "jub00001.msg")
        self.assertEqual(self.tree.read("xp/AUTOEXEC/" + new),
                         plain_message("Otto@altbox.de", "Otto", 66))
        report = self.tree.read("xp/AUTOEXEC/Report00.Zer")
        self.assertTrue(report.startswith(old), report)
        self.assertEqual(e2e.mail_header(report[len(old):])[:3],
                         ["EMP: /»Jubilot", "ABS: Jubilot@2:2426/1120.17",
                          "BET: Jubilot am 21.12.2026 um 10:00:00h"])


class LinksAndModes(DeliveryCase):
    def test_an_autoexec_entry_that_is_a_link_or_no_regular_file_is_not_written(self):
        outside = "fremd/ZIEL.IPS"
        content = b"EMP: fremd\r\nLEN: 0\r\n\r\n"
        # Each case: the entry, how it is made, DAT lines; whether the
        # outside file is there before.
        cases = [
            ("ZBOX.ips", "link", ZBOX_DAT[:3], True),
            ("ZBOX.ips", "dangling link", ZBOX_DAT[:3], False),
            ("TERMIN00.zer", "link", CALENDAR_DAT, True),
            ("ZBOX.ips", "fifo", ZBOX_DAT[:3], False),
        ]
        for name, kind, dat, there in cases:
            with self.subTest(name=name, kind=kind):
                self.new_tree()
                write_files(self.tree, dat)
                log = self.tree.read("prog/JUBILOT.LOG")
                entry = self.tree.xp + "AUTOEXEC/" + name
                target = os.path.join(self.tree.root, outside)
                os.makedirs(os.path.dirname(target))
                if there:
                    self.tree.write(outside, content)
                if kind == "fifo":
                    os.mkfifo(entry)
                else:
                    os.symlink(target, entry)
                self.assertEqual(self.tree.run("/Q"), (101, write_error(entry)))
                self.assertEqual(self.autoexec(), [name])
                if kind == "fifo":
                    self.assertTrue(stat.S_ISFIFO(os.lstat(entry).st_mode))
                else:
                    self.assertEqual(os.readlink(entry), target)
                if there:
                    self.assertEqual(self.tree.read(outside), content)
                else:
                    self.assertFalse(os.path.lexists(target))
                self.assertEqual(os.listdir(os.path.dirname(target)), ["ZIEL.IPS"] if there
                                 else [])
                self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), log)

    def test_rewrites_keep_the_mode_and_a_link_with_its_target_replaced(self):
        log = ["# Jubilot-Log", log_line("Weg@ZBOX", "GEBURTSTAG", "20.11.2026"),
               log_line("Bleibt@ZBOX", "GEBURTSTAG", "21.11.2026")]
        cut = [log[0], log[2]]
        history = ["Jubilot v2.20, 01.05.1998"]
        # Each case: the file, its lines before, the switches, its lines
        # after, the mode to keep, whether the file is a link to a file
        # elsewhere, and whether the tree is a known installation.
        cases = [
            ("JUBILOT.DAT", COMPACTION_DAT, ["/Q", "/C"], COMPACTED, 0o600, False),
            ("JUBILOT.DAT", COMPACTION_DAT, ["/Q", "/C"], COMPACTED, 0o640, True),
            ("JUBILOT.LOG", log, ["/Q", "/L:30"], cut, 0o600, False),
            ("JUBILOT.LOG", log, ["/Q", "/L:30"], cut, 0o604, True),
            ("JUBILOT.HIS", history, ["/Q"], history + ["Jubilot v2.30, 21.12.2026"], 0o640,
             False),
            ("JUBILOT.HIS", history, ["/Q"], history + ["Jubilot v2.30, 21.12.2026"], 0o600,
             True),
        ]
        for name, before, args, after, mode, linked in cases:
            with self.subTest(name=name, mode=oct(mode), linked=linked):
                self.new_tree()
                write_files(self.tree, NOTHING_DUE, log=None)
                path = self.tree.prog + name
                real = path
                if linked:
                    real = self.tree.write("elsewhere/" + name.lower(), b"")
                    if os.path.lexists(path):
                        os.remove(path)
                    os.symlink("../elsewhere/" + name.lower(), path)
                self.tree.write_lines(os.path.relpath(real, self.tree.root), before)
                os.chmod(real, mode)
                code, out = self.tree.run(*args)
                self.assertEqual(code, 0, out)
                if linked:
                    self.assertTrue(os.path.islink(path), "the link is gone")
                    self.assertEqual(os.readlink(path), "../elsewhere/" + name.lower())
                else:
                    self.assertFalse(os.path.islink(path))
                self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), mode)
                with open(real, "rb") as f:
                    self.assertEqual(f.read().decode("cp437"),
                                     e2e.text_file(after).decode("cp437"))


class Failures(DeliveryCase):
    def test_a_log_that_cannot_be_written_stops_the_run_before_any_mail(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the program as another user")
        write_files(self.tree, ZBOX_DAT[:3] + PLAIN_DAT[:3])
        for base, dirs, files in os.walk(self.tree.root):
            os.chmod(base, 0o777)
            for name in files:
                os.chmod(os.path.join(base, name), 0o666)
        os.chmod(self.tree.prog + "JUBILOT.LOG", 0o444)
        log = self.tree.read("prog/JUBILOT.LOG")

        result = self.tree.run_as_other_user("/Q")
        self.assertEqual(result, (101, write_error(self.tree.prog + "JUBILOT.LOG")))
        self.assertEqual(self.autoexec(), [])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), log)

    def test_a_file_size_limit_that_the_second_mail_passes(self):
        long_name = "Bernhardine Mustermann-Lüdenscheid@altbox.de"
        # Each case: DAT lines, the first and the second mail, where the
        # first goes and its log line, the files the message of the stop
        # may name, and how many bytes the second mail may reach: a mail
        # appended to the first one's file gets half its size, a file of
        # its own half of what it has over the first.
        cases = [
            ("ZConnect", ZBOX_DAT[:5], ZBOX_MAILS[0], ZBOX_MAILS[1], "ZBOX.ips",
             ZBOX_LOG[0], "ZBOX.ips", len(ZBOX_MAILS[0]) + len(ZBOX_MAILS[1]) // 2),
            ("plain", ["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
                       "A:" + long_name, "D:GEBURTSTAG,22.12.1970,1"],
             plain_message("Otto@altbox.de", "Otto", 66),
             plain_message(long_name, "Bernhardine", 56), "JUB00001.msg",
             log_line("Otto@altbox.de", "GEBURTSTAG"), "JUB00002.msg", None),
        ]
        # The program ignores SIGXFSZ itself: the limit is a write failure
        # also when the caller left the signal at its default (end).
        def limit_only(limit_bytes):
            def limit():
                signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))
            return limit

        runs = [(case, ignored) for case in cases for ignored in (True, False)]
        for (what, dat, first, second, name, first_line, failing, limit), ignored in runs:
            with self.subTest(what, signal_ignored_by_the_caller=ignored):
                self.new_tree()
                write_files(self.tree, dat, log=None)
                if limit is None:
                    limit = len(first) + (len(second) - len(first)) // 2
                self.assertLess(len(first), limit)
                self.assertGreater(limit, len(e2e.text_file([first_line])))
                code, out = self.tree.run("/Q", preexec=(e2e.file_size_limit if ignored
                                                         else limit_only)(limit))
                self.assertEqual(code, 101, out)
                # The message names the mail's file, not the work file.
                self.assertEqual(out, write_error(self.tree.xp + "AUTOEXEC/" + failing))
                self.assertMail(name, first)
                self.assertLog([first_line])
                taken = [n for n in self.autoexec()
                         if n.rsplit(".", 1)[-1].lower() in crash.TAKEN]
                self.assertEqual(taken, [name])
                self.assertNotIn(WORK, self.autoexec())

    def test_a_full_disk_leaves_no_empty_new_buffer(self):
        path = self.mount_tmpfs("xp/AUTOEXEC", "64k")
        write_files(self.tree, ZBOX_DAT[:3])
        log = self.tree.read("prog/JUBILOT.LOG")
        e2e.fill_disk(path)
        code, out = self.tree.run("/Q")
        self.assertEqual(code, 101, out)
        self.assertEqual(out, write_error(self.tree.xp + "AUTOEXEC/ZBOX.ips"))
        # Neither the buffer nor the work file is left.
        self.assertEqual(self.autoexec(), ["FILLER"])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), log)


class LeftoverWorkFile(DeliveryCase):
    def test_the_next_run_removes_the_work_file_of_a_killed_run(self):
        # Each case: DAT lines and what AUTOEXEC then holds.
        cases = [
            ("nothing due", NOTHING_DUE, {}),
            ("a box mail", ZBOX_DAT[:3], {"ZBOX.ips": ZBOX_MAILS[0]}),
            ("a plain message", PLAIN_DAT[:3],
             {"JUB00001.msg": plain_message("Otto@altbox.de", "Otto", 66)}),
        ]
        for what, dat, files in cases:
            with self.subTest(what):
                self.new_tree()
                write_files(self.tree, dat)
                self.tree.write("xp/AUTOEXEC/" + WORK, b"EMP: halb\r\nLEN: 90\r\n\r\nabgebr")
                self.assertEqual(self.tree.run("/Q"), (0, b""))
                self.assertEqual(self.autoexec(), sorted(files))
                for name, mail in files.items():
                    self.assertMail(name, mail)
