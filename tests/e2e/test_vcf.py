"""/VCF: the import of birthdays and anniversaries from a vCard file.

The 3.0 cards are written by another program: Python's vobject (Debian's
python3-vobject, installed for the system's /usr/bin/python3, which runs as
a child so that the runner's own interpreter may be another); without it
those cases are skipped. vobject writes only version 3.0, so the 2.1 cards
(quoted-printable names in ISO-8859-1 and UTF-8, with soft line breaks) and
the 4.0 cards are written by hand below, as address books export them.

The tree knows this version and runs with /Q, so the console shows the
import alone (a /VCF: run reads the DAT file quietly, to find what it
already holds)."""
import os
import subprocess
import unittest

import e2e

DAT = "prog/JUBILOT.DAT"
SYSTEM_PYTHON = "/usr/bin/python3"

BOXES = [e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
                 point_name="jpoint", domain=".zer.de")]

CFG = [
    "GEBURTSTAG = Herzlichen Glückwunsch!",
    "-*-",
    "Hallo $ALIAS,",
    "",
    "zum $ALTER. Geburtstag alles Gute!",
    "-*-",
    "HOCHZEITSTAG = Alles Gute zum Hochzeitstag",
    "-*-",
    "Hallo $ALIAS, alles Gute!",
    "-*-",
]

# Cards made with vobject: umlauts, a year-less birthday, an anniversary
# (vobject writes any property it is given), an invalid date, a card
# without an e-mail address and one without a date.
VOBJECT_CARDS = r'''
import sys
import vobject

def card(fn, n=None, email=None, **dates):
    c = vobject.vCard()
    c.add("fn").value = fn
    if n:
        c.add("n").value = vobject.vcard.Name(family=n[0], given=n[1])
    if email:
        c.add("email").value = email
    for name, value in dates.items():
        c.add(name).value = value
    return c.serialize()

sys.stdout.buffer.write("".join([
    card("Jürgen Müller", ("Müller", "Jürgen"), "juergen@example.org",
         bday="1970-12-23", anniversary="1995-06-01"),
    card("Zoë Ørsted", None, "zoe@example.org", bday="--12-24"),
    card("Ohne Post", ("Post", "Ohne"), None, bday="1980-01-01"),
    card("Falsch Datum", ("Datum", "Falsch"), "falsch@example.org", bday="1980-02-30"),
    card("Nur Name", ("Name", "Nur"), "nur@example.org"),
]).encode("utf-8"))
'''

VOBJECT_DAT = [
    "",
    "Server: ZBOX",
    "",
    "A: juergen@example.org, Jürgen",
    "D: Geburtstag, 23.12.1970, 2",
    "D: Hochzeitstag, 01.06.1995, 2",
    "",
    "A: zoe@example.org, Zoë",
    "D: Geburtstag, 24.12., 2",
    "",
]

VOBJECT_CONSOLE = "\n".join([
    "juergen@example.org, Jürgen 23.12.1970",
    "juergen@example.org, Jürgen 01.06.1995",
    "zoe@example.org, Zoë 24.12.",
    "Keine E-Mail-Adresse, nicht eingetragen: Ohne Post",
    "Datum ungültig, nicht eingetragen: falsch@example.org, Falsch 30.02.1980",
    "",
    "3 Termine in JUBILOT.DAT eingetragen.",
    "", ""])

# Version 2.1 by hand: quoted-printable in ISO-8859-1 and in UTF-8 with a
# soft line break inside a name, bare parameters, LF line ends.
CARDS_2_1 = (
    b"BEGIN:VCARD\n"
    b"VERSION:2.1\n"
    b"N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Stra=DF;J=F6rg\n"
    b"FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:J=F6rg Stra=DF\n"
    b"EMAIL;INTERNET:joerg@alt.example\n"
    b"EMAIL;PREF;INTERNET:joerg@example.org\n"
    b"BDAY:19650704\n"
    b"END:VCARD\n"
    b"BEGIN:VCARD\n"
    b"VERSION:2.1\n"
    b"N;CHARSET=UTF-8;QUOTED-PRINTABLE:Wa=C5=82=C4=99sa;Ma=C5=82gorza=\n"
    b"ta\n"
    b"EMAIL:m.walesa@example.pl\n"
    b"BDAY:1972-12-22T00:00:00Z\n"
    b"END:VCARD\n")

# Version 4.0 by hand: PREF=1 among three addresses, a folded FN, a given
# name missing from N, ANNIVERSARY without a year, a date form that the DAT
# file cannot hold, a CJK name and the euro sign.
CARDS_4_0 = (
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Ren\u00e9e Lef\u00e8vre-\r\n"
    " Dubois\r\n"
    "EMAIL;TYPE=work:renee@work.example\r\n"
    "EMAIL;PREF=1:renee@example.fr\r\n"
    "EMAIL;PREF=2:renee@old.example\r\n"
    "BDAY:--1223\r\n"
    "ANNIVERSARY:20010915\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:\u5f20\u4f1f\r\n"
    "N:\u5f20;\u4f1f \u20ac;;;\r\n"
    "EMAIL:wei@example.cn\r\n"
    "BDAY:1990-05\r\n"
    "ANNIVERSARY:--0101\r\n"
    "END:VCARD\r\n").encode("utf-8")


def vobject_cards(case):
    """The vCard file that vobject writes, or a skip where it cannot run."""
    if not os.path.exists(SYSTEM_PYTHON):
        case.skipTest("no %s" % SYSTEM_PYTHON)
    done = subprocess.run([SYSTEM_PYTHON, "-c", VOBJECT_CARDS], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env={"PATH": "/usr/bin:/bin"})
    if done.returncode != 0:
        case.skipTest("vobject cannot be imported by %s: %s"
                      % (SYSTEM_PYTHON, done.stderr.decode("utf-8", "replace").strip()))
    return done.stdout


class VcfCase(e2e.Case):
    def files(self, server="ZBOX", dat=None):
        sections = {"PREFERENCES": [("VCF_SERVER", server)] if server else []}
        self.tree.write_ini(sections)
        if dat is not None:
            self.tree.write_dat(dat)
        self.tree.write_cfg(CFG)
        self.tree.write_sig(["Gruss, Jan"])
        self.tree.write_boxes(BOXES, default_box="ZBOX")

    def assertDat(self, lines):
        self.assertEqual(self.tree.read(DAT).decode("cp437"), e2e.text_file(lines).decode("cp437"))
        self.assertEqual(self.tree.read(DAT), e2e.text_file(lines))


class Versions(VcfCase):
    def test_cards_that_vobject_writes_into_a_new_dat_file(self):
        self.tree.write("cards.vcf", vobject_cards(self))
        self.files()
        self.assertOutput(self.tree.run("/Q", "/B", "/VCF:cards.vcf"), 0, VOBJECT_CONSOLE)
        self.assertDat(VOBJECT_DAT)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])

    def test_quoted_printable_cards_of_version_2_1(self):
        self.tree.write("Alt.VCF", CARDS_2_1)
        self.files(dat=["S:ZBOX", "A:otto@example.org", "D:GEBURTSTAG,1.1.1960,2"])
        self.assertOutput(self.tree.run("/Q", "/B", "/VCF:Alt.VCF"), 0, "\n".join([
            "joerg@example.org, Jörg 04.07.1965",
            "m.walesa@example.pl, Malgorzata 22.12.1972",
            "",
            "2 Termine in JUBILOT.DAT eingetragen.",
            "", ""]))
        self.assertDat([
            "S:ZBOX", "A:otto@example.org", "D:GEBURTSTAG,1.1.1960,2",
            "", "Server: ZBOX", "",
            "A: joerg@example.org, Jörg", "D: Geburtstag, 04.07.1965, 2", "",
            "A: m.walesa@example.pl, Malgorzata", "D: Geburtstag, 22.12.1972, 2", ""])

    def test_cards_of_version_4_0(self):
        self.tree.write("neu.vcf", CARDS_4_0)
        self.files(dat=[])
        self.assertOutput(self.tree.run("/Q", "/B", "/VCF:neu.vcf"), 0, "\n".join([
            "renee@example.fr, Renée 23.12.",
            "renee@example.fr, Renée 15.09.2001",
            "Datum ungültig, nicht eingetragen: wei@example.cn, ? EUR 1990-05",
            "wei@example.cn, ? EUR 01.01.",
            "",
            "3 Termine in JUBILOT.DAT eingetragen.",
            "", ""]))
        self.assertDat([
            "", "Server: ZBOX", "",
            "A: renee@example.fr, Renée", "D: Geburtstag, 23.12., 2",
            "D: Hochzeitstag, 15.09.2001, 2", "",
            "A: wei@example.cn, ? EUR", "D: Hochzeitstag, 01.01., 2", ""])


class Twice(VcfCase):
    def test_a_second_import_of_the_same_file_adds_nothing(self):
        self.tree.write("cards.vcf", vobject_cards(self))
        self.files()
        self.assertEqual(self.tree.run("/Q", "/B", "/VCF:cards.vcf")[0], 0)
        before = self.tree.read(DAT)
        self.assertOutput(self.tree.run("/Q", "/B", "/VCF:cards.vcf"), 0, "\n".join([
            "Keine E-Mail-Adresse, nicht eingetragen: Ohne Post",
            "Datum ungültig, nicht eingetragen: falsch@example.org, Falsch 30.02.1980",
            "",
            "0 Termine in JUBILOT.DAT eingetragen.",
            "", ""]))
        self.assertEqual(self.tree.read(DAT), before)

    def test_what_the_dat_file_has_in_another_case_or_form_is_not_added(self):
        # The same folded address, occasion and date, written by hand.
        self.files(dat=["S:ANDERS", "A:JUERGEN@example.org,Juergen",
                        "D:GEBURTSTAG,23.12.1970,7", "A:zoe@EXAMPLE.org",
                        "D:geburtstag,24.12.,0"])
        self.tree.write("cards.vcf", vobject_cards(self))
        code, out = self.tree.run("/Q", "/B", "/VCF:cards.vcf")
        self.assertEqual(code, 0, out)
        self.assertTrue(out.decode("cp437").startswith(
            "juergen@example.org, Jürgen 01.06.1995\nKeine E-Mail"), out)
        self.assertTrue(self.tree.read(DAT).endswith(b"D:geburtstag,24.12.,0\r\n" + e2e.text_file([
            "", "Server: ZBOX", "",
            "A: juergen@example.org, Jürgen", "D: Hochzeitstag, 01.06.1995, 2", ""])))


class Server(VcfCase):
    def test_batch_mode_without_vcf_server_stops_before_it_writes(self):
        self.tree.write("cards.vcf", CARDS_2_1)
        self.files(server=None)
        code, out = self.tree.run("/Q", "/B", "/VCF:cards.vcf")
        self.assertEqual((code, out.decode("cp437")), (20, (
            "Fehler /VCF: VCF_SERVER fehlt in [PREFERENCES] von " + self.tree.prog
            + "JUBILOT.INI.\n")))
        self.assertFalse(self.tree.exists(DAT))
        self.assertEqual(self.tree.listdir("prog"),
                         ["JUBILOT.CFG", "JUBILOT.HIS", "JUBILOT.INI", "JUBILOT.LCK",
                          "JUBILOT.SIG"])

    def test_interactive_mode_asks_for_the_server_once(self):
        self.tree.write("cards.vcf", CARDS_2_1)
        self.files(server=None)
        self.assertOutput(self.tree.run("/Q", "/VCF:cards.vcf", stdin=b"BOX2\n"), 0, "\n".join([
            "Kein VCF_SERVER in [PREFERENCES]: Server für die Adressen der vCard-Datei?",
            "",
            "Server: BOX2",
            "",
            "joerg@example.org, Jörg 04.07.1965",
            "m.walesa@example.pl, Malgorzata 22.12.1972",
            "",
            "2 Termine in JUBILOT.DAT eingetragen.",
            "", ""]))
        self.assertEqual(self.tree.read(DAT)[:18], b"\r\nServer: BOX2\r\n\r\n")


class Failures(VcfCase):
    def test_a_missing_vcard_file_and_a_switch_without_a_path(self):
        self.files()
        self.assertOutput(self.tree.run("/Q", "/B", "/VCF:fehlt.vcf"), 1,
                          "Fehler /VCF: vCard-Datei fehlt.vcf nicht gefunden.\n")
        for argument in ("/VCF", "/vcf:", "/VCFX"):
            with self.subTest(argument=argument):
                self.assertOutput(self.tree.run(argument), 15,
                                  "Fehler: /VCF: Parameterformat falsch\n")
        self.assertFalse(self.tree.exists(DAT))

    def test_a_full_disk_leaves_the_old_dat_file_and_ends_with_101(self):
        path = self.mount_tmpfs("prog", "64k")
        self.tree.write_lines("prog/JUBILOT.HIS", [e2e.HISTORY_LINE])
        # A file of whole pages, so that the append needs one more.
        dat = ["S:ALT", "A:otto@box", "D:GEBURTSTAG,1.1.1960,2"]
        self.files(dat=dat + [""] * ((4096 - len(e2e.text_file(dat))) // 2))
        self.assertEqual(len(self.tree.read(DAT)), 4096)
        self.tree.write("cards.vcf", CARDS_2_1)
        old = self.tree.read(DAT)
        e2e.fill_disk(path)
        code, out = self.tree.run("/Q", "/B", "/VCF:cards.vcf")
        self.assertEqual((code, out.decode("cp437")), (101, "\n".join([
            "joerg@example.org, Jörg 04.07.1965",
            "m.walesa@example.pl, Malgorzata 22.12.1972",
            "Fehler: Schreibfehler bei " + self.tree.prog + "JUBILOT.DAT", ""])))
        self.assertEqual(self.tree.read(DAT), old)


class LaterRuns(VcfCase):
    def test_the_daily_run_mails_the_imported_birthday(self):
        self.tree.write("cards.vcf", vobject_cards(self))
        self.files()
        self.assertEqual(self.tree.run("/Q", "/B", "/VCF:cards.vcf", date="2026-12-01 10:00:00")[0],
                         0)
        # Two days before 23 December the birthday is due; the year-less
        # one of 24 December is not yet.
        code, out = self.tree.run("/Q", "/B")
        self.assertEqual((code, out), (0, b""))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["ZBOX.ips"])
        mail = self.tree.read("xp/AUTOEXEC/ZBOX.ips")
        self.assertEqual(e2e.mail_header(mail)[0], "EMP: juergen@example.org")
        self.assertEqual(mail.split(b"\r\n\r\n", 1)[1], e2e.text_file([
            "Hallo Jürgen,", "", "zum 56. Geburtstag alles Gute!", "Gruss, Jan"]))
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file([
            e2e.log_line("juergen@example.org", "Geburtstag")]))


if __name__ == "__main__":
    unittest.main()
