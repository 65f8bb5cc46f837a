"""The history file and the installation notice: the first run of a new
installation, an update from an older version, and a run of a known
version, with and without /Q."""
import e2e
from e2e import mail_body, system_name

NOTICE = ("\n"
          "Diese Version von Jubilot (Jubilot v2.30) wurde zum ersten mal\n"
          "gestartet. Der Autor von Jubilot möchte es gerne erfahren, wenn eine neue\n"
          "Version installiert wurde, um den Benutzer auf Updates aufmerksam machen\n"
          "zu können.\n"
          "Jubilot wird jetzt automatisch eine Mail an den Autor erzeugen.\n"
          "Diese kann in CrossPoint bearbeitet werden.\n"
          "\n\n\n"
          "\n\n")

BANNER = ["Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17",
          "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org", ""]


def install_text(update):
    text = "Jubilot v2.30 wurde auf diesem System (%s) %s" % (
        system_name(), "als Update installiert." if update else "neu installiert.")
    return text  # short enough on this machine for one line; the break is a unit test


def header(data, name):
    for line in e2e.mail_header(data):
        if line.startswith(name):
            return line[len(name):]
    return None


class History(e2e.Case):
    def files(self, fido_box="2:240/5", default_box="ZBOX", report=False):
        prefs = [("TERMINKALENDER", "Erika")]
        if report:
            prefs.append(("SW_REPORT", "1"))
        self.tree.write_ini({"PREFERENCES": prefs})
        self.tree.write_dat([])
        self.tree.write_cfg([])
        self.tree.write_sig(["Gruss, Erika"])
        self.tree.write_boxes([e2e.Box("ZBOX", user="erika", file_name="ZBOX", net_type=2,
                                       real_name="Erika Muster", domain=".zer.de"),
                               e2e.Box("2:240/5", user="Erika Muster", file_name="FIDO",
                                       net_type=30, point_name="7"),
                               e2e.Box("1:234/5", user="Erika Muster", file_name="FIDO1",
                                       net_type=30)],
                              default_box=default_box, default_fido_box=fido_box)

    def test_first_run_of_a_new_installation(self):
        for args in (("/Q",), ()):
            with self.subTest(args=args):
                self.new_tree(fresh=True)
                self.files()
                code, out = self.tree.run(*args)
                self.assertEqual(code, 0)
                text = out.decode("cp437")
                if args:
                    # Quiet: the notice alone.
                    self.assertEqual(text, NOTICE)
                else:
                    self.assertIn(NOTICE, text)
                    self.assertTrue(text.endswith(NOTICE + "1 Mail(s) erzeugt.\n"), text)
                self.assertEqual(self.tree.read("prog/JUBILOT.HIS"),
                                 e2e.text_file(["Jubilot v2.30, 21.12.2026"]))
                self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["FIDO.ips", "INSTALL.zer"])
                mail = self.tree.read("xp/AUTOEXEC/FIDO.ips")
                self.assertEqual(header(mail, "EMP: "), "Jan Berger@2:2426/1120.17")
                self.assertEqual(header(mail, "ABS: "), "Erika Muster@2:240/5.7")
                self.assertEqual(header(mail, "BET: "), "Installation Jubilot v2.30")
                self.assertEqual(mail_body(mail),
                                 BANNER + [install_text(False), "", "Gruss, Erika", ""])
                notice = self.tree.read("xp/AUTOEXEC/INSTALL.zer")
                self.assertEqual(header(notice, "EMP: "), "Erika")
                self.assertEqual(header(notice, "BET: "),
                                 "Jubilot Installation am 21.12.2026 um 10:00:00h")
                self.assertEqual(mail_body(notice), BANNER + [
                    install_text(False), "",
                    "Es wurde eine automatische Installationsmail an den Autor erzeugt.", "", ""])

                # The next run knows the version: no notice, no mail.
                self.assertEqual(self.tree.run("/Q"), (0, b""))
                self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["FIDO.ips", "INSTALL.zer"])
                self.assertEqual(self.tree.read("prog/JUBILOT.HIS"),
                                 e2e.text_file(["Jubilot v2.30, 21.12.2026"]))

    def test_update_from_an_older_version(self):
        self.new_tree(fresh=True)
        self.files()
        self.tree.write_lines("prog/JUBILOT.HIS", ["Jubilot v2.20, 01.05.1998"])
        self.assertEqual(self.tree.run("/Q"), (0, e2e.cp437(NOTICE)))
        self.assertEqual(self.tree.read("prog/JUBILOT.HIS"), e2e.text_file(
            ["Jubilot v2.20, 01.05.1998", "Jubilot v2.30, 21.12.2026"]))
        self.assertEqual(mail_body(self.tree.read("xp/AUTOEXEC/INSTALL.zer"))[3],
                         install_text(True))

    def test_a_zone_one_fido_box_gives_way_to_the_zconnect_box(self):
        self.new_tree(fresh=True)
        self.files(fido_box="1:234/5")
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["INSTALL.zer", "ZBOX.ips"])
        mail = self.tree.read("xp/AUTOEXEC/ZBOX.ips")
        self.assertEqual(header(mail, "EMP: "), "jubilot@example.org")
        self.assertEqual(header(mail, "ABS: "), "erika@ZBOX.zer.de (Erika Muster)")

    def test_without_a_suitable_box_report_and_notice_say_so(self):
        self.new_tree(fresh=True)
        self.files(fido_box="1:234/5", default_box="KEINE", report=True)
        code, out = self.tree.run("/Q")
        self.assertEqual((code, out), (0, e2e.cp437(NOTICE)))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["INSTALL.zer", "REPORT00.zer"])
        self.assertEqual(mail_body(self.tree.read("xp/AUTOEXEC/INSTALL.zer"))[3:], [
            install_text(False), "",
            "Eine automatische Installationsmail an den Autor konnte nicht erzeugt",
            "werden. Es wurde keine geeignete Serverbox gefunden.", "", ""])
        self.assertEqual(mail_body(self.tree.read("xp/AUTOEXEC/REPORT00.zer"))[3:], [
            "Installations-Mail konnte nicht erzeugt werden.",
            "Es wurde keine geeignete Serverbox gefunden.",
            "",
            "Jubilot-Report",
            "",
            "",
            "0 Mail(s) erzeugt.",
            ""])

    def test_a_known_version_runs_without_notice(self):
        self.files()
        self.tree.write_lines("prog/JUBILOT.HIS", ["Jubilot v2.20, 01.05.1998",
                                                   "  Jubilot v2.30, 01.12.2026"])
        self.assertEqual(self.tree.run("/Q"), (0, b""))
        code, out = self.tree.run()
        self.assertEqual(code, 0)
        self.assertNotIn(b"zum ersten mal", out)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])

    def test_a_run_that_stops_later_has_recorded_the_version(self):
        self.new_tree(fresh=True)
        self.files()
        self.tree.write_dat(["A:ohne Server"])
        code, _ = self.tree.run("/Q")
        self.assertEqual(code, 7)
        self.assertEqual(self.tree.read("prog/JUBILOT.HIS"),
                         e2e.text_file(["Jubilot v2.30, 21.12.2026"]))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        # With the DAT file mended, the next run knows the version: it gives
        # no notice, writes no mail and leaves the history file alone.
        self.tree.write_dat([])
        code, out = self.tree.run(date="2026-12-22 10:00:00")
        self.assertEqual(code, 0)
        self.assertNotIn(b"zum ersten mal", out)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertEqual(self.tree.read("prog/JUBILOT.HIS"),
                         e2e.text_file(["Jubilot v2.30, 21.12.2026"]))
