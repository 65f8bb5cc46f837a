"""The main job: due dates become mails in CrossPoint's AUTOEXEC directory,
once per lead window, with the log, the calendar mail and the report mail.

Each mail file is compared byte for byte. The one value that changes from
run to run by design is the low byte of each message serial (random); the
comparison replaces the serials of the MID lines by a mark after checking
that they rise and lie in the 256 values that the time of the run allows."""
import calendar
import re

import e2e
from e2e import log_line

# Monday 21 December 2026, 10:00:00 on a clock that stands still.
RUN_TIME = calendar.timegm((2026, 12, 21, 10, 0, 0))
EDA = "EDA: 20261221100000W+0"

BOXES = [
    e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
            point_name="jpoint", domain=".zer.de"),
    e2e.Box("2:240/5", user="Jan Berger", file_name="FIDO", net_type=30,
            real_name="Jan Berger", point_name="7"),
    e2e.Box("UUCPBOX", user="eva", file_name="UUCPBOX", net_type=40, real_name="Eva Muster",
            point_name="evahost", domain=".example.com"),
    e2e.Box("ALTBOX", user="otto", file_name="ALTBOX", net_type=3),
]

CFG = [
    "GEBURTSTAG = Herzlichen Glückwunsch!",
    "-*-",
    "Hallo $VORNAME,",
    "",
    "zum $ALTER. Geburtstag alles Gute!",
    "-*-",
    "WEIHNACHTEN = Frohe Weihnachten",
    "-*-",
    "Frohe Weihnachten am $TERMIN!",
    "-*-",
]

SIG = ["Gruss, Jan"]


def zconnect(header, body):
    """A ZConnect mail: the header lines (LEN taken from the body) and the
    body, as the text of the file in code page 437 with CR LF."""
    length = sum(len(e2e.cp437(line)) + 2 for line in body)
    lines = []
    for line in header:
        if line == "LEN":
            line = "LEN: %d" % length
        lines.append(line)
    return e2e.text_file(lines + [""] + body)


def masked_serials(data):
    """The file with the serial of each MID line replaced by "SERIAL", and
    the serials in file order."""
    serials = []

    def take(match):
        serials.append(int(match.group(0), 16))
        return b"SERIAL"

    masked = re.sub(rb"(?<=MID: )[0-9A-F]{8}|(?<= )[0-9A-F]{8}(?=\r\n)", take, data)
    return masked, serials


class GenerationCase(e2e.Case):
    def setUp(self):
        super().setUp()
        self.serials = []

    def files(self, dat, ini=None, cfg=CFG, sig=SIG):
        sections = {"PREFERENCES": [("TERMINKALENDER", "Erika"),
                                    ("FIDO_ORIGIN", "Gruss aus Kiel")]}
        if ini:
            sections["PREFERENCES"] += ini
        self.tree.write_ini(sections)
        self.tree.write_dat(dat)
        self.tree.write_cfg(cfg)
        self.tree.write_sig(sig)
        self.tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="2:240/5")

    def assertMailFile(self, name, expected):
        """Compares AUTOEXEC/name with the expected bytes, MID serials masked."""
        got, serials = masked_serials(self.tree.read("xp/AUTOEXEC/" + name))
        want, _ = masked_serials(expected)
        self.assertEqual(got.decode("cp437"), want.decode("cp437"))
        self.assertEqual(got, want)
        for serial in serials:
            self.assertTrue(RUN_TIME & ~0xFF <= serial <= (RUN_TIME | 0xFF) + 64, hex(serial))
        self.serials += serials

    def assertLog(self, lines):
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file(lines))


class MailKinds(GenerationCase):
    DAT = [
        "S:ZBOX",
        "A:Anna Meier@ZBOX,Anni",
        "D:GEBURTSTAG,24.12.1980,3",
        "A:Bernd@ZBOX",
        "D:Geburtstag,22.12.1970,1",
        "D:GEBURTSTAG,25.12.1970,3",  # four days ahead, three lead days: not due
        "S:2:240/5",
        "A:Hans Muster@2:240/6",
        "D:GEBURTSTAG,21.12.1950,0",
        "A:GRUESSE",
        "D:WEIHNACHTEN,24.12.,5",
        "S:UUCPBOX",
        "A:eva@example.com,Eva",
        "D:GEBURTSTAG,23.12.1990,2",
        "S:ALTBOX",
        "A:Otto@altbox.de",
        "D:GEBURTSTAG,21.12.1960,0",
        "D:GEBURTSTAG,20.12.1960,5",  # yesterday: never due
        "S:",
        "A:paul@example.org",
        "D:GEBURTSTAG,22.12.2000,1",
    ]

    def test_every_kind_of_box(self):
        self.files(self.DAT)
        code, out = self.tree.run("/Q")
        self.assertEqual(code, 0, out)
        # The echo area goes through a FidoNet box but has no FidoNet
        # address: the mismatch is shown, the mail still goes out.
        self.assertEqual(out.decode("cp437"), "\n".join([
            "",
            "GRUESSE",
            "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!",
            "  Die Mail wurde trotzdem abgeschickt!",
            "", ""]))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"),
                         ["FIDO.ips", "JUB00006.msg", "JUB00007.msg", "UUCPBOX.ips", "ZBOX.ips"])

        zbox = ["ABS: jan@ZBOX.zer.de (Jan Berger)", "BET: Herzlichen Glückwunsch!", EDA,
                "MID: SERIAL@jan.ZBOX.zer.de", "ROT: ", "MAILER: XP  / Jubilot v2.30", "LEN",
                "X-XP-NTP: 2", "X-XP-ARC:"]
        self.assertMailFile("ZBOX.ips", zconnect(
            ["EMP: Anna Meier@ZBOX"] + zbox,
            ["Hallo Anna,", "", "zum 46. Geburtstag alles Gute!", "Gruss, Jan"]) + zconnect(
            ["EMP: Bernd@ZBOX"] + zbox,
            ["Hallo Bernd,", "", "zum 56. Geburtstag alles Gute!", "Gruss, Jan"]))

        self.assertMailFile("FIDO.ips", zconnect(
            ["EMP: Hans Muster@2:240/6", "ABS: Jan Berger@2:240/5.7",
             "BET: Herzlichen Glückwunsch!", EDA, "MID: 2:240/5.7 SERIAL", "ROT: ",
             "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN", "X-XP-NTP: 30", "X-XP-ARC:"],
            ["Hallo Hans,", "", "zum 76. Geburtstag alles Gute!", "Gruss, Jan"]) + zconnect(
            ["EMP: GRUESSE", "ABS: Jan Berger@2:240/5.7", "BET: Frohe Weihnachten", EDA,
             "MID: 2:240/5.7 SERIAL", "ROT: ", "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN",
             "X-XP-NTP: 30", "X-XP-FTO: Alle", "X-Charset: IBMPC 2"],
            ["Frohe Weihnachten am 24.12.2026!", "Gruss, Jan", "--- Jubilot v2.30",
             " * Origin: Gruss aus Kiel (2:240/5.7)"]))

        self.assertMailFile("UUCPBOX.ips", zconnect(
            ["EMP: eva@example.com", "ABS: eva@evahost.example.com (Eva Muster)",
             "BET: Herzlichen Glückwunsch!", EDA, "MID: SERIAL@evahost.example.com",
             "ROT: evahost.example.com!eva", "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN",
             "X-XP-NTP: 40", "X-XP-ARC:"],
            ["Hallo eva,", "", "zum 36. Geburtstag alles Gute!", "Gruss, Jan"]))

        # A box of another net type, and the default server without a name,
        # get plain messages, numbered by the mail count of the run.
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00006.msg"), e2e.text_file([
            "Empfaenger:  Otto@altbox.de", "Betreff:     Herzlichen Glückwunsch!",
            "Server:      ALTBOX", "",
            "Hallo Otto,", "", "zum 66. Geburtstag alles Gute!", "Gruss, Jan"]))
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00007.msg"), e2e.text_file([
            "Empfaenger:  paul@example.org", "Betreff:     Herzlichen Glückwunsch!", "",
            "Hallo paul,", "", "zum 26. Geburtstag alles Gute!", "Gruss, Jan"]))

        self.assertEqual(self.serials, sorted(set(self.serials)))
        self.assertLog([
            log_line("Anna Meier@ZBOX", "GEBURTSTAG"),
            log_line("Bernd@ZBOX", "Geburtstag"),
            log_line("Hans Muster@2:240/6", "GEBURTSTAG"),
            log_line("GRUESSE", "WEIHNACHTEN"),
            log_line("eva@example.com", "GEBURTSTAG"),
            log_line("Otto@altbox.de", "GEBURTSTAG"),
            log_line("paul@example.org", "GEBURTSTAG"),
        ])

    def test_the_count_line(self):
        self.files(self.DAT)
        cases = [
            ((), True),
            (("/Q",), False),
            (("/Q", "/V"), True),
            (("/Q", "/AL"), True),
            (("/Q", "/DL"), True),
        ]
        for args, shown in cases:
            with self.subTest(args=args):
                self.tree.write("prog/JUBILOT.LOG", b"")
                code, out = self.tree.run(*args)
                self.assertEqual(code, 0, out)
                self.assertEqual(b"7 Mail(s) erzeugt.\n" in out, shown, out)

    def test_a_second_run_the_same_day_sends_nothing(self):
        self.files(self.DAT)
        self.assertEqual(self.tree.run("/Q")[0], 0)
        before = {name: self.tree.read("xp/AUTOEXEC/" + name)
                  for name in self.tree.listdir("xp/AUTOEXEC")}
        log = self.tree.read("prog/JUBILOT.LOG")
        code, out = self.tree.run()
        self.assertEqual(code, 0)
        self.assertIn(b"0 Mail(s) erzeugt.\n", out)
        self.assertEqual({name: self.tree.read("xp/AUTOEXEC/" + name)
                          for name in self.tree.listdir("xp/AUTOEXEC")}, before)
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), log)


class LeadWindow(GenerationCase):
    def test_five_lead_days_on_five_days_give_one_mail(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,26.12.1960,5"])
        made = []
        for day in range(20, 27):
            date = "2026-12-%02d 08:00:00" % day
            code, out = self.tree.run("/Q", "/V", date=date)
            self.assertEqual(code, 0, out)
            made.append(re.search(rb"(\d+) Mail\(s\) erzeugt\.", out).group(1))
        # Not yet on the 20th, the mail on the 21st, then silence.
        self.assertEqual(made, [b"0", b"1", b"0", b"0", b"0", b"0", b"0"])
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["JUB00001.msg"])
        self.assertLog([log_line("Otto@altbox.de", "GEBURTSTAG")])

    def test_a_year_later_the_old_log_line_no_longer_counts(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,24.12.1960,3"])
        self.tree.write_lines("prog/JUBILOT.LOG",
                              [log_line("Otto@altbox.de", "geburtstag", "21.12.2025"),
                               log_line("otto@altbox.de", "GEBURTSTAG", "21.12.2026")])
        # The address differs in case in the second line: it is another one.
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["JUB00001.msg"])

    def test_an_entry_with_zero_lead_days_is_due_on_its_day_only(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,22.12.1960,0"])
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertEqual(self.tree.run("/Q", date="2026-12-22 10:00:00")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["JUB00001.msg"])


    def test_an_appointment_long_past_is_never_due(self):
        # 20.07.1847 lies 65,538 days before 22.12.2026: a difference that
        # wrapped at 16 bits made it due that day.
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,&TERMIN(20.07.1847),3"])
        for day in ("2026-12-21", "2026-12-22", "2026-12-23"):
            code, out = self.tree.run("/Q", "/V", date=day + " 08:00:00")
            self.assertEqual(code, 0, out)
            self.assertIn(b"\n0 Mail(s) erzeugt.\n", out)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))


class Calendar(GenerationCase):
    DAT = [
        "S:",
        "A:*Termine",
        "D:ZAHNARZT,&TERMIN(23.12.2026),2",
        "D:FRISEUR,&TERMIN(30.12.2026),2",
        "A:*Praxis Dr. Müller mit einem sehr langen Namen der nicht mehr in die Zeile passt",
        "D:KONTROLLE,&TERMIN(21.12.2026),0",
    ]

    FRAME = [
        "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17",
        "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org",
        "",
        "╔" + "═" * 76 + "╗",
        "║" + " " * 27 + "Jubilot-Terminkalender" + " " * 27 + "║",
        "╟" + "─" * 16 + "┬" + "─" * 5 + "┬" + "─" * 53 + "╢",
        "║     Datum      │Tage │ Name, Anlaß" + " " * 41 + "║",
        "╟" + "─" * 16 + "┼" + "─" * 5 + "┼" + "─" * 53 + "╢",
    ]

    def test_due_calendar_entries_make_one_calendar_mail(self):
        self.files(self.DAT)
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["TERMIN00.zer"])
        rows = [
            "║ Mi, 23.12.2026 │   2 │ Termine, ZAHNARZT" + " " * 35 + "║",
            "║ Mo, 21.12.2026 │   0 │ Praxis Dr. Müller mit einem sehr langen Namen der ni║",
            "╚" + "═" * 16 + "╧" + "═" * 5 + "╧" + "═" * 53 + "╝",
        ]
        self.assertMailFile("TERMIN00.zer", zconnect(
            ["EMP: Erika", "ABS: Jubilot@2:2426/1120.17",
             "BET: Jubilot Terminkalender am 21.12.2026 um 10:00:00h", EDA,
             "MID: 2:2426/1120.17 SERIAL", "ROT: ", "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN",
             "X-XP-NTP: 30", "X-XP-FTO: ", "X-Charset: IBMPC 2"],
            self.FRAME + rows))
        self.assertLog([
            log_line("*Termine", "ZAHNARZT"),
            log_line("*Praxis Dr. Müller mit einem sehr langen Namen der nicht mehr in die "
                     "Zeile passt", "KONTROLLE"),
        ])

        # The next day the logged rows stay silent: no calendar mail.
        self.assertEqual(self.tree.run("/Q", date="2026-12-22 10:00:00")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["TERMIN00.zer"])

    def test_no_due_entry_no_calendar_mail(self):
        self.files(["S:", "A:*Termine", "D:FRISEUR,&TERMIN(30.12.2026),2"])
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))

    def test_a_stop_before_the_calendar_mail_keeps_its_rows_for_the_next_run(self):
        # The occasion of the second mail is missing: the run stops with 12
        # after the calendar row was made, before the calendar mail.
        self.files(["S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(23.12.2026),2",
                    "S:ALTBOX", "A:Otto@altbox.de", "D:TAUFE,21.12.2000,0"])
        code, out = self.tree.run("/Q")
        # The reading of the DAT file warns of it before.
        self.assertEqual((code, out.decode("cp437")), (12, (
            "\n\nWarnung in Zeile 6:\nD:TAUFE,21.12.2000,0\n\nWarnung in %sJUBILOT.DAT: "
            "Anlass TAUFE nicht in CFG vorhanden.\n\n"
            "Fehler: Anlass TAUFE nicht in CFG vorhanden.\n" % self.tree.prog)))
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))
        self.tree.write_cfg(CFG + ["TAUFE = Tauftag", "-*-", "-*-"])
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["JUB00001.msg", "TERMIN00.zer"])
        self.assertLog([log_line("Otto@altbox.de", "TAUFE"), log_line("*Termine", "ZAHNARZT")])


class RemindMails(GenerationCase):
    def test_a_remind_occasion_mails_the_user(self):
        cfg = CFG + ["*ERINNERUNG = Erinnerung", "-*-", "$ADRESSE: $ANLASS am $TERMIN", "-*-"]
        self.files(["S:ZBOX", "A:Anna Meier@ZBOX", "D:*Erinnerung,23.12.,2"], cfg=cfg,
                   sig=["-*-", "-*-"])
        code, out = self.tree.run("/Q", "/V")
        self.assertEqual(code, 0)
        self.assertIn(b"0 Mail(s) erzeugt.\n", out)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["REMIND.zer"])
        self.assertMailFile("REMIND.zer", zconnect(
            ["EMP: Erika", "ABS: Jan Berger@2:2426/1120.17", "BET: Erinnerung", EDA,
             "MID: 2:2426/1120.17 SERIAL", "ROT: ", "MAILER: XP  / Jubilot v2.30", "X_C:", "LEN",
             "X-XP-NTP: 30", "X-XP-FTO: ", "X-Charset: IBMPC 2"],
            ["Anna Meier@ZBOX: *Erinnerung am 23.12.2026"]))
        self.assertLog([log_line("Anna Meier@ZBOX", "*Erinnerung")])


class Report(GenerationCase):
    def test_report_with_a_warning_the_mails_and_the_log_cut(self):
        dat = ["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
               "S:ZBOX", "A:Hans@2:240/6", "D:GEBURTSTAG,22.12.1950,1",
               "D:GEBURTSTAG,24.12.2030,1"]  # a date of birth ahead: a warning
        self.files(dat, ini=[("SW_LOG_HALTEZEIT", "30")])
        self.tree.write_lines("prog/JUBILOT.LOG", [
            "# Jubilot-Log",
            log_line("alt@altbox.de", "Geburtstag", "20.11.2026"),
            log_line("neu@altbox.de", "Geburtstag", "21.11.2026"),
        ])
        code, out = self.tree.run("/Q", "/R")
        self.assertEqual(code, 0, out)
        report = self.tree.read("xp/AUTOEXEC/REPORT00.zer")
        self.assertEqual(e2e.mail_body(report), [
            "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17",
            "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org",
            "",
            "",
            "Warnung in Zeile 7:",
            "D:GEBURTSTAG,24.12.2030,1",
            "",
            "Warnung in %sJUBILOT.DAT: Datum liegt in der Zukunft." % self.tree.prog,
            "",
            "Jubilot-Report",
            "",
            "Otto@altbox.de via ALTBOX, GEBURTSTAG, 21.12.2026",
            "Hans@2:240/6 via ZBOX, GEBURTSTAG, 21.12.2026",
            "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!",
            "",
            "",
            "2 Mail(s) erzeugt.",
            "",
            "Log-Cut: 1 Log-Einträge gelöscht.",
            "",
        ])
        self.assertEqual(e2e.mail_header(report)[:3], ["EMP: /»Jubilot", "ABS: Jubilot@2:2426/1120.17",
                                      "BET: Jubilot am 21.12.2026 um 10:00:00h"])
        # The cut keeps the comment, the line of 30 days ago and the new lines.
        self.assertLog([
            "# Jubilot-Log",
            log_line("neu@altbox.de", "GEBURTSTAG", "21.11.2026"),
            log_line("Otto@altbox.de", "GEBURTSTAG"),
            log_line("Hans@2:240/6", "GEBURTSTAG"),
        ])
        self.assertEqual(self.tree.read("prog/JUBILLOG.BAK"), e2e.text_file([
            "# Jubilot-Log",
            log_line("alt@altbox.de", "Geburtstag", "20.11.2026"),
            log_line("neu@altbox.de", "Geburtstag", "21.11.2026"),
            log_line("Otto@altbox.de", "GEBURTSTAG"),
            log_line("Hans@2:240/6", "GEBURTSTAG"),
        ]))

    def test_report_only_with_mail(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0"])
        self.tree.write_lines("prog/JUBILOT.LOG", [log_line("Otto@altbox.de", "GEBURTSTAG")])
        self.assertEqual(self.tree.run("/Q", "/RM")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertEqual(self.tree.run("/Q", "/R")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["REPORT00.zer"])


class LogCut(GenerationCase):
    def test_the_holding_time_keeps_and_drops_the_right_lines(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,01.06.1960,0"])
        self.tree.write_lines("prog/JUBILOT.LOG", [
            log_line("a@b", "X", "20.11.2026"),  # 31 days ago
            "",
            "  # eingerückt  ",
            log_line("b@b", "y", "21.11.2026"),  # 30 days ago
            log_line("c@b", "Z", "22.12.2026"),  # tomorrow
            log_line("d@b", "Z", "21.12.2025"),
        ])
        code, out = self.tree.run("/L:30")
        self.assertEqual(code, 0)
        self.assertTrue(out.endswith(b"0 Mail(s) erzeugt.\n\nLog-Cut: 2 Log-Eintr\x84ge gel\x94scht.\n"),
                        out)
        self.assertLog(["# eingerückt", log_line("b@b", "Y", "21.11.2026"),
                        log_line("c@b", "Z", "22.12.2026")])
        # Quiet: no console line.
        self.assertEqual(self.tree.run("/Q", "/L:30"), (0, b""))

    def test_a_log_cut_that_drops_every_line_leaves_a_log_that_reads(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,01.06.1960,0"])
        self.tree.write_lines("prog/JUBILOT.LOG", [log_line("a@b", "X", "01.01.2020")])
        self.assertEqual(self.tree.run("/Q", "/L:30"), (0, b""))
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), b"")
        self.assertEqual(self.tree.run("/Q", "/L:30"), (0, b""))


class Templates(GenerationCase):
    """A template with every variable, each "$$"-macro, an include and the
    four banner styles."""

    def test_every_variable_macro_include_and_banner(self):
        self.tree.write("GRUSS.TXT", e2e.text_file(["Aus der Datei: $VORNAME", ""]))
        cfg = [
            "JUBILAEUM = Zum Jubiläum",
            "-*-",
            "$ALTER|$JAHRE|$TAGE|$VNAME|$VORNAME|$PSEUDO",
            "$DATUM|$DATE|$UHRZEIT|$TERMIN|$EXPDATE",
            "$GEBOREN|$BEZUGSDATUM|$REFDATE",
            "$TAG2TERMIN|$TAG2BEZUG|$TAGTERMIN|$TAGBEZUG|$TAG2|$TAG",
            "$ANLASS|$ALIAS|$ADRESSE|$VERSION|$STERNZEICHEN|$ZODIAC",
            "$$TAG(%DATUM,2).$$MONAT(%TERMIN,2).$$JAHR(%HEUTE,4) $$WTAG(%TERMIN,2) "
            "$$WDAY(%DATUM,3) $$MONATN(%TERMIN,9) $$MONTHN(%DATUM,3)",
            "$INCLUDE GRUSS.TXT",
            "$BIGTEXT:A",
            "$BIGTEXT7:A",
            "$MONSTERTEXT:A",
            "$MONSTERTEXT7:A",
            "-*-",
        ]
        self.files(["S:ALTBOX", "A:Hans Meier @ example.org", "D:Jubilaeum,24.12.1996,3"],
                   cfg=cfg)
        code, out = self.tree.run("/Q")
        self.assertEqual((code, out), (0, b""))
        # The glyph of "A": 30 78 CC CC FC CC CC 00.
        monster = ["  ██", " ████", "██  ██", "██  ██", "██████", "██  ██", "██  ██", ""]
        self.assertEqual(self.tree.read("xp/AUTOEXEC/JUB00001.msg"), e2e.text_file([
            "Empfaenger:  Hans Meier @ example.org", "Betreff:     Zum Jubiläum",
            "Server:      ALTBOX", "",
            "30|30|10957|Hans|Hans|Hans",
            "21.12.2026|12/21/2026|10:00:00|24.12.2026|12/24/2026",
            "24.12.1996|24.12.1996|12/24/1996",
            "Do|Di|Donnerstag|Dienstag|Mo|Montag",
            "Jubilaeum|Hans|Hans Meier @ example.org|Jubilot v2.30|Steinbock|Capricorn",
            "24.12.2026 Do Tue Dezember Dec",
            "Aus der Datei: Hans",
            "",
            " ▄██▄",
            "██  ██",
            "██▀▀██",
            "▀▀  ▀▀",
            " .;;,",
            ":;  :;",
            ":;'';;",
            "`'  `'",
        ] + monster + [line.replace("█", "#") for line in monster] + ["Gruss, Jan"]))


class FullDisk(GenerationCase):
    """A disk that fills while a mail or the log is written: exit 101, the
    message, nothing counted as written, the old files whole."""

    def limited(self, limit_bytes, *args):
        """Runs the program with its files limited to `limit_bytes`."""
        return self.tree.run(*args, preexec=e2e.file_size_limit(limit_bytes))

    def test_a_mail_that_does_not_fit_is_neither_kept_nor_logged(self):
        self.files(["S:ZBOX", "A:Anna Meier@ZBOX", "D:GEBURTSTAG,24.12.1980,3"])
        old = b"EMP: jemand\r\n" + b"x" * 500 + b"\r\n"
        self.tree.write("xp/AUTOEXEC/ZBOX.ips", old)
        code, out = self.limited(600, "/Q", "/R")
        self.assertEqual(code, 101)
        self.assertEqual(out, ("Fehler: Schreibfehler bei %sAUTOEXEC/ZBOX.ips\n"
                               % self.tree.xp).encode())
        self.assertEqual(self.tree.read("xp/AUTOEXEC/ZBOX.ips"), old)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["ZBOX.ips"])
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))

    def test_a_warned_mail_that_does_not_fit_is_not_called_sent(self):
        # A mismatch is shown before the mail is written; that it went out
        # anyway is said only once it has.
        self.files(["S:ZBOX", "A:2:240/7", "D:GEBURTSTAG,24.12.1980,3"])
        code, out = self.limited(200, "/Q")
        self.assertEqual(code, 101)
        self.assertEqual(out.decode("cp437"), "\n".join([
            "",
            "2:240/7",
            "  Warnung: Adressierungsart von Adresse und Server passt nicht zusammen!",
            "Fehler: Schreibfehler bei %sAUTOEXEC/ZBOX.ips" % self.tree.xp, ""]))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])

    def test_a_log_cut_that_does_not_fit_leaves_the_old_log(self):
        self.files(["S:ALTBOX", "A:Otto@altbox.de", "D:GEBURTSTAG,01.06.1960,0"])
        lines = ["# Log"] + [log_line("a%d@b" % i, "X", "20.12.2026") for i in range(40)]
        self.tree.write_lines("prog/JUBILOT.LOG", lines)
        old = self.tree.read("prog/JUBILOT.LOG")
        code, out = self.limited(len(old) - 100, "/Q", "/L:30")
        self.assertEqual(code, 101)
        self.assertEqual(out, ("Fehler: Schreibfehler bei %sJUBILTMP.$$$\n"
                               % self.tree.prog).encode())
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), old)
        self.assertFalse(self.tree.exists("prog/JUBILTMP.$$$"))

    def test_a_disk_that_fills_up_keeps_only_whole_mails_and_logs_only_those(self):
        self.mount_tmpfs("xp/AUTOEXEC", "8k")
        dat = ["S:ZBOX"]
        for i in range(40):
            dat += ["A:Person %d@ZBOX" % i, "D:GEBURTSTAG,22.12.1970,1"]
        self.files(dat)
        code, out = self.tree.run("/Q")
        self.assertEqual(code, 101)
        self.assertEqual(out, ("Fehler: Schreibfehler bei %sAUTOEXEC/ZBOX.ips\n"
                               % self.tree.xp).encode())
        data = self.tree.read("xp/AUTOEXEC/ZBOX.ips")
        # The file holds whole mails only, each as long as its LEN says.
        mails = 0
        while data:
            header, rest = data.split(b"\r\n\r\n", 1)
            length = int(re.search(rb"\r\nLEN: (\d+)\r\n", header).group(1))
            self.assertEqual(rest[:length].count(b"\r\n"), 4)
            data = rest[length:]
            mails += 1
        self.assertGreater(mails, 0)
        self.assertLess(mails, 40)
        self.assertLog([log_line("Person %d@ZBOX" % i, "GEBURTSTAG") for i in range(mails)])



class ReportWithoutBoxes(GenerationCase):
    def test_an_import_run_that_read_no_boxes_still_sends_its_report(self):
        # An /ADD: run of a known version reads neither the DAT file nor the
        # boxes; its report goes out as through a FidoNet box without fields.
        self.files(["S:ZBOX", "A:Anna Meier@ZBOX", "D:GEBURTSTAG,21.12.1980,0"])
        self.tree.write("MAIL.PUF", b"")
        code, out = self.tree.run("/Q", "/B", "/R", "/ADD:MAIL.PUF")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["REPORT00.zer"])
        report = self.tree.read("xp/AUTOEXEC/REPORT00.zer")
        header = e2e.mail_header(report)
        self.assertEqual([line for line in header if not line.startswith(("MID: ", "LEN: "))], [
            "EMP: /»Jubilot", "ABS: Jubilot@2:2426/1120.17",
            "BET: Jubilot am 21.12.2026 um 10:00:00h", EDA, "ROT: ",
            "MAILER: XP  / Jubilot v2.30", "X_C:", "X-XP-NTP: 30", "X-XP-FTO: ",
            "X-Charset: IBMPC 2"])
        self.assertTrue(any(re.fullmatch(r"MID: 2:2426/1120\.17 [0-9A-F]{8}", line)
                            for line in header), header)
        # No mail for the due birthday: an import run makes none.
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))
