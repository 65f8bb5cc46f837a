"""Delivery into CrossPoint's AUTOEXEC directory and the program's own
files, entry by entry: the names of new files; symbolic links and other
entries that are not regular files; file modes kept by rewrites; write
failures; the work file a killed run leaves.

Mails are compared byte for byte with what the test expects, the MID serial
masked (its low byte is random)."""
import os
import resource
import signal
import stat

import crash
import e2e
import test_generation as generation
from delivery import (CALENDAR_DAT, NOTHING_DUE, PLAIN_DAT, ZBOX_DAT, ZBOX_LOG, ZBOX_MAILS,
                      DeliveryCase, plain_message, write_files)
from e2e import log_line
from test_compaction import COMPACTED, DAT as COMPACTION_DAT
from test_generation import EDA, zconnect

WORK = "JUBILTMP.$$$"


def write_error(path):
    return ("Fehler: Schreibfehler bei " + path + "\n").encode("cp437")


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
