"""The INI file: keys, defaults, precedence, checks and the /I summary."""
import os

import e2e
from e2e import system_name
from test_command_line import BANNER


def summary(tree, ini="JUBILOT.INI", dat="JUBILOT.DAT", cfg="JUBILOT.CFG", sig="JUBILOT.SIG",
            board="/»Jubilot", fido="Fido-Adress-Check: AUS", report="Report erzeugen: nie",
            sort="Sortieren: AUS", extra=(), log="LOG-Haltezeit: unendlich"):
    lines = ["Betriebssystem: " + system_name(),
             "Verwende INI-Datei: " + tree.prog + ini,
             "Verwende DAT-Datei: " + tree.prog + dat,
             "Verwende CFG-Datei: " + tree.prog + cfg,
             "Verwende SIG-Datei: " + tree.prog + sig,
             "Report-Brett: " + board]
    lines += fido.split("\n")
    lines += [report, sort]
    lines += list(extra)
    lines += [log, ""]
    return "".join(line + "\n" for line in lines)


class Summary(e2e.Case):
    def run_info(self, *args, **kwargs):
        return self.tree.run("/I", *args, **kwargs)

    def test_defaults(self):
        self.tree.minimal_files()
        self.assertOutputStarts(self.run_info(), 0, BANNER + summary(self.tree))

    def test_quiet_hides_the_banner_but_not_the_summary(self):
        self.tree.minimal_files()
        self.assertOutputStarts(self.run_info("/Q"), 0, summary(self.tree))

    def test_info_from_the_ini_file(self):
        self.tree.minimal_files({"PREFERENCES": [("SW_INFO", "1")]})
        self.assertOutputStarts(self.tree.run("/Q"), 0, summary(self.tree))

    def test_preferences(self):
        # Each case: INI preference lines, command-line switches, expected summary fields.
        cases = [
            ([], [], {}),
            (["SW_SORT=JA ; sortieren"], [], {"sort": "Sortieren: EIN"}),
            (["SW_SORT=ja"], [], {}),
            (["SW_SORT=Yes"], [], {}),
            (["SW_SORT=YES", "SW_SORT_INVERS=1"], [], {"sort": "Sortieren: invers"}),
            (["SW_SORT=1", "SW_SORT_LAST_NAME=1", "SW_SORT_INVERS=1"], [],
             {"sort": "Sortieren: invers nach Nachname"}),
            (["SW_SORT_LAST_NAME=1"], ["/S"], {"sort": "Sortieren: nach Nachname"}),
            (["SW_SORT=NEIN"], ["/S"], {"sort": "Sortieren: EIN"}),
            ([], ["/C"], {"sort": "Sortieren: EIN"}),
            (["SW_SORT=1", "SW_SORT=0"], [], {"sort": "Sortieren: EIN"}),
            (["SW_SORT=0", "SW_SORT=1"], [], {}),
            (["SW_REPORT=1"], [], {"report": "Report erzeugen: immer"}),
            (["SW_REPORT_MAIL=JA"], [], {"report": "Report erzeugen: nur bei Mail"}),
            (["SW_REPORT_MAIL=nein"], ["/R"], {"report": "Report erzeugen: immer"}),
            ([], ["/RM"], {"report": "Report erzeugen: nur bei Mail"}),
            (["FIDO_ADDRESS_CHECK=1"], [],
             {"fido": "Fido-Adress-Check: EIN\nBei unbekannter Fido-Adresse: User fragen"}),
            (["FIDO_ADDRESS_CHECK=YES", "ACTION_CHECK_FAIL=SEND"], [],
             {"fido": "Fido-Adress-Check: EIN\nBei unbekannter Fido-Adresse: trotzdem absenden"}),
            (["FIDO_ADDRESS_CHECK=JA", "ACTION_CHECK_FAIL=TRASH"], [],
             {"fido": "Fido-Adress-Check: EIN\nBei unbekannter Fido-Adresse: nicht absenden"}),
            (["FIDO_ADDRESS_CHECK=ja"], [], {}),
            (["REPORT=/»Privat"], [], {"board": "/»Privat"}),
            (["REPORT=Privat"], [], {"board": "/»Privat"}),
            (["REPORT=/"], [], {"board": "/»Jubilot"}),
            (["REPORT=»»X"], [], {"board": "/»»X"}),
            (["SW_DAYS=0"], ["/V"], {"extra": ["Verbose Mode: 1 Tage anzeigen"]}),
            (["SW_DAYS=1000"], ["/V"], {"extra": ["Verbose Mode: 365 Tage anzeigen"]}),
            (["SW_DAYS=abc"], ["/V"], {"extra": ["Verbose Mode: 1 Tage anzeigen"]}),
            (["SW_DAYS=30"], ["/V", "/D:1000"], {"extra": ["Verbose Mode: 1000 Tage anzeigen"]}),
            ([], ["/V", "/D:0"], {"extra": ["Verbose Mode: 1 Tage anzeigen"]}),
            ([], ["/V", "/D:abc"], {"extra": ["Verbose Mode: 1 Tage anzeigen"]}),
            ([], ["/V", "/D:5", "/D:7"], {"extra": ["Verbose Mode: 7 Tage anzeigen"]}),
            ([], ["/B", "/P"], {"extra": ["Batch Mode: EIN"]}),
            ([], ["/V", "/B"], {"extra": ["Verbose Mode: 365 Tage anzeigen", "Batch Mode: EIN"]}),
            (["SW_LOG_HALTEZEIT=30"], [], {"log": "LOG-Haltezeit: 30 Tage"}),
            (["SW_LOG_HALTEZEIT=30"], ["/L:0"], {}),
            (["SW_LOG_HALTEZEIT=30"], ["/L:7"], {"log": "LOG-Haltezeit: 7 Tage"}),
            (["SW_LOG_HALTEZEIT=1000"], [], {"log": "LOG-Haltezeit: 1000 Tage"}),
        ]
        for prefs, args, fields in cases:
            with self.subTest(prefs=prefs, args=args):
                self.tree.minimal_files({"PREFERENCES": prefs})
                banner = "" if "/Q" in args else BANNER
                self.assertOutputStarts(self.run_info(*args), 0, banner + summary(self.tree, **fields))

    def test_reader_rules(self):
        # Each case: the raw INI lines (XP-PATH is always written by the case), expected fields.
        xp = self.tree.xp
        cases = [
            # Names of sections and keys are not case-sensitive; the path gets its "/".
            (["[environment]", "xp-path = " + xp.rstrip("/")], {}),
            # A key before the first section is ignored.
            (["SW_SORT=1", "[ENVIRONMENT]", "XP-PATH=" + xp], {}),
            # A line that begins with "=" or has no "=" is ignored.
            (["[ENVIRONMENT]", "XP-PATH=" + xp, "[PREFERENCES]", "=1", "SW_SORT"], {}),
            # The first of two equal keys counts; a second section of the same name is not seen.
            (["[ENVIRONMENT]", "XP-PATH=" + xp, "[PREFERENCES]", "REPORT=Eins", "REPORT=Zwei",
              "[PREFERENCES]", "SW_SORT=1"], {"board": "/»Eins"}),
            # A value ending in "]" does not end its section; "#" starts a comment.
            (["[ENVIRONMENT]", "XP-PATH=" + xp, "[PREFERENCES]", "FIDO_ORIGIN=Am Ende [Box]",
              "SW_SORT=1 # sortieren"], {"sort": "Sortieren: EIN"}),
            # A value may hold "=": only the first one separates.
            (["[ENVIRONMENT]", "XP-PATH=" + xp, "[PREFERENCES]", "REPORT=a=b"],
             {"board": "/»a=b"}),
            # Tabs and spaces around keys and values are trimmed; empty values count as absent.
            (["[ENVIRONMENT]", "\tXP-PATH\t=\t" + xp + " ", "[FILES]", "DAT=", "[PREFERENCES]",
              "REPORT= "], {}),
        ]
        for lines, fields in cases:
            with self.subTest(lines=lines):
                self.tree.write_lines("prog/JUBILOT.INI", lines)
                self.tree.write_dat([])
                self.tree.write_cfg([])
                self.tree.write_sig([])
                self.tree.write_boxes([])
                self.assertOutputStarts(self.run_info("/Q"), 0, summary(self.tree, **fields))

    def test_own_file_names_from_the_ini_file(self):
        self.tree.write_ini({"FILES": [("DAT", "A.DAT"), ("CFG", "B.CFG"), ("SIG", "C.SIG")]})
        self.tree.write_dat([], name="A.DAT")
        self.tree.write_cfg([], name="B.CFG")
        self.tree.write_sig([], name="C.SIG")
        self.tree.write_boxes([])
        self.assertOutputStarts(self.run_info("/Q"), 0,
                          summary(self.tree, dat="A.DAT", cfg="B.CFG", sig="C.SIG"))

    def test_file_names_resolve_without_regard_to_case(self):
        self.tree.write_ini(name="jubilot.ini")
        self.tree.write_dat([], name="Jubilot.Dat")
        self.tree.write_cfg([], name="jubilot.cfg")
        self.tree.write_sig([], name="JUBILOT.sig")
        self.tree.write_boxes([])
        # The summary names the files as the program spells them.
        self.assertOutputStarts(self.run_info("/Q"), 0, summary(self.tree))

    def test_other_ini_name_reads_the_ini_extension(self):
        # The file that is read is the one checked and shown.
        self.tree.minimal_files()
        self.tree.write_ini({"PREFERENCES": [("REPORT", "Anders")]}, name="OTHER.INI")
        self.tree.write("prog/OTHER.CFG", "egal\r\n")
        self.assertOutputStarts(self.run_info("/Q", "/INI:C:\\TOOLS\\OTHER.CFG"), 0,
                          summary(self.tree, ini="OTHER.ini", board="/»Anders"))
        self.assertOutputStarts(self.run_info("/Q", "/INI:OTHER"), 0,
                          summary(self.tree, ini="OTHER.ini", board="/»Anders"))
        self.assertOutputStarts(self.run_info("/Q", "/INI:/somewhere/other.ini"), 0,
                          summary(self.tree, ini="other.ini", board="/»Anders"))

    def test_xp_environment_variable_is_the_fallback(self):
        self.tree.write_ini(xp_path=False)
        self.tree.write_dat([])
        self.tree.write_cfg([])
        self.tree.write_sig([])
        self.tree.write_boxes([])
        self.assertOutputStarts(self.run_info("/Q", env={"XP": self.tree.xp.rstrip("/")}), 0,
                          summary(self.tree))


class Checks(e2e.Case):
    def test_missing_files_and_paths(self):
        t = self.tree
        p = t.prog
        # Each case: what to break, exit code, message.
        cases = [
            (lambda: os.remove(p + "JUBILOT.INI"), 1,
             "Fehler: INI-Datei %sJUBILOT.INI nicht gefunden.\n" % p + e2e.INI_HINT[:-1]),
            (lambda: t.write_ini(xp_path=False), 2, "Fehler: XP-Pfad nicht konfiguriert."),
            (lambda: t.write_ini(xp_path=t.root + "/nirgends"), 3,
             "Fehler: XP-Pfad %s/nirgends/ falsch oder AUTOEXEC Verzeichnis nicht gefunden."
             % t.root),
            (lambda: os.rmdir(t.xp + "AUTOEXEC"), 3,
             "Fehler: XP-Pfad %s falsch oder AUTOEXEC Verzeichnis nicht gefunden." % t.xp),
            (lambda: os.remove(p + "JUBILOT.DAT"), 1,
             "Fehler: Daten %sJUBILOT.DAT nicht gefunden." % p),
            (lambda: os.remove(p + "JUBILOT.CFG"), 1,
             "Fehler: Konfigurationsdatei %sJUBILOT.CFG nicht gefunden." % p),
            (lambda: os.remove(p + "JUBILOT.SIG"), 1,
             "Fehler: Signaturdatei %sJUBILOT.SIG nicht gefunden." % p),
            (lambda: t.write_ini({"PREFERENCES": [("ACTION_CHECK_FAIL", "query")]}), 16,
             "Fehler: INI: ACTION_CHECK_FAIL: falscher Parameter: query"),
            (lambda: t.write_ini({"PREFERENCES": [("ACTION_CHECK_FAIL", "WEG")]}), 16,
             "Fehler: INI: ACTION_CHECK_FAIL: falscher Parameter: WEG"),
            # A directory where the DAT file should be is no file.
            (lambda: (os.remove(p + "JUBILOT.DAT"), os.mkdir(p + "JUBILOT.DAT")), 1,
             "Fehler: Daten %sJUBILOT.DAT nicht gefunden." % p),
        ]
        for breakage, code, message in cases:
            with self.subTest(message=message):
                t.minimal_files()
                if os.path.isdir(p + "JUBILOT.DAT"):
                    os.rmdir(p + "JUBILOT.DAT")
                    t.write_dat([])
                if not os.path.isdir(t.xp + "AUTOEXEC"):
                    os.mkdir(t.xp + "AUTOEXEC")
                breakage()
                self.assertOutput(t.run("/Q"), code, message + "\n")

    def test_checks_run_in_order(self):
        # With everything missing, the INI file is reported first, then the path, ...
        self.assertOutput(self.tree.run("/Q"), 1,
                          "Fehler: INI-Datei %sJUBILOT.INI nicht gefunden.\n" % self.tree.prog
                          + e2e.INI_HINT)
        self.tree.write_ini()
        self.assertOutput(self.tree.run("/Q"), 1,
                          "Fehler: Daten %sJUBILOT.DAT nicht gefunden.\n" % self.tree.prog)

    def test_ini_name_whose_ini_form_is_missing(self):
        # OTHER.CFG is there, but it is not the file that would be read.
        self.tree.minimal_files()
        self.tree.write("prog/OTHER.CFG", "egal\r\n")
        self.assertOutput(self.tree.run("/Q", "/INI:OTHER.CFG"), 1,
                          "Fehler: INI-Datei %sOTHER.ini nicht gefunden.\n" % self.tree.prog
                          + e2e.INI_HINT)


class ConsoleEncoding(e2e.Case):
    def test_utf8_locale_converts_and_c_locale_does_not(self):
        self.tree.minimal_files({"PREFERENCES": [("REPORT", "Gebürtstage")]})
        code, out = self.tree.run("/Q", "/ADDX", lang="C.UTF-8")
        self.assertEqual(code, 15)
        code, utf8 = self.tree.run("/H", lang="C.UTF-8")
        self.assertEqual(code, 0)
        self.assertIn("Termin aus Puffer hinzufügen".encode("utf-8"), utf8)
        code, raw = self.tree.run("/H", lang="C")
        self.assertIn(b"Termin aus Puffer hinzuf\x81gen", raw)
        code, board = self.tree.run("/I", "/Q", lang="C.UTF-8")
        self.assertIn("Report-Brett: /»Gebürtstage".encode("utf-8"), board)
        code, board = self.tree.run("/I", "/Q", lang="C")
        self.assertIn(b"Report-Brett: /\xafGeb\x81rtstage", board)

    def test_a_utf8_locale_that_is_not_installed_still_gets_utf8(self):
        # de_DE.UTF-8 is not generated on this machine: setting it fails, but
        # its name says UTF-8, and the terminal behind it speaks UTF-8.
        self.tree.minimal_files({"PREFERENCES": [("REPORT", "Gebürtstage")]})
        code, board = self.tree.run("/I", "/Q", lang="xx_XX.UTF-8")
        self.assertEqual(code, 0)
        self.assertIn("Report-Brett: /»Gebürtstage".encode("utf-8"), board)
        code, board = self.tree.run("/I", "/Q", lang="xx_XX.ISO-8859-1")
        self.assertIn(b"Report-Brett: /\xafGeb\x81rtstage", board)


class LongPaths(e2e.Case):
    def test_directories_deeper_than_255_bytes_are_kept_whole(self):
        # The 255-byte rule is for texts in the files; paths of the machine
        # are longer, and the messages that name them show them whole.
        import os
        import shutil
        self.addCleanup(shutil.rmtree, self.tree.root, True)
        deep = os.path.join(self.tree.root, *(["verzeichnis-mit-langem-namen"] * 12))
        prog = os.path.join(deep, "prog") + "/"
        xp = os.path.join(deep, "xp") + "/"
        self.assertGreater(len(prog), 300)
        os.makedirs(prog)
        os.makedirs(xp + "AUTOEXEC")
        self.tree.root, self.tree.prog, self.tree.xp = deep, prog, xp
        # A line of the INI file keeps 255 bytes, so the CrossPoint path
        # comes from the environment.
        self.tree.write_ini(xp_path=False)
        self.tree.write_lines("prog/JUBILOT.HIS", [e2e.HISTORY_LINE])
        self.assertOutput(self.tree.run("/Q", env={"XP": xp + "fehlt"}), 3,
                          "Fehler: XP-Pfad %sfehlt/ falsch oder AUTOEXEC Verzeichnis nicht "
                          "gefunden.\n" % xp)
        self.assertOutput(self.tree.run("/Q", env={"XP": xp}), 1,
                          "Fehler: Daten %sJUBILOT.DAT nicht gefunden.\n" % prog)
        self.tree.write_dat(["S:", "A:otto@example.org", "D:GEBURTSTAG,21.12.1960,0"])
        self.tree.write_cfg(["GEBURTSTAG = Alles Gute", "-*-", "Hallo!", "-*-"])
        self.tree.write_sig([])
        self.tree.write_boxes([])
        self.assertOutput(self.tree.run("/Q", env={"XP": xp}), 0, "")
        self.assertEqual(os.listdir(xp + "AUTOEXEC"), ["JUB00001.msg"])
        self.assertTrue(os.path.isfile(prog + "JUBILOT.LOG"))
        buffer = deep + "/puffer/MAIL.PUF"
        self.assertOutput(self.tree.run("/Q", "/ADD:" + buffer, env={"XP": xp}), 13,
                          "Fehler /ADD: Pufferdatei %s nicht gefunden.\n" % buffer)
