"""Birthdays on 29 February: in a common year the day comes back on
28 February, with that day's weekday, due, mailed, logged and listed on it;
in a leap year it stays 29 February. The date in the DAT file and $GEBOREN
keep the 29th. A date macro whose occurrence is 29 February of a leap year
is mailed like any other date."""
import os

import e2e
from e2e import log_line

BOXES = [e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
                 domain=".zer.de")]

DAT = [
    "S:ZBOX",
    "A:Anna Meier@ZBOX",
    "D:GEBURTSTAG,29.02.1980,3",
    "A:Bernd@ZBOX",
    "D:GEBURTSTAG,29.02.1980,0",
    "A:Carla@ZBOX",
    "D:FASTNACHT,&OSTERN-47,3",
]

CFG = [
    "GEBURTSTAG = Herzlichen Glückwunsch!",
    "-*-",
    "Hallo $VORNAME,",
    "am $TAGTERMIN, $TERMIN ($EXPDATE) wirst du $ALTER.",
    "Geboren am $GEBOREN, einem $TAGBEZUG; $$WTAG(%TERMIN,2) $$TAG(%TERMIN,2). $$MONATN(%TERMIN,3)",
    "-*-",
    "FASTNACHT = Helau",
    "-*-",
    "Fastnacht am $TAGTERMIN, $TERMIN ($GEBOREN)",
    "-*-",
]

LISTING_HEAD = ["", "Termine in kompakter Form:", ""]


def listing(lines):
    """The end of the console text: the age list of the given lines (of two
    equal ages the date read later comes first) and its count."""
    return "\n".join(LISTING_HEAD + lines + ["", "%d Termine." % len(lines), "", ""])


class LeapDay(e2e.Case):
    def setUp(self):
        super().setUp()
        self.tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika")]})
        self.tree.write_dat(DAT)
        self.tree.write_cfg(CFG)
        self.tree.write_sig(["Gruss, Jan"])
        self.tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="ZBOX")

    def mails(self):
        """(recipient, body lines) of each mail in ZBOX.ips; the file is then
        taken away, as the point program does."""
        found = []
        for header, body in e2e.zconnect_mails(self.tree.read("xp/AUTOEXEC/ZBOX.ips")):
            recipient = [line[5:].decode("cp437") for line in header if line.startswith(b"EMP: ")]
            found.append((recipient[0], body.decode("cp437").split("\r\n")[:-1]))
        os.remove(os.path.join(self.tree.root, "xp/AUTOEXEC/ZBOX.ips"))
        return found

    def run_on(self, date):
        code, out = self.tree.run("/Q", "/AL", date=date + " 10:00:00")
        self.assertEqual(code, 0, out)
        return out.decode("cp437")

    def test_a_common_year_has_it_on_28_february(self):
        out = self.run_on("2027-02-26")
        self.assertEqual(self.mails(), [("Anna Meier@ZBOX", [
            "Hallo Anna,",
            "am Sonntag, 28.02.2027 (02/28/2027) wirst du 47.",
            "Geboren am 29.02.1980, einem Freitag; So 28. Feb",
            "Gruss, Jan"])])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file([
            log_line("Anna Meier@ZBOX", "GEBURTSTAG", "26.02.2027")]))
        # Shrove Tuesday 2027 (9 February) has passed; the next one is
        # 29 February 2028, more than a year ahead.
        self.assertTrue(out.endswith(listing([
            "Bernd@ZBOX                   : GEBURTSTAG   >So 28.02.2027<    47J in     2 T.",
            "Anna Meier@ZBOX              : GEBURTSTAG   >So 28.02.2027<    47J in     2 T.",
        ])), out)

        # With no lead days the birthday is due on 28 February itself; the
        # one mailed two days before is not mailed again.
        out = self.run_on("2027-02-28")
        self.assertEqual(self.mails(), [("Bernd@ZBOX", [
            "Hallo Bernd,",
            "am Sonntag, 28.02.2027 (02/28/2027) wirst du 47.",
            "Geboren am 29.02.1980, einem Freitag; So 28. Feb",
            "Gruss, Jan"])])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file([
            log_line("Anna Meier@ZBOX", "GEBURTSTAG", "26.02.2027"),
            log_line("Bernd@ZBOX", "GEBURTSTAG", "28.02.2027")]))
        self.assertTrue(out.endswith(listing([
            "Bernd@ZBOX                   : GEBURTSTAG   >So 28.02.2027<    47J in     0 T.",
            "Anna Meier@ZBOX              : GEBURTSTAG   >So 28.02.2027<    47J in     0 T.",
        ])), out)

        # From 1 March on the next one is the leap day of 2028.
        out = self.run_on("2027-03-01")
        self.assertFalse(self.tree.exists("xp/AUTOEXEC/ZBOX.ips"))
        self.assertTrue(out.endswith(listing([
            "Carla@ZBOX                   : FASTNACHT    >Di 29.02.2028<        in   365 T.",
            "Bernd@ZBOX                   : GEBURTSTAG   >Di 29.02.2028<    48J in   365 T.",
            "Anna Meier@ZBOX              : GEBURTSTAG   >Di 29.02.2028<    48J in   365 T.",
        ])), out)

    def test_a_leap_year_keeps_29_february(self):
        out = self.run_on("2028-02-26")
        self.assertEqual(self.mails(), [
            ("Anna Meier@ZBOX", [
                "Hallo Anna,",
                "am Dienstag, 29.02.2028 (02/29/2028) wirst du 48.",
                "Geboren am 29.02.1980, einem Freitag; Di 29. Feb",
                "Gruss, Jan"]),
            ("Carla@ZBOX", ["Fastnacht am Dienstag, 29.02.2028 (29.02.)", "Gruss, Jan"]),
        ])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file([
            log_line("Anna Meier@ZBOX", "GEBURTSTAG", "26.02.2028"),
            log_line("Carla@ZBOX", "FASTNACHT", "26.02.2028")]))
        self.assertTrue(out.endswith(listing([
            "Carla@ZBOX                   : FASTNACHT    >Di 29.02.2028<        in     3 T.",
            "Bernd@ZBOX                   : GEBURTSTAG   >Di 29.02.2028<    48J in     3 T.",
            "Anna Meier@ZBOX              : GEBURTSTAG   >Di 29.02.2028<    48J in     3 T.",
        ])), out)

    def test_the_data_file_keeps_the_29th(self):
        self.run_on("2027-02-26")
        code, out = self.tree.run("/Q", "/C", date="2027-02-26 10:00:00")
        self.assertEqual(code, 0, out)
        self.assertIn(b"\r\nD: GEBURTSTAG, 29.02.1980, 3\r\n", self.tree.read("prog/JUBILOT.DAT"))
