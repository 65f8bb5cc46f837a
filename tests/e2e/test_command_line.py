"""The command line: switches, their errors, the banner and the usage text."""
import e2e

BANNER = ("\n"
          "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17\n"
          "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org\n"
          "\n")

USAGE = [
    "",
    "Aufruf:    JUBILOT [/V] [/R|/RM] [/Q] [/ADD:puffer.ext] [/H]",
    "                   [/C] [/INI:inifile.ext] [/D:Tage] [/B] [/P]",
    "                   [/S] [/SL] [/SI] [/I] [/L:Tage] [/AL|/DL]",
    "",
    "Parameter: /V    Verbose Mode    Anzeige der Termine",
    "           /R    Report          Erzeugt einen Report",
    "           /RM   Report/Mail     Report nur dann, wenn Mails erzeugt wurden",
    "           /Q    Quiet           Keine Bildschirmausgabe",
    "           /ADD: Add             Termin aus Puffer hinzufügen",
    "           /H /? Help            Hilfe",
    "           /C    Compact         DAT-Datei reorganisieren",
    "           /INI: INI-File        INI-Datei inifile.ext benutzen",
    "           /D:   Days            Bei /V, /AL, /DL nur Termine innerhalb einer",
    "                                 gewissen Anzahl von Tagen anzeigen",
    "           /B    Batch Mode      Nicht auf Benutzereingaben warten",
    "           /P    Page Mode       Bei Seitenwechsel auf Tastendruck warten",
    "           /S    Sort            Daten beim Einlesen sortieren",
    "           /SL   Sort Last Name  Sortieren nach Nachname (funktioniert",
    "                                 nur bei FTN-Realname-Netzen)",
    "           /SI   Sort Invers     Invers sortieren",
    "           /I    Info            Informationen über Konfiguration anzeigen",
    '           /L:   Log cut         Logeinträge älter als "Tage" löschen',
    "                                 (0=unendlich)",
    "           /AL   Age List        Altersliste anzeigen (kompakter als /V)",
    "           /DL   Date List       Datumsliste anzeigen (kompakter als /V)",
    "           /FC0  FidoCheck       FTN-Adresscheck für alle DAT-Einträge:",
    "                                 0: nur Fehler anzeigen",
    "           /FC1  FidoCheck       1: Warnungen und Fehler anzeigen",
    "           /FC2  FidoCheck       2: alles anzeigen",
    "",
]

PROMPT = "--- Weiter --- Bitte die Any-Key-Taste drücken ... :-)"
BLANK_PROMPT = "\r" + " " * 54 + "\r"


def paged_usage(page_length=23):
    """The usage text as a terminal of page_length + 2 rows shows it."""
    out = ""
    counter = 0
    for line in USAGE:
        out += line + "\n"
        counter += 1
        if counter >= page_length:
            out += PROMPT + BLANK_PROMPT
            counter = 0
    return out


# The usage text as a pipe gets it: no pauses, whatever the page mode.
PIPED_USAGE = "".join(line + "\n" for line in USAGE)
# What --help lists after the usage text: the switches beyond it.
MORE_SWITCHES = "\n".join([
    "           /VCF:datei vCard      Geburts- und Hochzeitstage aus",
    "                                 vCard-Datei in DAT-Datei übernehmen",
    "           /ICS:datei iCalendar  Alle Termine als iCalendar-Datei datei",
    "                                 schreiben (und sonst nichts)",
    "", ""])


class Help(e2e.Case):
    def test_help_prints_banner_and_usage_without_pauses_into_a_pipe(self):
        # A terminal gets a pause after 23 lines (test_terminal.py).
        self.tree.minimal_files()
        expected = BANNER + PIPED_USAGE
        self.assertNotIn(PROMPT, expected)
        self.assertOutput(self.tree.run("/H"), 0, expected)
        self.assertOutput(self.tree.run("-?"), 0, expected)
        # Quiet does not hide the banner of a help call; page mode does not
        # make a pipe wait.
        self.assertOutput(self.tree.run("/Q", "/h", "/B"), 0, expected)
        self.assertOutput(self.tree.run("/H", "/P"), 0, expected)

    def test_help_still_needs_the_ini_file(self):
        out = BANNER + PIPED_USAGE + \
            "Fehler: INI-Datei %sJUBILOT.INI nicht gefunden.\n" % self.tree.prog + e2e.INI_HINT
        self.assertOutput(self.tree.run("/H"), 1, out)

    def test_help_stops_on_a_missing_crosspoint_path(self):
        self.tree.write_ini(xp_path=False)
        out = BANNER + PIPED_USAGE + "Fehler: XP-Pfad nicht konfiguriert.\n"
        self.assertOutput(self.tree.run("/H"), 2, out)

    def test_help_reads_no_cfg_or_dat_file(self):
        # Files that would stop any other run are not even read.
        self.tree.minimal_files()
        self.tree.write_cfg(["kaputt ohne Marker"])
        self.tree.write_dat(["UNSINN"])
        code, out = self.tree.run("/H")
        self.assertEqual(code, 0)
        self.assertTrue(out.endswith(e2e.cp437(USAGE[-2] + "\n\n")))

    def test_usage_into_a_pipe_takes_no_key(self):
        # The keys stay unread: no prompt waits for them.
        self.tree.minimal_files()
        code, out = self.tree.run("/H", stdin=b"xyz")
        self.assertEqual(code, 0)
        self.assertEqual(out.count(e2e.cp437(PROMPT)), 0)


class GnuForms(e2e.Case):
    def test_help_and_version_need_no_file(self):
        # An empty program directory: no INI file, no lock file made.
        help_text = BANNER + PIPED_USAGE + MORE_SWITCHES
        cases = [
            (["--help"], help_text),
            (["--version"], "Jubilot v2.30\n"),
            # The switches before it are checked; those after it are not.
            (["/V", "--help", "/xyz"], help_text),
            (["/Q", "--version", "--help"], "Jubilot v2.30\n"),
            (["--help", "--version"], help_text),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertOutput(self.tree.run(*args), 0, expected)
                self.assertEqual(self.tree.listdir("prog"), ["JUBILOT.HIS"])

    def test_only_the_exact_gnu_forms_count(self):
        cases = [
            (["/xyz", "--help"], "Fehler: ungültiger Schalter: /XYZ"),
            (["--HELP"], "Fehler: ungültiger Schalter: /-HELP"),
            (["--hel"], "Fehler: ungültiger Schalter: /-HEL"),
            (["--version=1"], "Fehler: ungültiger Schalter: /-VERSION=1"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertOutput(self.tree.run(*args), 14, message + "\n")


class BadArguments(e2e.Case):
    CASES = [
        # (arguments, exit code, message)
        (["V"], 14, "Fehler: ungültige Option: V"),
        (["/"], 14, "Fehler: ungültige Option: /"),
        (["-"], 14, "Fehler: ungültige Option: -"),
        (["xyz"], 14, "Fehler: ungültige Option: XYZ"),
        (["/xyz"], 14, "Fehler: ungültiger Schalter: /XYZ"),
        (["-x"], 14, "Fehler: ungültiger Schalter: /X"),
        (["/SX"], 14, "Fehler: ungültiger Schalter: /SX"),
        (["/VV"], 14, "Fehler: ungültiger Schalter: /VV"),
        (["/D"], 14, "Fehler: ungültiger Schalter: /D"),
        (["/INI"], 14, "Fehler: ungültiger Schalter: /INI"),
        (["/FC3"], 14, "Fehler: ungültiger Schalter: /FC3"),
        ([b"/\x84bc"], 14, "Fehler: ungültiger Schalter: /ÄBC"),
        (["/ADDX"], 15, "Fehler: /ADD: Parameterformat falsch"),
        (["/ADD"], 15, "Fehler: /ADD: Parameterformat falsch"),
        (["/D:"], 15, "Fehler: /D: Parameterformat falsch"),
        (["/L:"], 15, "Fehler: /L: Parameterformat falsch"),
        (["/ics:"], 15, "Fehler: /ICS: Parameterformat falsch"),
        (["/ICS"], 15, "Fehler: /ICS: Parameterformat falsch"),
        (["/ICSX"], 15, "Fehler: /ICS: Parameterformat falsch"),
        (["/vcf:"], 15, "Fehler: /VCF: Parameterformat falsch"),
        (["/VCFX"], 15, "Fehler: /VCF: Parameterformat falsch"),
        (["/V", "/q", "/bad"], 14, "Fehler: ungültiger Schalter: /BAD"),
        (["/bad", "/D:"], 14, "Fehler: ungültiger Schalter: /BAD"),
    ]

    def test_each_bad_argument_stops_before_the_banner(self):
        for args, code, message in self.CASES:
            with self.subTest(args=args):
                # No files at all: the arguments are checked before anything is read.
                self.assertOutput(self.tree.run(*args), code, message + "\n")


class AddParameter(e2e.Case):
    def test_empty_buffer_name_stops_after_the_ini_step(self):
        self.tree.minimal_files()
        self.assertOutput(self.tree.run("/Q", "/ADD:"), 13,
                          "Fehler /ADD: Pufferdatei nicht angegeben.\n")

    def test_missing_buffer_keeps_the_typed_case(self):
        self.tree.minimal_files()
        self.assertOutput(self.tree.run("/Q", "/add:Mail.Puf"), 13,
                          "Fehler /ADD: Pufferdatei Mail.Puf nicht gefunden.\n")

    def test_an_existing_buffer_is_taken_as_typed_relative_to_the_current_directory(self):
        self.tree.minimal_files()
        self.tree.write("Mail.Puf", b"")
        # The run goes on past the check (the buffer is found without regard
        # to case, relative to where the program was started).
        code, out = self.tree.run("/Q", "/ADD:mail.puf")
        self.assertNotIn(b"Pufferdatei", out)
        self.assertEqual(code, 0)

    def test_add_mode_does_not_need_the_dat_file(self):
        self.tree.write_ini()
        self.tree.write_cfg([])
        self.tree.write_sig([])
        self.assertOutput(self.tree.run("/Q", "/ADD:"), 13,
                          "Fehler /ADD: Pufferdatei nicht angegeben.\n")


class Output(e2e.Case):
    def test_a_console_that_cannot_be_written_ends_with_101(self):
        import subprocess
        self.tree.minimal_files()
        env = {"PATH": "/usr/bin:/bin", "JUBILOT_DIR": self.tree.prog, "LANG": "C",
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([e2e.BINARY, "/I"], stdout=full, stderr=subprocess.PIPE,
                                  env=env, timeout=60)
        self.assertEqual(proc.returncode, 101)

    def test_a_console_pipe_closed_by_its_reader_ends_with_101(self):
        # The write fails like any other; the program is not killed by SIGPIPE.
        import os
        import subprocess
        self.tree.minimal_files()
        env = {"PATH": "/usr/bin:/bin", "JUBILOT_DIR": self.tree.prog, "LANG": "C",
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            proc = subprocess.run([e2e.BINARY, "/H"], stdin=subprocess.DEVNULL, stdout=write_end,
                                  stderr=subprocess.PIPE, env=env, timeout=60)
        finally:
            os.close(write_end)
        self.assertEqual(proc.returncode, 101)

    def test_a_closed_console_ends_with_101_and_no_file_takes_its_place(self):
        # Started with standard output closed, the run would have its first
        # file (the lock) opened as number 1, and console text written into
        # it. Text to show ends the run with 101; a quiet run shows none.
        # The real clock: a preloaded clock library opens a file of its own
        # before the program starts, which would take the number itself.
        import os
        import subprocess
        # The long listing writes its text while the run still holds files.
        many = ["S:"] + ["A:person%03d@example.org\nD:GEBURTSTAG,01.06.1980,0" % n
                         for n in range(200)]
        cases = [(["/I"], 101), (["/V", "/B"], 101), (["/Q", "/B"], 0)]
        for args, code in cases:
            with self.subTest(args=args):
                self.new_tree()
                self.tree.minimal_files()
                self.tree.write_dat("\n".join(many).split("\n"))
                self.tree.write_cfg(["GEBURTSTAG = Alles Gute", "-*-", "Hallo", "-*-"])
                env = {"PATH": "/usr/bin:/bin", "JUBILOT_DIR": self.tree.prog, "LANG": "C",
                       "TZ": "UTC", "ASAN_OPTIONS": "verify_asan_link_order=0"}
                proc = subprocess.run([e2e.BINARY] + args, stdin=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, env=env, timeout=60,
                                      preexec_fn=lambda: os.close(1))
                self.assertEqual(proc.returncode, code, proc.stderr)
                self.assertEqual(self.tree.read("prog/JUBILOT.LCK"), b"")
