"""The CFG file: its syntax errors with the line that caused them, and files
that read without error."""
import e2e
from test_command_line import BANNER


def block(line_number, line, message):
    """The console text of a CFG error: no empty lines in front."""
    return "Fehler in Zeile %d:\n%s\n\n%s\n" % (line_number, line, message)


class Errors(e2e.Case):
    def syntax(self):
        return "Fehler in %sJUBILOT.CFG." % self.tree.prog

    def marker(self):
        return "Fehler in %sJUBILOT.CFG: -*- fehlt." % self.tree.prog

    def test_each_error_shows_line_number_line_and_message(self):
        syntax, marker = self.syntax(), self.marker()
        # Each case: CFG lines, (line number, line shown, message), exit code.
        cases = [
            # A header line without "=".
            (["Geburtstag: Alles Gute", "-*-", "-*-"], (1, "Geburtstag: Alles Gute", syntax), 4),
            (["# Anlässe", "", "   Nur Text   "], (3, "Nur Text", syntax), 4),
            (["-*-", "Text", "-*-"], (1, "-*-", syntax), 4),
            # A "#" in the description.
            (["Hochzeit = Alles Gute # Kommentar", "-*-", "-*-"],
             (1, "Hochzeit = Alles Gute # Kommentar", syntax), 4),
            # A header ending in "=" takes the next significant line as its description.
            (["Termin =", "", "Erinnerung #1", "-*-", "-*-"], (3, "Erinnerung #1", syntax), 4),
            # No opening marker.
            (["Hochzeit = Alles Gute"], (1, "Hochzeit = Alles Gute", marker), 5),
            (["Hochzeit = Alles Gute", "", "Hallo", "-*-", "-*-"], (3, "Hallo", marker), 5),
            (["Hochzeit = Alles Gute", "  -*-", "Hallo", "-*-"], (2, "  -*-", marker), 5),
            (["Hochzeit = Alles Gute", "#", "  # eingerückt", "-*-"],
             (3, "  # eingerückt", marker), 5),
            (["Termin =", "-*-", "Text", "-*-"], (3, "Text", marker), 5),
            # The file ends inside a template.
            (["Hochzeit = Alles Gute", "-*-"], (2, "-*-", marker), 5),
            (["Hochzeit = Alles Gute", "-*-", "Hallo $VORNAME,", "", "Gruß"],
             (5, "Gruß", marker), 5),
            (["Hochzeit = Alles Gute", "-*-", "Hallo", "# Ende"], (4, "# Ende", marker), 5),
            (["Hochzeit = Alles Gute", "-*-", "Hallo", " -*-"], (4, " -*-", marker), 5),
            # The line number counts every line: templates, comments and blank lines.
            (["# Kopf", "Eins = 1", "", "-*-", "Text", "", "# weg", "-*-", "", "Zwei = 2 # x"],
             (10, "Zwei = 2 # x", syntax), 4),
            (["Eins = 1", "-*-", "-*-", "Zwei = 2", "-*-", "a", "b", "c"], (8, "c", marker), 5),
        ]
        for lines, (number, line, message), code in cases:
            with self.subTest(lines=lines):
                self.tree.minimal_files()
                self.tree.write_cfg(lines)
                self.assertOutput(self.tree.run("/Q"), code, block(number, line, message))

    def test_error_block_follows_the_banner_directly(self):
        self.tree.minimal_files()
        self.tree.write_cfg(["kaputt"])
        self.assertOutput(self.tree.run(), 4, BANNER + block(1, "kaputt", self.syntax()))

    def test_raw_file_contents(self):
        syntax, marker = self.syntax(), self.marker()
        long_line = "x" * 255
        # Each case: file bytes, (line number, line shown, message), exit code.
        cases = [
            # LF alone ends lines too; trailing blanks are not shown.
            (b"a = b\n-*-\nText \t\n", (3, "Text", marker), 5),
            # Ctrl-Z ends the file, even inside a template.
            (b"a = b\r\n-*-\r\nText\r\n\x1a-*-\r\n", (3, "Text", marker), 5),
            # A line of 300 characters is read as its first 255.
            (b"a = b\r\n-*-\r\n" + b"x" * 300 + b"\r\n", (3, long_line, marker), 5),
            (b"a = " + b"x" * 260 + b"#\r\n", (1, "a = " + "x" * 251, marker), 5),
            (b"a = " + b"x" * 250 + b"#\r\n", (1, "a = " + "x" * 250 + "#", syntax), 4),
        ]
        for data, (number, line, message), code in cases:
            with self.subTest(data=data[:40]):
                self.tree.minimal_files()
                self.tree.write("prog/JUBILOT.CFG", data)
                self.assertOutput(self.tree.run("/Q"), code, block(number, line, message))

    def test_message_names_the_cfg_file_of_the_ini(self):
        self.tree.minimal_files({"FILES": [("CFG", "ANLASS.CFG")]})
        self.tree.write_cfg(["kaputt"], name="anlass.cfg")
        self.assertOutput(self.tree.run("/Q"), 4,
                          block(1, "kaputt", "Fehler in %sANLASS.CFG." % self.tree.prog))


class Accepted(e2e.Case):
    def test_files_that_read_without_error(self):
        cases = [
            [],
            ["# nur Kommentare", "", "   # eingerückt", "\t"],
            ["Geburtstag = Herzlichen Glückwunsch zum $ALTER. Geburtstag", "", "# Vorlage",
             "-*-", "Hallo $VORNAME,", "", "  alles Gute!", "#weg", " # bleibt", "-*-",
             "", "# nächster Anlass", "Hochzeit=Alles Gute", "-*-   ", "-*-x", "-*- \t"],
            # The same name twice, an empty name, "=" in the description.
            ["a = 1", "-*-", "-*-", "A = 2", "-*-", "-*-", "= ohne Namen", "-*-", "-*-",
             "b = x = y", "-*-", "-*-"],
        ]
        for lines in cases:
            with self.subTest(lines=lines):
                self.tree.minimal_files()
                self.tree.write_cfg(lines)
                self.assertOutput(self.tree.run("/Q"), 0, "")

    def test_closing_marker_without_line_break_at_the_end(self):
        self.tree.minimal_files()
        self.tree.write("prog/JUBILOT.CFG", b"a = b\r\n-*-\r\nText\r\n-*-")
        self.assertOutput(self.tree.run("/Q"), 0, "")

    def test_help_does_not_read_the_cfg_file(self):
        self.tree.minimal_files()
        self.tree.write_cfg(["kaputt"])
        code, out = self.tree.run("/H", "/B")
        self.assertEqual(code, 0)
        self.assertNotIn(b"Fehler in", out)


class Encoding(e2e.Case):
    def test_a_file_in_utf8_is_warned_of_before_the_dat_file_is_read(self):
        self.tree.minimal_files()
        self.tree.write("prog/JUBILOT.CFG", "\r\n".join([
            "Geburtstag = Herzlichen Glückwunsch!", "-*-", "Hallo $VORNAME,", "-*-", ""
        ]).encode("utf-8"))
        warning = ("\n\nWarnung in %sJUBILOT.CFG: Datei scheint UTF-8 statt Codepage 437 zu "
                   "sein.\n\n" % self.tree.prog)
        self.assertOutputStarts(self.tree.run(), 0, BANNER + warning
                                + "Daten werden eingelesen ...\n")
        self.assertOutput(self.tree.run("/Q"), 0, warning)

    def test_code_page_437_reads_without_a_word(self):
        self.tree.minimal_files()
        self.tree.write_cfg(["Geburtstag = Herzlichen Glückwunsch!", "-*-", "Grüße", "-*-"])
        self.assertOutput(self.tree.run("/Q"), 0, "")
