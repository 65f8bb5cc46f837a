"""The console on a real terminal: raw key reads, the row count, and the
terminal's settings put back on every way out."""
import os
import signal
import termios

import e2e
import terminal
from terminal import read_until, wait_or_kill
from test_command_line import BANNER, PROMPT, USAGE
from test_compaction import CFG, BOXES, READING, REMOVING, NO_MAIL


class Terminal(e2e.Case):
    def spawn(self, *args, rows=30):
        return terminal.spawn(self, args, {"JUBILOT_DIR": self.tree.prog, "LANG": "C"},
                              rows=rows)

    def assert_cooked(self, slave):
        lflag = termios.tcgetattr(slave)[3]
        self.assertTrue(lflag & termios.ECHO, "echo left off")
        self.assertTrue(lflag & termios.ICANON, "line mode left off")

    def test_usage_pages_by_the_terminal_rows_and_a_key_goes_on(self):
        self.tree.minimal_files()
        pid, master, slave = self.spawn("/H", rows=30)
        out = read_until(master, e2e.cp437(PROMPT))
        # 30 rows give pages of 28 lines; the key is read without echo.
        lines = out.replace(b"\r\n", b"\n").decode("cp437")
        self.assertEqual(lines, BANNER + "".join(l + "\n" for l in USAGE[:28]) + PROMPT)
        lflag = terminal.wait_for_raw_keys(slave)
        self.assertFalse(lflag & termios.ECHO, "the key is read without echo")
        os.write(master, b"x")
        rest = read_until(master, b"alles anzeigen\r\n\r\n")
        self.assertNotIn(b"x", rest.split(b"\r")[0])
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assert_cooked(slave)

    def test_terminal_is_restored_when_the_run_is_ended_by_a_signal(self):
        self.tree.minimal_files()
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(sig=sig):
                pid, master, slave = self.spawn("/H", rows=25)
                read_until(master, e2e.cp437(PROMPT))
                terminal.wait_for_raw_keys(slave)
                os.kill(pid, sig)
                _, status = os.waitpid(pid, 0)
                self.assertTrue(os.WIFSIGNALED(status))
                self.assert_cooked(slave)

    def test_keys_typed_ahead_are_one_key_each(self):
        # 12 rows give pages of 10 lines: the usage pauses three times. Three
        # keys that send escape sequences, arriving together, answer all three.
        self.tree.minimal_files()
        pid, master, slave = self.spawn("/H", rows=12)
        out = read_until(master, e2e.cp437(PROMPT))
        terminal.wait_for_raw_keys(slave)
        os.write(master, b"\x1b[A\x1b[15~\x1bOP")
        out += read_until(master, b"alles anzeigen", timeout=5)
        code = wait_or_kill(pid)
        out += read_until(master, b"\x00", timeout=0.5)
        self.assertEqual(out.count(e2e.cp437(PROMPT)), 3)
        self.assertEqual(code, 0)
        self.assert_cooked(slave)

    def test_terminal_is_restored_after_a_stop_behind_the_prompt(self):
        # The usage pauses, then the INI check stops the run with its message.
        pid, master, slave = self.spawn("/H", rows=25)
        read_until(master, e2e.cp437(PROMPT))
        os.write(master, b"\x1b[A")  # a cursor key
        out = read_until(master, b"nicht gefunden.")
        self.assertIn(b"Fehler: INI-Datei", out)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 1)
        self.assert_cooked(slave)

    def test_a_key_read_continued_after_a_stop_is_raw_again(self):
        # The run waits for a key behind the prompt; it is stopped, the
        # terminal goes back to line mode (as a shell does for Ctrl-Z), and
        # the run is continued: the key read must be raw and silent again.
        self.tree.minimal_files()
        pid, master, slave = self.spawn("/H", rows=25)
        read_until(master, e2e.cp437(PROMPT))
        terminal.wait_for_raw_keys(slave)
        os.kill(pid, signal.SIGSTOP)
        attrs = termios.tcgetattr(slave)
        attrs[3] |= termios.ICANON | termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        os.kill(pid, signal.SIGCONT)
        lflag = terminal.wait_for_raw_keys(slave)
        self.assertFalse(lflag & termios.ICANON, "line mode after the continue")
        self.assertFalse(lflag & termios.ECHO, "echo after the continue")
        os.write(master, b"x")
        read_until(master, b"alles anzeigen\r\n\r\n")
        self.assertEqual(wait_or_kill(pid), 0)
        self.assert_cooked(slave)


    def test_progress_characters_turn_on_a_terminal_only(self):
        # Two servers that are one after folding, each with an address that
        # is one: the "!" of each merge turns while a record moves and comes
        # back after it. A pipe gets each "!" once (test_compaction.py).
        dat = ["S:BOX", "A:anna@box", "D:GEBURTSTAG,1.3.1970,1", "S:box", "A:anna@box",
               "D:GEBURTSTAG,1.3.1970,1"]
        self.tree.write_ini()
        self.tree.write_dat(dat)
        self.tree.write_cfg(CFG)
        self.tree.write_sig(["Gruss, Erika"])
        self.tree.write_boxes(BOXES)
        head = BANNER + READING + "SADSAD\n\n" + REMOVING
        pid, master, slave = terminal.spawn(self, ["/S"], {"JUBILOT_DIR": self.tree.prog,
                                                           "LANG": "C"},
                                            date=e2e.DEFAULT_DATE)
        out = read_until(master, e2e.cp437(NO_MAIL).replace(b"\n", b"\r\n"))
        self.assertEqual(wait_or_kill(pid), 0)
        self.assertEqual(out.replace(b"\r\n", b"\n").decode("cp437"),
                         head + "!\b-\b!!\b\\\b!!\n\n" + NO_MAIL)
        self.assertOutput(self.tree.run("/S"), 0, head + "!!!\n\n" + NO_MAIL)
