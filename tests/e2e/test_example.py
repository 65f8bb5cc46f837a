"""The bundled example of the README runs the main job and lists its dates."""
import os
import shutil

import e2e

# Days of the example's dates, twelve runs in all: every kind of mail it
# makes (ZConnect, FidoNet and UUCP buffers, the calendar, the remind mail,
# the report), and days with only the daily greeting due.
TWELVE_DAYS = ["2026-12-21", "2026-12-22", "2027-01-12", "2027-01-14", "2027-02-24",
               "2027-03-10", "2027-05-04", "2027-05-15", "2027-05-22", "2027-07-23",
               "2027-08-01", "2027-12-21"]

# The sender of each file, as the point program's box names it.
SENDERS = {
    "ZBOX.ips": "erika@ZBOX.zbox.de (Erika Mustermann)",
    "02405789.ips": "Erika Mustermann@2:240/5789.3",
    "UUCPBOX.ips": "erika@mustermann.example.com (Erika Mustermann)",
    "REPORT00.zer": "Jubilot@2:2426/1120.17",
    "TERMIN00.zer": "Jubilot@2:2426/1120.17",
    "REMIND.zer": "Jan Berger@2:2426/1120.17",
}

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "example")


class Example(e2e.Case):
    def run_example(self, root):
        return self.tree.run("/I", "/V", "/AL", "/R", env={
            "JUBILOT_DIR": os.path.join(root, "prog"), "XP": os.path.join(root, "xp")})

    def test_example_runs_with_the_readme_switches(self):
        root = os.path.join(self.tree.root, "example")
        shutil.copytree(EXAMPLE, root)
        code, out = self.run_example(root)
        self.assertEqual(code, 0, out.decode("cp437"))
        text = out.decode("cp437")
        self.assertIn("Server: 2:240/5789 (Erika Mustermann) Netztyp: Fido\n", text)
        self.assertIn("4 Server, 6 Adressen, 11 Termine.\n", text)
        self.assertIn("\n3 Mail(s) erzeugt.\n", text)
        self.assertTrue(text.endswith("\n11 Termine.\n\n"), text[-200:])
        # On 21 December Anna's birthday, Bernd's 1000th day and his daily
        # greeting are due.
        autoexec = os.path.join(root, "xp", "AUTOEXEC")
        self.assertEqual(sorted(os.listdir(autoexec)), [".keep", "REPORT00.zer", "ZBOX.ips"])
        with open(os.path.join(root, "prog", "JUBILOT.LOG"), "rb") as f:
            self.assertEqual(f.read(), e2e.text_file([
                "Anna Meier@ZBOX, GEBURTSTAG," + " " * 37 + "21.12.2026",
                "Bernd Adam@ZBOX, TAGESGRUSS," + " " * 37 + "21.12.2026",
                "Bernd Adam@ZBOX, JUBILAEUM," + " " * 38 + "21.12.2026"]))
        with open(os.path.join(autoexec, "ZBOX.ips"), "rb") as f:
            mails = f.read()
        self.assertEqual(mails.count(b"EMP: "), 3)
        # The greetings take the alias; the day counts are days.
        self.assertIn(b"\r\n\r\nHallo Anni,\r\n\r\nherzlichen Glueckwunsch zum 46. Geburtstag!\r\n",
                      mails)
        self.assertIn(b"\r\n\r\nGuten Morgen Bernd,\r\n\r\nheute ist der 9337. Tag seit der "
                      b"Hochzeit.\r\n", mails)
        self.assertIn(b"\r\n\r\nHallo Bernd,\r\n\r\nheute sind es 1000 Tage!\r\n", mails)

        # A second run the same day finds both in the log.
        code, out = self.run_example(root)
        self.assertEqual(code, 0)
        self.assertIn(b"\n0 Mail(s) erzeugt.\n", out)
        with open(os.path.join(autoexec, "ZBOX.ips"), "rb") as f:
            self.assertEqual(f.read(), mails)

    def test_twelve_days_of_mails_are_taken_in_by_the_point_programs_rules(self):
        root = os.path.join(self.tree.root, "example")
        shutil.copytree(EXAMPLE, root)
        autoexec = os.path.join(root, "xp", "AUTOEXEC")
        env = {"JUBILOT_DIR": os.path.join(root, "prog"), "XP": os.path.join(root, "xp")}
        box_files = {"ZBOX", "02405789", "UUCPBOX"}
        kinds = set()
        greetings = []
        for day in TWELVE_DAYS:
            code, out = self.tree.run("/Q", "/B", "/R", env=env, date=day + " 09:00:00")
            self.assertEqual(code, 0, (day, out.decode("cp437")))
            # Every address goes through a box of its own kind.
            self.assertNotIn(b"Adressierungsart", out, day)
            for name in sorted(os.listdir(autoexec)):
                if name == ".keep":
                    continue
                base, _, extension = name.rpartition(".")
                # Exactly as the point program on Linux looks for them.
                self.assertIn(extension, e2e.TAKEN_EXTENSIONS, (day, name))
                path = os.path.join(autoexec, name)
                with open(path, "rb") as f:
                    data = f.read()
                self.assertNotIn(b"Adressierungsart", data, (day, name))
                if extension == "msg":
                    e2e.plain_message(data)
                else:
                    mails = e2e.zconnect_mails(data)
                    self.assertTrue(mails, (day, name))
                    if extension == "ips":
                        self.assertIn(base, box_files, (day, name))
                    for header, body in mails:
                        senders = [line[5:].decode("cp437") for line in header
                                   if line.startswith(b"ABS: ")]
                        self.assertEqual(senders, [SENDERS[name]], (day, name))
                        if body.startswith(b"Guten Morgen Bernd,\r\n"):
                            greetings.append(day)
                kinds.add(name)
                # Taken away, as the point program does.
                os.remove(path)
        self.assertEqual(kinds, set(SENDERS))
        # The daily greeting goes out on every day, once.
        self.assertEqual(greetings, TWELVE_DAYS)
