"""/ADD: the import of birthdays and name days from a received mail buffer:
the three birthday lists and the search of ordinary mails, in batch mode,
from a pipe and on a terminal; the damaged buffers; records that a buffer
must not be able to put into the DAT file; a full disk; the first run of a
new installation.

In a tree that knows this version an /ADD: run reads neither the DAT file
nor the boxes, the log or the signatures, so with /Q the console shows the
import alone."""
import os
import subprocess
import termios
import time

import e2e
from test_command_line import BANNER
import terminal
from terminal import read_until, wait_or_kill

DAT = "prog/JUBILOT.DAT"


def mail(header, body, length=None):
    """A buffer mail: the header lines (str), its LEN: line, the empty line
    and the body (str in code page 437 or bytes)."""
    if isinstance(body, str):
        body = e2e.cp437(body)
    if length is None:
        length = len(body)
    return e2e.text_file(header + ["LEN: %s" % length, ""]) + body


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def kali_dotted(front, rest, close=")"):
    """A K.A.L.I. line: marks and name in a column of 28, then age, date and
    address, filled to 76 characters, and the closing character."""
    return (front.ljust(28) + rest).ljust(76) + close


def kali_dash(name, address, age, date):
    return name.ljust(38) + address.ljust(20) + age + "  " + date


def flirty(name, address, date):
    return name.ljust(36) + "│" + address.ljust(18) + "│ " + date


def block(server, entries):
    """The DAT lines that a list or a find appends: entries are (address,
    occasion, date text, lead days)."""
    lines = ["", "Server: " + server, ""]
    for address, occasion, date, lead in entries:
        lines += ["A: " + address, "D: %s, %s, %s" % (occasion, date, lead), ""]
    return lines


KALI_DOTTED = crlf([
    "K.A.L.I. - Kontakt-Altersliste Dezember",
    "",
    kali_dotted(">Muster Hans", "36 12.03.1960 2:2426/1120.17 (Mo)"),
    kali_dotted(" Beispiel Erika", "40 01.07.1986 2:240/5.3 (Di)"),
    kali_dotted(">-Probe Paul Peter", "1 24.12. 2:240/6 (Mi)"),
    kali_dotted(" Zu Kurz", "1 24.12. 2:240/6 (Mi)")[1:],
    "Ende der Liste",
])

KALI_DASH = crlf([
    kali_dash("*Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"),
    kali_dash("Beispiel, Erika", "erika@box.zer", "40", "01.07.1986"),
    kali_dash("Probe, Paul", "2:240/6", " 1", "24.12.2025") + " ",
])

FLIRTY = crlf([
    "  Name                               │Adresse           │ Geburtstag",
    flirty(">Muster, Hans", "2:2426/1120.17", "12.03.1960"),
    flirty("Beispiel, Erika", "2:240/5", "01.07.86"),
    flirty("Probe, Paul", "paul@box.zer", "24.12.2025"),
])

LETTER = crlf([
    "Hallo Jan,",
    "",
    "> Hast Du nicht am 1.1.1970 Geburtstag?",
    "Nein, mein Geburtstag ist der 12.3.1960 (in 12345 Musterstadt),",
    "mein Namenstag der 24.6.",
    "Gruss, Hans",
])


class ImportCase(e2e.Case):
    def setUp(self):
        super().setUp()
        self.tree.minimal_files()

    def run_import(self, buffer, *args, stdin=b"", lang="C"):
        self.tree.write("MAIL.PUF", buffer)
        return self.tree.run("/Q", *args, "/ADD:MAIL.PUF", stdin=stdin, lang=lang)

    def assertDat(self, lines):
        self.assertEqual(self.tree.read(DAT).decode("cp437"), crlf(lines))


class Lists(ImportCase):
    def test_each_list_in_batch_mode_with_the_mails_server_and_two_days(self):
        cases = [
            ("K.A.L.I. 12/2026", KALI_DOTTED,
             "KONTAKT.GER Altersliste (K.A.L.I.) gefunden.",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Erika Beispiel@2:240/5.3", "01.07.1986"),
              ("Paul Peter Probe@2:240/6", "24.12.")]),
            ("Kali - Dezember", KALI_DASH,
             "KONTAKT.GER Altersliste (Kali) gefunden.",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Paul Probe@2:240/6", "24.12.2025")]),
            ("Flirty: Geburtstage", FLIRTY,
             "FLIRT.GER Geburtstagsliste (Flirty) gefunden.",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Erika Beispiel@2:240/5", "01.07.1986")]),
        ]
        for subject, body, found, entries in cases:
            with self.subTest(subject=subject):
                self.tree.write_dat([])
                header = ["ABS: Listenbot@2:2426/1", "ROT: FIDOBOX!2:2426/1", "BET: " + subject]
                shown = "".join("%s %s\n" % entry for entry in entries)
                self.assertOutput(self.run_import(mail(header, body), "/B"), 0,
                                  "Analysiere 1. Mail: " + found + "\n\n" + shown
                                  + "\n%d Adressen in JUBILOT.DAT eingetragen.\n\n" % len(entries))
                self.assertDat(block("FIDOBOX", [(a, "Geburtstag", d, "2") for a, d in entries]))

    def test_a_list_without_entries_still_writes_its_server(self):
        buffer = mail(["ABS: a@b", "ROT: BOXF", "BET: FLIRTY"], "keine Eintraege\r\n")
        self.assertOutput(self.run_import(buffer, "/B"), 0,
                          "Analysiere 1. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n"
                          "\n\n0 Adressen in JUBILOT.DAT eingetragen.\n\n")
        self.assertDat(block("BOXF", []))

    def test_kali_info_is_an_ordinary_mail(self):
        buffer = mail(["ABS: a@b", "ROT: BOXF", "BET: K.A.L.I. Info"], KALI_DOTTED)
        self.assertOutput(self.run_import(buffer, "/B"), 0,
                          "Analysiere 1. Mail: Keine verwertbaren Daten gefunden.\n")
        self.assertEqual(self.tree.read(DAT), b"")

    def test_from_a_pipe_the_kali_list_asks_for_new_entries_server_and_lead_days(self):
        header = ["ABS: Listenbot@2:2426/1", "ROT: FIDOBOX", "BET: K.A.L.I."]
        cases = [
            # Enter and x are no answer; j takes the new entries only. The
            # server loses three characters and gets "2"; 14 days.
            (b"\rxj\x08\x08\x082\n\x0814\n", "J", "FIDO2", "14",
             "FIDOBOX\b \b\b \b\b \b2", "2\b \b14",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Paul Peter Probe@2:240/6", "24.12.")]),
            # N takes every entry; the end of the input keeps the values.
            (b"n", "N", "FIDOBOX", "2", "FIDOBOX", "2",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Erika Beispiel@2:240/5.3", "01.07.1986"),
              ("Paul Peter Probe@2:240/6", "24.12.")]),
            # The end of the input answers N.
            (b"", "N", "FIDOBOX", "2", "FIDOBOX", "2",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Erika Beispiel@2:240/5.3", "01.07.1986"),
              ("Paul Peter Probe@2:240/6", "24.12.")]),
        ]
        for keys, answer, server, lead, server_echo, lead_echo, entries in cases:
            with self.subTest(keys=keys):
                self.tree.write_dat([])
                shown = "".join("%s %s\n" % entry for entry in entries)
                self.assertOutput(
                    self.run_import(mail(header, KALI_DOTTED), stdin=keys), 0,
                    "Analysiere 1. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n\n"
                    "Nur neu aufgenommene Adressen einlesen (j/n)? " + answer + "\n\n"
                    "Server: " + server_echo + "\n\n"
                    "Maillaufzeit: " + lead_echo + "\n\n" + shown
                    + "\n%d Adressen in JUBILOT.DAT eingetragen.\n\n" % len(entries))
                self.assertDat(block(server, [(a, "Geburtstag", d, lead) for a, d in entries]))

    def test_from_a_pipe_the_other_lists_ask_for_server_and_lead_days_only(self):
        buffer = (mail(["ABS: a@b", "ROT: BOXK", "BET: KALI - 1"], KALI_DASH)
                  + mail(["ABS: a@b", "ROT: BOXF", "BET: FLIRTY"], FLIRTY))
        # Kali: "X" onto the server; the lead days take two more digits
        # up to three. Flirty: as offered.
        code, out = self.run_import(buffer, stdin=b"X\n1234\n\n\n")
        self.assertOutput((code, out), 0,
                          "Analysiere 1. Mail: KONTAKT.GER Altersliste (Kali) gefunden.\n\n"
                          "Server: BOXKX\n\nMaillaufzeit: 212\n\n"
                          "Hans Muster@2:2426/1120.17 12.03.1960\n"
                          "Paul Probe@2:240/6 24.12.2025\n"
                          "\n2 Adressen in JUBILOT.DAT eingetragen.\n\n"
                          "Analysiere 2. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n\n"
                          "Server: BOXF\n\nMaillaufzeit: 2\n\n"
                          "Hans Muster@2:2426/1120.17 12.03.1960\n"
                          "Erika Beispiel@2:240/5 01.07.1986\n"
                          "\n2 Adressen in JUBILOT.DAT eingetragen.\n\n")
        self.assertDat(block("BOXKX", [("Hans Muster@2:2426/1120.17", "Geburtstag", "12.03.1960",
                                        "212"),
                                       ("Paul Probe@2:240/6", "Geburtstag", "24.12.2025", "212")])
                       + block("BOXF", [("Hans Muster@2:2426/1120.17", "Geburtstag",
                                         "12.03.1960", "2"),
                                        ("Erika Beispiel@2:240/5", "Geburtstag", "01.07.1986",
                                         "2")]))


class FreeText(ImportCase):
    HEADER = ["ABS: Hans Muster@2:240/5", "ROT: FIDOBOX!2:240/1", "BET: Re: Hallo"]

    # Each case: the text and its finds (occasion, date text).
    RULES = [
        ("Geburtstag: 12.3.1960", [("Geburtstag", "12.03.1960")]),
        ("Bin geb. 12.03.", [("Geburtstag", "12.03.")]),
        ("Namenstag am 24.6.", [("Namenstag", "24.06.")]),
        ("Geb Dat 1.2.1960", [("Geburtstag", "01.02.1960")]),
        ("Geb 1.2.1960", []),
        ("> geb. 12.3.1960", []),
        ("Gruss\r\n" + " " * 20 + "> geb. 12.3.1960", [("Geburtstag", "12.03.1960")]),
        ("Geburtstag" + " " * 110 + "12.3.1960", [("Geburtstag", "12.03.1960")]),
        ("Geburtstag" + " " * 111 + "12.3.1960", []),
        ("12.3.1960" + " " * 31 + "geboren", [("Geburtstag", "12.03.1960")]),
        ("12.3.1960" + " " * 32 + "geboren", []),
        ("12.3.1960, 12345 Musterstadt, geboren", [("Geburtstag", "12.03.1960")]),
        # The second birthday is not taken; its date, 21 characters before
        # "Namenstag", is the name day's.
        ("Geburtstag 1.1.1960\r\nGeburtstag 2.2.1970\r\nNamenstag 3.3.",
         [("Geburtstag", "01.01.1960"), ("Namenstag", "02.02.1970")]),
        (LETTER, [("Geburtstag", "12.03.1960"), ("Namenstag", "24.06.")]),
        ("geb. 31.2.1960", []),
    ]

    def check_rules(self, args, stdin, shown_find):
        for body, finds in self.RULES:
            with self.subTest(body=body):
                self.tree.write_dat([])
                shown = "".join(shown_find(*find) for find in finds)
                if not finds:
                    shown = "Keine verwertbaren Daten gefunden.\n"
                self.assertOutput(self.run_import(mail(self.HEADER, body), *args, stdin=stdin), 0,
                                  "Analysiere 1. Mail: " + shown)
                lines = []
                for occasion, date in finds:
                    lines += block("FIDOBOX", [("Hans Muster@2:240/5", occasion, date, "2")])
                self.assertDat(lines)

    def test_each_rule_in_batch_mode(self):
        self.check_rules(["/B"], b"", lambda occasion, date: (
            "%s gefunden.\n\nHans Muster@2:240/5 %s\n\n" % (occasion, date)))

    def test_each_rule_from_a_pipe_that_takes_every_value_as_offered(self):
        self.check_rules([], b"\n" * 10, lambda occasion, date: (
            "%s gefunden.\n\n"
            "Termin in JUBILOT.DAT eintragen:\n\n"
            "Server: FIDOBOX\n\n"
            "Adresse: Hans Muster@2:240/5\n\n"
            "Anlaß: %s\n\n"
            "Datum: %s\n\n"
            "Maillaufzeit: 2\n\n" % (occasion, occasion, date)))

    def test_from_a_pipe_every_field_is_asked_and_the_next_find_starts_with_the_edits(self):
        # Birthday: "ZBOX" for "BOX", the FTN address replaced, the occasion
        # kept, the year dropped, 7 days. Name day: as offered.
        keys = (b"\x08\x08\x08ZBOX\n" + b"\x08" * 7 + b"box.de\n" + b"\n"
                + b"\x08\x08\x08\x08\n" + b"\x087\n")
        code, out = self.run_import(mail(self.HEADER, LETTER), stdin=keys)
        rub = "\b \b"
        self.assertOutput((code, out), 0,
                          "Analysiere 1. Mail: Geburtstag gefunden.\n\n"
                          "Termin in JUBILOT.DAT eintragen:\n\n"
                          "Server: FIDOBOX" + rub * 3 + "ZBOX\n\n"
                          "Adresse: Hans Muster@2:240/5" + rub * 7 + "box.de\n\n"
                          "Anlaß: Geburtstag\n\n"
                          "Datum: 12.03.1960" + rub * 4 + "\n\n"
                          "Maillaufzeit: 2" + rub + "7\n\n"
                          "Namenstag gefunden.\n\n"
                          "Termin in JUBILOT.DAT eintragen:\n\n"
                          "Server: FIDOZBOX\n\n"
                          "Adresse: Hans Muster@box.de\n\n"
                          "Anlaß: Namenstag\n\n"
                          "Datum: 24.06.\n\n"
                          "Maillaufzeit: 2\n\n")
        self.assertDat(block("FIDOZBOX", [("Hans Muster@box.de", "Geburtstag", "12.03.", "7")])
                       + block("FIDOZBOX", [("Hans Muster@box.de", "Namenstag", "24.06.", "2")]))

    def test_a_utf8_keyboard_from_a_pipe_gives_code_page_437(self):
        # The occasion gets " für Jörg" (typed in UTF-8); the console shows
        # it in UTF-8, the DAT file holds code page 437.
        keys = b"\n\n" + " für Jörg".encode("utf-8") + b"\n\n\n"
        code, out = self.run_import(mail(self.HEADER, "geb. 1.2.1980"), stdin=keys,
                                    lang="C.UTF-8")
        self.assertEqual(code, 0)
        self.assertIn("Anlaß: Geburtstag für Jörg\n\n".encode("utf-8"), out)
        self.assertDat(block("FIDOBOX", [("Hans Muster@2:240/5", "Geburtstag für Jörg",
                                          "01.02.1980", "2")]))


class Terminal(ImportCase):
    """The questions on a real terminal: raw keys without echo, the Backspace
    key, the limits and the character sets, a UTF-8 keyboard."""

    def spawn(self, args, lang):
        return terminal.spawn(self, args, {"JUBILOT_DIR": self.tree.prog, "LANG": lang,
                                           "LC_ALL": lang}, cwd=self.tree.root)

    def type_keys(self, master, keys):
        """Sends the keys one by one, as a hand types them: each once the
        program waits for it."""
        for key in keys:
            time.sleep(0.1)
            os.write(master, key)

    def test_the_questions_of_a_free_text_find(self):
        self.tree.write("MAIL.PUF", mail(FreeText.HEADER, "Namenstag am 24.6."))
        pid, master, slave = self.spawn(["/Q", "/ADD:MAIL.PUF"], "C.UTF-8")
        out = read_until(master, b"Server: FIDOBOX")
        self.assertFalse(terminal.wait_for_raw_keys(slave) & termios.ECHO,
                         "keys are read unechoed")
        # Server: two Backspace keys (DEL), then "1" and a cursor key.
        self.type_keys(master, [b"\x7f", b"\x7f", b"1", b"\x1b[A", b"\r"])
        out += read_until(master, b"Adresse: Hans Muster@2:240/5")
        # Address: an umlaut from the UTF-8 keyboard and a character code
        # page 437 does not have.
        self.type_keys(master, [b" ", "ü".encode("utf-8"), "€".encode("utf-8"), b"\r"])
        out += read_until(master, "Anlaß: Namenstag".encode("utf-8"))
        self.type_keys(master, [b"\r"])
        out += read_until(master, b"Datum: 24.06.")
        # Date: letters are ignored, digits and dots taken up to 10.
        self.type_keys(master, [b"x", b"1", b"9", b"9", b"9", b"9", b"\r"])
        out += read_until(master, b"Maillaufzeit: 2")
        # Lead days: three digits at most.
        self.type_keys(master, [b"1", b"2", b"3", b"\r"])
        code = wait_or_kill(pid, timeout=20)
        out += read_until(master, b"\x00", timeout=0.5)
        self.assertEqual(code, 0)
        self.assertEqual(
            out.replace(b"\r\n", b"\n").decode("utf-8"),
            "Analysiere 1. Mail: Namenstag gefunden.\n\n"
            "Termin in JUBILOT.DAT eintragen:\n\n"
            "Server: FIDOBOX\b \b\b \b1\n\n"
            "Adresse: Hans Muster@2:240/5 ü\n\n"
            "Anlaß: Namenstag\n\n"
            "Datum: 24.06.1999\n\n"
            "Maillaufzeit: 212\n\n")
        self.assertDat(block("FIDOB1", [("Hans Muster@2:240/5 ü", "Namenstag", "24.06.1999",
                                         "212")]))
        lflag = termios.tcgetattr(slave)[3]
        self.assertTrue(lflag & termios.ECHO and lflag & termios.ICANON, "terminal restored")

    def test_each_list_on_a_terminal(self):
        # Each case: subject, text, the keys after the J/N question (none
        # without one), the entries taken.
        cases = [
            ("K.A.L.I.", KALI_DOTTED, "(j/n)? ",
             # Enter, Escape and a function key are no answer.
             [b"\r", b"\x1b", b"\x1bOP", b"J"],
             "Nur neu aufgenommene Adressen einlesen (j/n)? J\n\n",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Paul Peter Probe@2:240/6", "24.12.")]),
            ("KALI - Dezember", KALI_DASH, None, [], "",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Paul Probe@2:240/6", "24.12.2025")]),
            ("FLIRTY", FLIRTY, None, [], "",
             [("Hans Muster@2:2426/1120.17", "12.03.1960"),
              ("Erika Beispiel@2:240/5", "01.07.1986")]),
        ]
        found = {"K.A.L.I.": "KONTAKT.GER Altersliste (K.A.L.I.) gefunden.",
                 "KALI - Dezember": "KONTAKT.GER Altersliste (Kali) gefunden.",
                 "FLIRTY": "FLIRT.GER Geburtstagsliste (Flirty) gefunden."}
        for subject, body, question, answer, asked, entries in cases:
            with self.subTest(subject=subject):
                self.tree.write_dat([])
                self.tree.write("MAIL.PUF", mail(["ABS: a@b", "ROT: BOXK", "BET: " + subject],
                                                 body))
                pid, master, slave = self.spawn(["/Q", "/ADD:MAIL.PUF"], "C")
                out = b""
                if question:
                    out += read_until(master, e2e.cp437(question))
                    self.type_keys(master, answer)
                out += read_until(master, b"Server: BOXK")
                # The server loses its K for an L; the lead days become 10.
                self.type_keys(master, [b"\x7f", b"L", b"\r"])
                out += read_until(master, b"Maillaufzeit: 2")
                self.type_keys(master, [b"\x7f", b"1", b"0", b"\r"])
                code = wait_or_kill(pid, timeout=20)
                out += read_until(master, b"\x00", timeout=0.5)
                self.assertEqual(code, 0)
                shown = "".join("%s %s\n" % entry for entry in entries)
                self.assertEqual(
                    out.replace(b"\r\n", b"\n").decode("cp437"),
                    "Analysiere 1. Mail: " + found[subject] + "\n\n" + asked
                    + "Server: BOXK\b \bL\n\nMaillaufzeit: 2\b \b10\n\n" + shown
                    + "\n%d Adressen in JUBILOT.DAT eingetragen.\n\n" % len(entries))
                self.assertDat(block("BOXL", [(a, "Geburtstag", d, "10") for a, d in entries]))
                lflag = termios.tcgetattr(slave)[3]
                self.assertTrue(lflag & termios.ECHO and lflag & termios.ICANON)


class DamagedBuffers(ImportCase):
    def test_each_damage_stops_with_its_message_and_earlier_entries_stay(self):
        good = mail(["ABS: a@b", "ROT: BOX1"], "geb. 1.2.1980")
        found = "Analysiere 1. Mail: Geburtstag gefunden.\n\na@b 01.02.1980\n\n"
        cases = [
            ("an empty buffer", b"", 0, ""),
            ("an empty line after the last mail", good + b"\r\n", 13,
             found + "Fehler /ADD: kein Puffer\n"),
            ("no recognised header line", good + b"From: x\r\n\r\nText", 13,
             found + "Fehler /ADD: kein Puffer\n"),
            ("a text longer than 65520 bytes", good + mail(["ABS: a@b", "ROT: B"], "x" * 65521), 6,
             found + "Analysiere 2. Mail: Fehler /ADD: Mail ist größer als 65520 Bytes\n"),
            ("a negative length", good + mail(["ABS: a@b", "ROT: B"], "xyz", length=-3), 13,
             found + "Analysiere 2. Mail: Fehler /ADD: Puffer fehlerhaft\n"),
            ("a text cut off", good + mail(["ABS: a@b", "ROT: B"], "xyz", length=4), 13,
             found + "Analysiere 2. Mail: Fehler /ADD: Puffer fehlerhaft\n"),
            ("no sender, no server", good + mail(["BET: x"], "geb. 1.1.1960"), 0,
             found + "Analysiere 2. Mail: Kein Server- oder Adresseintrag\n"),
        ]
        for name, buffer, code, shown in cases:
            with self.subTest(name):
                self.tree.write_dat(["# meine Daten"])
                self.assertOutput(self.run_import(buffer, "/B"), code, shown)
                expected = ["# meine Daten"]
                if buffer:
                    expected += block("BOX1", [("a@b", "Geburtstag", "01.02.1980", "2")])
                self.assertDat(expected)


class OutsideInput(ImportCase):
    """A received mail must not be able to choose records of the DAT file or
    make later runs stop."""

    def test_line_ends_and_hashes_from_a_header_are_not_written(self):
        evil_sender = "ABS: a@b\nS: BOESE\nA: jeder@beliebig\nD: GEBURTSTAG, 21.12., 0"
        buffer = (mail([evil_sender, "ROT: FIDOBOX"], "geb. 1.2.1980")
                  + mail(["ABS: a@b", "ROT: BOX#1", "BET: Kali - 1"], KALI_DASH)
                  + mail(["ABS: a@b", "ROT: FIDOBOX\nS: X", "BET: Flirty"], FLIRTY)
                  + mail(["ABS: gut@box", "ROT: FIDOBOX"], "Geburtstag 3.4.1990"))
        self.assertOutput(self.run_import(buffer, "/B"), 0,
                          "Analysiere 1. Mail: Geburtstag gefunden.\n\n"
                          "Unzulässige Zeichen, nicht eingetragen.\n"
                          "Analysiere 2. Mail: KONTAKT.GER Altersliste (Kali) gefunden.\n\n"
                          "Unzulässige Zeichen, nicht eingetragen.\n"
                          "Analysiere 3. Mail: FLIRT.GER Geburtstagsliste (Flirty) gefunden.\n\n"
                          "Unzulässige Zeichen, nicht eingetragen.\n"
                          "Analysiere 4. Mail: Geburtstag gefunden.\n\n"
                          "gut@box 03.04.1990\n\n")
        self.assertDat(block("FIDOBOX", [("gut@box", "Geburtstag", "03.04.1990", "2")]))
        self.assertLaterRunReadsTheDatFile("SAD")

    def test_a_sender_too_long_for_a_log_line_is_not_written(self):
        # With "Geburtstag" the address makes a log line of 256 bytes, with
        # "Namenstag" one of 255: the birthday would be mailed every day.
        sender = "Hans Muster " + "x" * 211 + "@2:240/5"
        buffer = mail(["ABS: " + sender, "ROT: FIDOBOX"], "Geburtstag 1.1.1960, Namenstag 2.2.")
        self.assertOutput(self.run_import(buffer, "/B"), 0,
                          "Analysiere 1. Mail: Geburtstag gefunden.\n\n"
                          + sender + " 01.01.1960\n\n"
                          "Adresse und Anlaß zu lang, nicht eingetragen.\n"
                          "Namenstag gefunden.\n\n"
                          + sender + " 02.02.\n\n")
        self.assertDat(block("FIDOBOX", [(sender, "Namenstag", "02.02.", "2")]))
        self.assertLaterRunReadsTheDatFile("SAD")

    def test_a_list_date_the_calendar_lacks_is_not_written(self):
        body = crlf([kali_dotted("Muster Hans", "36 99.99.1999 2:240/5 x"),
                     kali_dotted("Probe Paul", "36 29.02. 2:240/6 x"),
                     kali_dotted("Beispiel Erika", "40 1.7.86 2:240/7 x")])
        buffer = mail(["ABS: a@b", "ROT: FIDOBOX", "BET: K.A.L.I."], body)
        self.assertOutput(self.run_import(buffer, "/B"), 0,
                          "Analysiere 1. Mail: KONTAKT.GER Altersliste (K.A.L.I.) gefunden.\n\n"
                          "Datum ungültig, nicht eingetragen: Hans Muster@2:240/5 99.99.1999\n"
                          "Datum ungültig, nicht eingetragen: Paul Probe@2:240/6 29.02.\n"
                          "Erika Beispiel@2:240/7 01.07.1986\n"
                          "\n1 Adressen in JUBILOT.DAT eingetragen.\n\n")
        self.assertDat(block("FIDOBOX", [("Erika Beispiel@2:240/7", "Geburtstag", "01.07.1986",
                                          "2")]))
        self.assertLaterRunReadsTheDatFile("SAD")

    def test_what_the_user_types_must_make_a_record_the_reader_takes(self):
        buffer = mail(["ABS: otto@box", "ROT: ZBOX"], "geb. 1.2.1980")
        cases = [
            (b"#\n\n\n\n\n", "Unzulässige Zeichen, nicht eingetragen.\n"),
            (b"\n\n,\n\n\n", "Unzulässige Zeichen, nicht eingetragen.\n"),
            (b"\n" + b"\x08" * 8 + b"\n\n\n\n", "Angaben unvollständig, nicht eingetragen.\n"),
            (b"\n\n\n" + b"\x08" * 10 + b"31.02.\n\n",
             "Datum ungültig, nicht eingetragen: otto@box 31.02.\n"),
        ]
        for keys, message in cases:
            with self.subTest(keys=keys):
                self.tree.write_dat([])
                code, out = self.run_import(buffer, stdin=keys)
                self.assertEqual(code, 0)
                self.assertTrue(out.endswith(b"Maillaufzeit: 2\n\n" + e2e.cp437(message)), out)
                self.assertEqual(self.tree.read(DAT), b"")

    def assertLaterRunReadsTheDatFile(self, marks):
        self.tree.write_cfg(["GEBURTSTAG = Alles Gute", "-*-", "-*-"])
        code, out = self.tree.run()
        self.assertEqual(code, 0, out)
        self.assertTrue(out.startswith(e2e.cp437(BANNER + "Daten werden eingelesen ...\n"
                                                 + marks + "\n\n")), out)


class DatFile(ImportCase):
    def test_a_full_disk_leaves_the_old_dat_file_and_ends_with_101(self):
        self.tree.write_dat(["S:ALT", "A:otto@box", "D:GEBURTSTAG,1.1.1960,2"])
        old = self.tree.read(DAT)
        self.tree.write("MAIL.PUF", mail(["ABS: a@b", "ROT: BOXK", "BET: KALI - 1"], KALI_DASH))

        env = {"PATH": "/usr/bin:/bin", "JUBILOT_DIR": self.tree.prog, "LANG": "C", "LC_ALL": "C",
               "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1"}
        proc = subprocess.run([e2e.BINARY, "/Q", "/B", "/ADD:MAIL.PUF"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, cwd=self.tree.root,
                              preexec_fn=e2e.file_size_limit(len(old) + 40), timeout=120)
        self.assertEqual(proc.returncode, 101)
        self.assertEqual(proc.stdout.decode("cp437"),
                         "Analysiere 1. Mail: KONTAKT.GER Altersliste (Kali) gefunden.\n\n"
                         "Hans Muster@2:2426/1120.17 12.03.1960\n"
                         "Paul Probe@2:240/6 24.12.2025\n"
                         "Fehler: Schreibfehler bei " + self.tree.prog + "JUBILOT.DAT\n")
        self.assertEqual(self.tree.read(DAT), old)

    def test_a_dat_file_the_user_left_without_a_last_line_end_or_with_a_ctrl_z(self):
        buffer = mail(["ABS: a@b", "ROT: BOX1"], "geb. 1.2.1980")
        added = block("BOX1", [("a@b", "Geburtstag", "01.02.1980", "2")])
        cases = [
            (b"S:X\r\nA:y\r\nD:GEBURTSTAG,1.1.,2", False),
            (b"S:X\r\nA:y\r\nD:GEBURTSTAG,1.1.,2\r\n\x1a", True),
        ]
        for old, backup in cases:
            with self.subTest(old=old):
                self.tree.write(DAT, old)
                self.assertEqual(self.run_import(buffer, "/B")[0], 0)
                self.assertDat(["S:X", "A:y", "D:GEBURTSTAG,1.1.,2"] + added)
                self.assertEqual(self.tree.exists("prog/JUBILDAT.BAK"), backup)
                if backup:
                    self.assertEqual(self.tree.read("prog/JUBILDAT.BAK"), old)
                    os.remove(self.tree.prog + "JUBILDAT.BAK")


class NewInstallation(e2e.Case):
    def setUp(self):
        self.tree = e2e.Tree(fresh=True)
        self.addCleanup(self.tree.close)

    def test_the_first_run_creates_the_dat_file_from_the_import(self):
        self.tree.write_ini()
        self.tree.write_cfg([])
        self.tree.write_sig([])
        self.tree.write_boxes([])
        self.tree.write("MAIL.PUF", mail(FreeText.HEADER, LETTER))
        code, out = self.tree.run("/B", "/ADD:MAIL.PUF")
        self.assertOutputEnds((code, out), 0,
                              "Analysiere 1. Mail: Geburtstag gefunden.\n\n"
                              "Hans Muster@2:240/5 12.03.1960\n\n"
                              "Namenstag gefunden.\n\n"
                              "Hans Muster@2:240/5 24.06.\n\n")
        self.assertEqual(self.tree.read(DAT).decode("cp437"), crlf(
            block("FIDOBOX", [("Hans Muster@2:240/5", "Geburtstag", "12.03.1960", "2")])
            + block("FIDOBOX", [("Hans Muster@2:240/5", "Namenstag", "24.06.", "2")])))
        # The second run knows the version: it reads nothing else and adds.
        self.tree.write("MAIL.PUF", mail(["ABS: eva@box", "ROT: ZBOX"], "geboren am 5.6.1970"))
        self.assertOutput(self.tree.run("/B", "/ADD:MAIL.PUF"), 0,
                          BANNER + "Analysiere 1. Mail: Geburtstag gefunden.\n\n"
                          "eva@box 05.06.1970\n\n")
        self.assertTrue(self.tree.read(DAT).endswith(e2e.cp437(crlf(
            block("ZBOX", [("eva@box", "Geburtstag", "05.06.1970", "2")])))))
