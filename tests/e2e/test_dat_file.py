"""The DAT file: every error with the line that caused it, the date macro
errors, the warnings, the progress output and the log holding time of /I.

Runs that read the whole file go on with the later phases, whose output is
not this file's business: those cases compare what the console shows up to
the end of the DAT reading. Cases that must show the reader's output alone
end their file with a faulty line, so the run stops right there."""
import e2e
from test_command_line import BANNER
from test_ini import summary

READING = "Daten werden eingelesen ...\n"
HEAD = ["S:BOX1", "A:Hans Meier@1:2/3,Hansi"]


def block(line_number, line, message):
    """The console text of a DAT error: two empty lines in front."""
    return "\n\nFehler in Zeile %d:\n%s\n\n%s\n" % (line_number, line, message)


def warning(line_number, line, message):
    return "\n\nWarnung in Zeile %d:\n%s\n\n%s\n\n" % (line_number, line, message)


# The occasions the cases name, so that a date warns only where a case asks
# for it.
CFG = [line for name in ("GEBURTSTAG", "GEB", "HOCHZEIT", "NAMENSTAG", "TERMIN", "X")
       for line in (name + " = Betreff", "-*-", "-*-")]


class DatCase(e2e.Case):
    def files(self, ini_sections=None):
        self.tree.minimal_files(ini_sections)
        self.tree.write_cfg(CFG)

    def path(self, name="JUBILOT.DAT"):
        return self.tree.prog + name

    def fault(self, tail):
        return "Fehler in " + self.path() + tail

    def warn(self, tail):
        return "Warnung in " + self.path() + tail

    def assertStartsWith(self, result, expected):
        _, out = result
        self.assertEqual(out.decode("cp437")[:len(expected)], expected)


class Errors(DatCase):
    def test_each_error_shows_line_number_line_and_message(self):
        syntax = self.fault(".")
        no_server = self.fault(": kein Servereintrag.")
        no_address = self.fault(": kein Adresseintrag.")
        no_date = self.fault(": kein Dateneintrag.")
        invalid = self.fault(": Datum ungültig.")
        no_macro = self.fault(": kein Makroeintrag.")
        # Each case: DAT lines, (line number, line shown, message), exit code.
        cases = [
            # A record where a server record is required.
            (["A:Hans"], (1, "A:Hans", no_server), 7),
            (["# Kopf", "", "D:GEBURTSTAG,1.1.,7"], (3, "D:GEBURTSTAG,1.1.,7", no_server), 7),
            (["Servus:BOX"], (1, "Servus:BOX", no_server), 7),
            (["nur Text"], (1, "nur Text", no_server), 7),
            # Under a server: only addresses, servers and macros.
            (["S:BOX", "D:GEBURTSTAG,1.1.,7"], (2, "D:GEBURTSTAG,1.1.,7", no_address), 8),
            (["S:BOX", "X:1"], (2, "X:1", no_address), 8),
            # Server records: nothing may follow the name.
            (["S:BOX # Kommentar"], (1, "S:BOX # Kommentar", syntax), 4),
            # Address records.
            (["S:BOX", "A:"], (2, "A:", no_address), 8),
            (["S:BOX", "a: , Hansi"], (2, "a: , Hansi", no_address), 8),
            # Under an address: only dates, addresses, servers and macros.
            (HEAD + ["Datei:x"], (3, "Datei:x", no_date), 9),
            # Date records, each test in its turn.
            (HEAD + ["D:"], (3, "D:", no_date), 9),
            (HEAD + ["D:,1.1.,7"], (3, "D:,1.1.,7", no_date), 9),
            (HEAD + ["D:HOCHZEIT"], (3, "D:HOCHZEIT", syntax), 4),
            (HEAD + ["D:HOCHZEIT,,7"], (3, "D:HOCHZEIT,,7", no_date), 9),
            (HEAD + ["D:HOCHZEIT,24.Dez.,7"], (3, "D:HOCHZEIT,24.Dez.,7", invalid), 10),
            (HEAD + ["D:HOCHZEIT,31.4.1980,7"], (3, "D:HOCHZEIT,31.4.1980,7", invalid), 10),
            (HEAD + ["D:HOCHZEIT,29.2.,7"], (3, "D:HOCHZEIT,29.2.,7", invalid), 10),
            (HEAD + ["D:HOCHZEIT,24,7"], (3, "D:HOCHZEIT,24,7", invalid), 10),
            (HEAD + ["D:HOCHZEIT,24.12.1980"], (3, "D:HOCHZEIT,24.12.1980", syntax), 4),
            (HEAD + ["D:HOCHZEIT,24.12.1980,"], (3, "D:HOCHZEIT,24.12.1980,", no_date), 9),
            (HEAD + ["D:HOCHZEIT,24.12.1980,7 # Kommentar"],
             (3, "D:HOCHZEIT,24.12.1980,7 # Kommentar", syntax), 4),
            (HEAD + ["D:HOCHZEIT,24.12.1980,7 Tage"],
             (3, "D:HOCHZEIT,24.12.1980,7 Tage", syntax), 4),
            (HEAD + ["D:HOCHZEIT,24.12.1980,sieben"],
             (3, "D:HOCHZEIT,24.12.1980,sieben", syntax), 4),
            # A record goes on over the next significant line; the error shows that line.
            (HEAD + ["D:HOCHZEIT,", "# dazwischen", "", "24.12.1980,", "S:BOX2"],
             (7, "S:BOX2", syntax), 4),
            # Macro records.
            (["M:X=1"], (1, "M:X=1", no_macro), 11),
            (["M:$=1"], (1, "M:$=1", no_macro), 11),
            (["M:$X"], (1, "M:$X", syntax), 4),
            (["M:$X="], (1, "M:$X=", no_macro), 11),
            (["M:$X=eins # Kommentar"], (1, "M:$X=eins # Kommentar", syntax), 4),
            # A macro can make a faulty line; the line is shown as written.
            (["M:$D=D:HOCHZEIT"] + HEAD + ["$D"], (4, "$D", syntax), 4),
            # Nor is a last line without ":" left out.
            (HEAD + ["D:HOCHZEIT,24.12.1980,7", "Ende"], (4, "Ende", no_date), 9),
        ]
        for lines, (number, line, message), code in cases:
            with self.subTest(lines=lines):
                self.files()
                self.tree.write_dat(lines)
                self.assertOutput(self.tree.run("/Q"), code, block(number, line, message))

    def test_date_macro_errors(self):
        def macro(tail):
            return self.fault(": Fehler im Datumsmakro: " + tail)

        invalid = self.fault(": Datum ungültig.")
        # Each case: the date field, message, exit code.
        cases = [
            ("&TERMIN(24.12.2026", macro('")" erwartet'), 4),
            ("&TAGE(7;1.1.2026", macro('")" erwartet'), 4),
            ("&TERMIN(24.XII.2026)", invalid, 10),
            ("&TAGE(7;1.1.2026 )", invalid, 10),
            ("&TERMIN(24.12.)", macro("Jahr erwartet"), 4),
            ("&TAGE(7;1.1.)", macro("Jahr erwartet"), 4),
            ("&TAGE(7/1.1.2026)", macro('";" erwartet'), 4),
            ("&TAGE(sieben;1.1.2026)", macro("Zahl erwartet"), 4),
            ("&2SOX", macro("Zahl erwartet"), 4),
            ("&OSTERN+5-2", macro("+: Zahl erwartet"), 4),
            ("&OSTERN-zwei", macro("-: Zahl erwartet"), 4),
            ("&OSTERN+366", macro("DIFF > 365."), 4),
            ("&OSTERN-366", macro("DIFF > 365."), 4),
            ("&1XY5", macro("Parameterformat falsch"), 4),
            ("&SO5", macro("Parameterformat falsch"), 4),
            # March 2026 has five Sundays, all past on 21 December; March 2027 has four.
            ("&5SO3", macro("Wochentag im Monat zu groß"), 4),
            # Decided here: a repeating series of 0 days and a negative count
            # are no numbers of days; a month must be 1..12.
            ("&TAGE(*0;1.1.2026)", macro("Zahl erwartet"), 4),
            ("&TAGE(-7;1.1.2026)", macro("Zahl erwartet"), 4),
            ("&TAGE(65536;1.1.2026)", macro("Zahl erwartet"), 4),
            ("&2SO13", macro("Parameterformat falsch"), 4),
            ("&2SO0", macro("Parameterformat falsch"), 4),
            # 29 February of a year that has none.
            ("&TERMIN(29.02.2027)", invalid, 10),
        ]
        for field, message, code, *date in cases:
            with self.subTest(field=field):
                line = "D:TERMIN,%s,3" % field
                self.files()
                self.tree.write_dat(HEAD + [line])
                self.assertOutput(self.tree.run("/Q", date=(date or [e2e.DEFAULT_DATE])[0]), code,
                                  block(3, line, message))

    def test_macros_are_upper_cased(self):
        line = "D:TERMIN,&ostern+x,3"
        self.files()
        self.tree.write_dat(HEAD + [line])
        self.assertOutput(self.tree.run("/Q"), 4,
                          block(3, line, self.fault(": Fehler im Datumsmakro: +: Zahl erwartet")))

    def test_error_after_banner_and_progress(self):
        self.files()
        self.tree.write_dat(["M:$G=GEBURTSTAG"] + HEAD + ["D:$G,1.1.,7", "D:$G"])
        # The first of the two line ends closes the progress line.
        self.assertOutput(self.tree.run(), 4,
                          BANNER + READING + "MSADD" + block(5, "D:$G", self.fault(".")))

    def test_message_names_the_dat_file_of_the_ini(self):
        self.files({"FILES": [("DAT", "ADRESSEN.DAT")]})
        self.tree.write_dat(["A:x"], name="adressen.dat")
        self.assertOutput(self.tree.run("/Q"), 7,
                          block(1, "A:x", "Fehler in %sADRESSEN.DAT: kein Servereintrag."
                                % self.tree.prog))

    def test_raw_file_contents(self):
        no_date = self.fault(": kein Dateneintrag.")
        # Each case: file bytes, (line number, line shown, message), exit code.
        cases = [
            # LF alone ends lines too; blanks and tabs around a line are not shown.
            (b"S:B\nA:a\n \tX:1 \t\n", (3, "X:1", no_date), 9),
            # Ctrl-Z ends the file: what follows is not read.
            (b"S:B\r\nA:a\r\nD:X,1.1.,\r\n\x1a7\r\n", (3, "D:X,1.1.,", no_date), 9),
            # A line of 300 characters is read as its first 255.
            (b"S:B\r\nA:a\r\nX:" + b"y" * 298 + b"\r\n", (3, "X:" + "y" * 253, no_date), 9),
            # Here the cut takes the "#" with it, and the lead days are too many.
            (b"S:B\r\nA:a\r\nD:X,1.1.," + b"1" * 300 + b"#\r\nX:\r\n",
             (3, "D:X,1.1.," + "1" * 246, self.fault(": Vorlauftage ungültig.")), 9),
        ]
        for data, expected, code in cases:
            with self.subTest(data=data[:30]):
                self.files()
                self.tree.write("prog/JUBILOT.DAT", data)
                self.assertOutput(self.tree.run("/Q"), code, block(*expected))


class Warnings(DatCase):
    def test_dates_in_the_past_and_in_the_future(self):
        past = self.warn(": Datum liegt in der Vergangenheit.")
        future = self.warn(": Datum liegt in der Zukunft.")
        lines = HEAD + [
            "D:TERMIN,&TERMIN(20.12.2026),1",
            "D:TERMIN,&TERMIN(21.12.2026),1",
            "D:TERMIN,&TAGE(100;1.1.2026),1",
            "D:TERMIN,&TAGE(*14;2.1.2026),1",
            "D:TERMIN,&OSTERN-2,1",
            "D:GEBURTSTAG,21.12.2026,1",
            "D:GEBURTSTAG,22.12.2026,1",
            "D:GEBURTSTAG,24.12.,1",
            "X:Ende",
        ]
        self.files()
        self.tree.write_dat(lines)
        self.assertOutput(
            self.tree.run("/Q"), 9,
            warning(3, lines[2], past) + warning(5, lines[4], past)
            + warning(9, lines[8], future) + block(11, "X:Ende", self.fault(": kein Dateneintrag.")))

    def test_the_reference_day_is_the_system_date(self):
        lines = HEAD + ["D:TERMIN,&TERMIN(1.1.2027),1", "D:GEBURTSTAG,1.1.2027,1", "X:Ende"]
        self.files()
        self.tree.write_dat(lines)
        ending = block(5, "X:Ende", self.fault(": kein Dateneintrag."))
        self.assertOutput(self.tree.run("/Q", date="2026-12-31 12:00:00"), 9,
                          warning(4, lines[3], self.warn(": Datum liegt in der Zukunft."))
                          + ending)
        self.assertOutput(self.tree.run("/Q", date="2027-01-02 12:00:00"), 9,
                          warning(3, lines[2], self.warn(": Datum liegt in der Vergangenheit."))
                          + ending)

    def test_warning_between_progress_characters(self):
        self.files()
        self.tree.write_dat(HEAD + ["D:GEBURTSTAG,1.1.2030,1", "D:GEBURTSTAG,1.1.,1", "X:"])
        self.assertOutput(
            self.tree.run(), 9,
            BANNER + READING + "SAD"
            + warning(3, "D:GEBURTSTAG,1.1.2030,1", self.warn(": Datum liegt in der Zukunft."))
            + "D" + block(5, "X:", self.fault(": kein Dateneintrag.")))


class OccasionWarnings(DatCase):
    def test_every_run_warns_of_a_date_whose_occasion_the_cfg_file_lacks(self):
        # TAUFE is due on 15 January: on that day the run stops with 12, and
        # each run before says so; calendar entries need no occasion.
        lines = HEAD + ["D:GEBURTSTAG,1.6.1980,0", "D:TAUFE,15.01.2000,0",
                        "S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(12.03.2027),2"]
        self.files()
        self.tree.write_dat(lines)
        missing = warning(4, lines[3], self.warn(": Anlass TAUFE nicht in CFG vorhanden."))
        for date in (e2e.DEFAULT_DATE, "2027-01-14 10:00:00"):
            with self.subTest(date=date):
                self.assertOutput(self.tree.run("/Q", date=date), 0, missing)
        self.assertOutput(self.tree.run("/Q", date="2027-01-15 10:00:00"), 12,
                          missing + "Fehler: Anlass TAUFE nicht in CFG vorhanden.\n")

    def test_the_warning_goes_into_the_report_mail(self):
        self.files()
        self.tree.write_dat(HEAD + ["D:Taufe,15.01.2000,0"])
        # With /RM a report is made only for a mail or a warning: here the warning.
        self.assertEqual(self.tree.run("/Q", "/RM")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["REPORT00.zer"])
        self.assertEqual(e2e.mail_body(self.tree.read("xp/AUTOEXEC/REPORT00.zer"))[3:9], [
            "", "Warnung in Zeile 3:", "D:Taufe,15.01.2000,0", "",
            self.warn(": Anlass Taufe nicht in CFG vorhanden."), ""])


class LogLines(DatCase):
    def test_an_entry_whose_log_line_the_log_cannot_hold(self):
        # The log line is the address, ", ", the occasion, ", ", the date of
        # 10 characters, and a "!" for a held-back mail: 255 bytes at most.
        too_long = self.fault(": Adresse und Anlass zu lang für das Log.")
        name = "Hans Muster " + "x" * 200 + "@ZBOX"
        cases = [
            # The 243-byte address line of the report: any date is too long.
            (["S:ZBOX", "A:" + name + "x" * 24, "D:GEB,21.12.1980,0"], 3),
            # An address of 255 bytes made by a text macro.
            (["M:$N=" + "n" * 200, "S:ZBOX", "A:$N" + "y" * 55, "D:GEB,1.1.,0"], 4),
            # A calendar entry, its "*" counted.
            (["S:", "A:*" + name + "x" * 13, "D:GEBURTSTAG,1.1.,0"], 3),
        ]
        for lines, number in cases:
            with self.subTest(lines=lines[-2]):
                self.files()
                self.tree.write_dat(lines)
                self.assertOutput(self.tree.run("/Q"), 9, block(number, lines[-1], too_long))
        # 240 bytes of address and occasion are read.
        self.files()
        self.tree.write_dat(["S:ZBOX", "A:" + name, "D:" + "X" * (240 - len(name)) + ",1.1.,0"])
        self.assertEqual(self.tree.run("/Q")[0], 0)


class Encoding(DatCase):
    def test_a_file_in_utf8_is_warned_of_and_read_as_it_stands(self):
        self.files()
        self.tree.write("prog/JUBILOT.DAT", "\r\n".join([
            "S:ZBOX", "A:Jürgen Müller@ZBOX", "D:GEBURTSTAG,1.6.1980,0", ""]).encode("utf-8"))
        utf8 = "\n\nWarnung in %s: Datei scheint UTF-8 statt Codepage 437 zu sein.\n\n" % self.path()
        self.assertStartsWith(self.tree.run(), BANNER + READING + "SAD" + utf8 + "\n\n")
        self.assertOutput(self.tree.run("/Q"), 0, utf8)
        # The address is taken byte for byte, as code page 437.
        self.assertOutputEnds(self.tree.run("/Q", "/AL"), 0, "\n".join([
            "J├╝rgen M├╝ller@ZBOX         : GEBURTSTAG   >Di 01.06.2027<    47J in   162 T.",
            "", "1 Termine.", "", ""]))

    def test_code_page_437_and_ascii_read_without_a_word(self):
        for data in ("S:ZBOX\r\nA:Jürgen Müller@ZBOX\r\n".encode("cp437"),
                     b"S:ZBOX\r\nA:Juergen Mueller@ZBOX\r\n",
                     # One byte that is no UTF-8 is enough.
                     "S:ZBOX\r\nA:Jürgen@ZBOX\r\n".encode("utf-8") + b"A:M\x81ller\r\n"):
            with self.subTest(data=data):
                self.files()
                self.tree.write("prog/JUBILOT.DAT", data)
                self.assertOutput(self.tree.run("/Q"), 0, "")


class Reading(DatCase):
    FILE = [
        "# Meine Termine",
        "M:$G = GEBURTSTAG",
        "S:BOX1",
        "A:Hans Meier@1:2/3,Hansi",
        "D:$G,3.5.1960,7",
        "D:HOCHZEIT,",
        "24.12.1980,14",
        "M:$N=NAMENSTAG",
        "ADRESSE:Erika Muster@1:2/4",
        "DATUM:$N,&2SO5,30",
        "server:",
        "a:*Kalender",
        "d:TERMIN,&TAGE(*14;2.1.2026),3",
    ]

    def test_progress_output(self):
        self.files()
        self.tree.write_dat(self.FILE)
        self.assertStartsWith(self.tree.run(), BANNER + READING + "MSADDMADSAD\n\n")

    def test_quiet_shows_no_progress(self):
        self.files()
        self.tree.write_dat(self.FILE + ["Ende"])
        self.assertOutput(self.tree.run("/Q"), 9,
                          block(14, "Ende", self.fault(": kein Dateneintrag.")))

    def test_a_last_line_that_ends_in_a_bare_cr(self):
        # Some editors end the file with a CR alone: it ends the line as a
        # CR LF does, so the lead days are read as 0 and not as "0" + CR.
        self.files()
        self.tree.write("prog/JUBILOT.DAT", b"S:BOX1\r\nA:Hans@BOX1\r\nD:GEB,24.12.1980,0\r")
        self.assertOutputEnds(self.tree.run("/Q", "/DL"), 0, "\n".join([
            "Hans@BOX1                    : GEB          >Do 24.12.2026<    46J in     3 T.",
            "", "1 Termine.", "", ""]))

    def test_empty_file(self):
        self.files()
        self.assertStartsWith(self.tree.run(), BANNER + READING + "\n\n")

    def test_log_holding_time_after_reading(self):
        # Each case: INI holding time, switches, the time shown after reading.
        cases = [
            (None, [], 0),                 # 0 keeps the log for ever and stays
            ("10", [], 30),                # the longest lead time, 30 days
            ("45", [], 45),                # already longer
            ("10", ["/L:0"], 0),
            ("10", ["/L:20"], 30),
        ]
        for keep, args, shown in cases:
            with self.subTest(keep=keep, args=args):
                prefs = [("SW_LOG_HALTEZEIT", keep)] if keep else []
                self.files({"PREFERENCES": prefs})
                self.tree.write_dat(self.FILE)
                configured = [a for a in args if a.startswith("/L:")]
                days = configured[-1][3:] if configured else keep
                log = ("LOG-Haltezeit: %s Tage" % days if days and days != "0"
                       else "LOG-Haltezeit: unendlich")
                self.assertStartsWith(
                    self.tree.run("/I", "/Q", *args),
                    summary(self.tree, log=log)
                    + "LOG-Haltezeit nach Einlesen der Daten: %d Tage.\n\n" % shown)

    def test_lead_days_the_entry_cannot_hold(self):
        # Each was kept wrapped to 16 bits before: -1 was mailed 65535 days
        # ahead and showed as the log holding time, 65537 was 1. Signs and
        # digits read as before; "+" never was a number.
        invalid = self.fault(": Vorlauftage ungültig.")
        cases = [
            ("-1", 9, invalid), ("65536", 9, invalid), ("65537", 9, invalid),
            ("99999999999", 9, invalid), ("+3", 4, self.fault(".")),
        ]
        for lead, code, message in cases:
            with self.subTest(lead=lead):
                self.files({"PREFERENCES": [("SW_LOG_HALTEZEIT", "5")]})
                line = "D:GEBURTSTAG,1.1.," + lead
                self.tree.write_dat(HEAD + [line])
                self.assertOutput(self.tree.run("/I"), code,
                                  BANNER + summary(self.tree, log="LOG-Haltezeit: 5 Tage")
                                  + READING + "SAD" + block(3, line, message))

    def test_the_largest_lead_days_raise_the_log_holding_time(self):
        for lead, shown in (("65535", 65535), ("-0", 5), ("007", 7)):
            with self.subTest(lead=lead):
                self.files({"PREFERENCES": [("SW_LOG_HALTEZEIT", "5")]})
                self.tree.write_dat(HEAD + ["D:GEBURTSTAG,1.1.," + lead])
                self.assertStartsWith(
                    self.tree.run("/I"),
                    BANNER + summary(self.tree, log="LOG-Haltezeit: 5 Tage") + READING + "SAD\n\n"
                    + "LOG-Haltezeit nach Einlesen der Daten: %d Tage.\n\n" % shown)

    def test_import_without_dat_file_reads_it_as_empty(self):
        # The import creates the DAT file, so an /ADD: run does not need one:
        # when the reader runs all the same, a missing file is an empty one,
        # and the run goes on instead of stopping with a read error. Only the
        # first run of a version reads the DAT file in an /ADD: run.
        self.new_tree(fresh=True)
        self.files()
        self.tree.write("prog/MAIL.PUF", b"")
        import os
        os.remove(self.tree.prog + "JUBILOT.DAT")
        code, out = self.tree.run("/B", "/ADD:" + self.tree.prog + "MAIL.PUF")
        self.assertNotIn(b"Lesefehler", out)
        self.assertOutputStarts((code, out), 0, BANNER + READING + "\n\n")

    def test_sorted_reading_accepts_the_same_file(self):
        for args in (["/S"], ["/S", "/SI"], ["/SL"]):
            with self.subTest(args=args):
                self.files()
                self.tree.write_dat(self.FILE)
                self.assertStartsWith(self.tree.run(*args), BANNER + READING + "MSADDMADSAD\n\n")


class NextDates(DatCase):
    def test_plain_dates_in_the_date_list(self):
        # The list shows each entry's next date, the years since its first
        # date where that has a year, and the days until the next date.
        self.files()
        self.tree.write_boxes([e2e.Box("ZBOX", user="eva", net_type=2)])
        # The birthday of today is due: its occasion must be there.
        self.tree.write_cfg(["GEB = Alles Gute", "-*-", "-*-"])
        self.tree.write_dat(["S:ZBOX", "A:Eva@ZBOX",
                             "D:HOCHZEIT,24.12.1980,0",
                             "D:GEB,24.12.,0",
                             "D:GEB,20.12.1990,0",
                             "D:GEB,21.12.2000,0",
                             "D:GEB,01-01-90,0",
                             "D:NT,3/5,0"])
        listing = "".join(line + "\n" for line in [
            "Eva@ZBOX                     : GEB          >Mo 21.12.2026<    26J in     0 T.",
            "Eva@ZBOX                     : GEB          >Do 24.12.2026<        in     3 T.",
            "Eva@ZBOX                     : HOCHZEIT     >Do 24.12.2026<    46J in     3 T.",
            "Eva@ZBOX                     : GEB          >Fr 01.01.2027<    37J in    11 T.",
            "Eva@ZBOX                     : NT           >Mo 03.05.2027<        in   133 T.",
            "Eva@ZBOX                     : GEB          >Mo 20.12.2027<    37J in   364 T.",
            "",
            "6 Termine.",
            "",
        ])
        self.assertOutputEnds(self.tree.run("/Q", "/DL"), 0, listing)


class Memory(DatCase):
    """The memory messages, with the address space of the run limited so that
    the records of a large file do not fit. Where exactly memory runs out
    depends on the machine, so the run is tried under several limits."""

    LIMITS_MB = list(range(12, 30, 2)) + list(range(30, 200, 10))

    def run_limited(self, limit_mb):
        import resource
        import subprocess

        def limit():
            size = limit_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

        proc = subprocess.run([e2e.BINARY, "/Q"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env={"PATH": "/usr/bin:/bin", "JUBILOT_DIR": self.tree.prog,
                                   "LANG": "C", "LC_ALL": "C"},
                              cwd=self.tree.root, preexec_fn=limit, timeout=120)
        return proc.returncode, proc.stdout.decode("cp437"), proc.stderr

    def check_message(self, lines, message):
        import re
        self.files()
        self.tree.write_dat(lines)
        pattern = re.compile(r"\n\nFehler in Zeile \d+:\n(.*)\n\n%s\n\Z" % re.escape(message))
        known = set(lines)
        seen = []
        for limit_mb in self.LIMITS_MB:
            code, out, err = self.run_limited(limit_mb)
            if b"Sanitizer" in err:
                self.skipTest("a sanitizer build does not run with a limited address space")
            # Whatever the limit, the run ends in order: no signal, no crash.
            self.assertGreaterEqual(code, 0, out)
            match = pattern.search(out)
            if match:
                self.assertEqual(code, 6)
                self.assertIn(match.group(1), known)
                return
            seen.append((limit_mb, code, out[-80:]))
        self.fail("no limit gave %r: %r" % (message, seen))

    def test_servers(self):
        self.check_message(["S:BOX%d" % i for i in range(300000)], "DAT/SERV: Zu wenig Speicher.")

    def test_addresses(self):
        self.check_message(["S:BOX"] + ["A:Name %d@2:240/%d,Alias" % (i, i)
                                        for i in range(300000)],
                           "DAT/ADR: Zu wenig Speicher.")

    def test_dates(self):
        self.check_message(HEAD + ["D:GEBURTSTAG,%d.%d.19%02d,7" % (1 + i % 28, 1 + i % 12, i % 100)
                                   for i in range(300000)],
                           "DAT/DAT: Zu wenig Speicher.")
