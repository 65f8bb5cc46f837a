"""The signature file: the missing first marker with the line that caused it,
and files of both forms that read without error."""
import e2e


def block(line_number, line, message):
    """The console text of a signature error: no empty lines in front."""
    return "Fehler in Zeile %d:\n%s\n\n%s\n" % (line_number, line, message)


class Errors(e2e.Case):
    def marker(self, name="JUBILOT.SIG"):
        return "Fehler in %s%s: -*- fehlt." % (self.tree.prog, name)

    def test_text_before_the_first_marker(self):
        marker = self.marker()
        # Each case: SIG lines, (line number, line shown), exit code.
        cases = [
            (["Gruss", "Hans", "-*-"], (1, "Gruss"), 18),
            (["", "# alte Signatur", "   ", "  Viele Grüße  ", "-*-", "A", "-*-"],
             (4, "  Viele Grüße"), 18),
            # A marker with blanks in front is text, not a marker.
            ([" -*-", "A", "-*-"], (1, " -*-"), 18),
            (["-*--", "A", "-*-"], (1, "-*--"), 18),
        ]
        for lines, (number, line), code in cases:
            with self.subTest(lines=lines):
                self.tree.minimal_files()
                self.tree.write_sig(lines)
                self.assertOutput(self.tree.run("/Q"), code, block(number, line, marker))

    def test_raw_file_contents(self):
        marker = self.marker()
        cases = [
            (b"Gruss \t\n-*-\n", (1, "Gruss")),
            (b"\r\n" + b"g" * 300 + b"\r\n-*-\r\n", (2, "g" * 255)),
            (b"Gruss\r\n-*-\r\n\x1aGruss\r\n", (1, "Gruss")),
        ]
        for data, (number, line) in cases:
            with self.subTest(data=data[:40]):
                self.tree.minimal_files()
                self.tree.write("prog/JUBILOT.SIG", data)
                self.assertOutput(self.tree.run("/Q"), 18, block(number, line, marker))

    def test_message_names_the_sig_file_of_the_ini(self):
        self.tree.minimal_files({"FILES": [("SIG", "GRUSS.SIG")]})
        self.tree.write_sig(["Gruss", "-*-"], name="gruss.sig")
        self.assertOutput(self.tree.run("/Q"), 18,
                          block(1, "Gruss", self.marker("GRUSS.SIG")))

    def test_cfg_errors_come_first(self):
        self.tree.minimal_files()
        self.tree.write_cfg(["kaputt"])
        self.tree.write_sig(["Gruss", "-*-"])
        self.assertOutput(self.tree.run("/Q"), 4, block(
            1, "kaputt", "Fehler in %sJUBILOT.CFG." % self.tree.prog))


class Accepted(e2e.Case):
    def test_files_that_read_without_error(self):
        cases = [
            [],
            # One signature: no line is a marker.
            ["Gruss", "Hans"],
            ["", "  Viele Grüße", "# alt", "", "   Hans", " -*-", "#-*-"],
            # Several signatures; an unclosed last one is dropped.
            ["-*-", "A", "-*-", "B", "-*-"],
            ["", "# Kopf", "-*-", "A", "-*-", "B"],
            ["-*-  ", "-*-", "", "A", "# alt", "-*-\t"],
            ["-*-"],
            ["-*-", "A", "B"],
        ]
        for lines in cases:
            with self.subTest(lines=lines):
                self.tree.minimal_files()
                self.tree.write_sig(lines)
                self.assertOutput(self.tree.run("/Q"), 0, "")


class Encoding(e2e.Case):
    def test_a_file_in_utf8_is_warned_of(self):
        warning = ("\n\nWarnung in %sJUBILOT.SIG: Datei scheint UTF-8 statt Codepage 437 zu "
                   "sein.\n\n" % self.tree.prog)
        cases = [
            (["Viele Grüße", "Jürgen"], warning),
            (["-*-", "Grüße", "-*-", "Tschüss", "-*-"], warning),
            # In code page 437 nothing is said.
            (None, ""),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                self.tree.minimal_files()
                if lines is None:
                    self.tree.write_sig(["Viele Grüße", "Jürgen"])
                else:
                    self.tree.write("prog/JUBILOT.SIG", "\r\n".join(lines + [""]).encode("utf-8"))
                self.assertOutput(self.tree.run("/Q"), 0, expected)
