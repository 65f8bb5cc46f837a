"""Every file the program writes, on a disk that is full, with a directory
where the file should be, and in a directory that is read-only: the run ends
with exit code 101 and "Fehler: Schreibfehler bei " + the path, nothing is
reported or logged as written that was not, and the DAT file and the log stay
as they were.

The directory that receives the file is a tiny tmpfs mounted by the test (it
needs root; without it the cases are skipped): filled up to its last byte for
the full disk, remounted read-only for the read-only case."""
import os
import subprocess

import e2e

LOG_LINE = "Alt@ZBOX, GEBURTSTAG, " + " " * 43 + "01.12.2026"


# The runs that write each file: (name, the directory it goes to, the path in
# the message below the tree root, DAT lines, the arguments, whether the
# history file is left out, so that the run is a first installation).
DUE_ZBOX = ["S:ZBOX", "A:Anna@ZBOX", "D:GEBURTSTAG,21.12.1980,0"]
DUE_PLAIN = ["S:", "A:otto@example.org", "D:GEBURTSTAG,21.12.1960,0"]
DUE_CALENDAR = ["S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(21.12.2026),0"]
NOTHING_DUE = ["S:ZBOX", "A:Anna@ZBOX", "D:GEBURTSTAG,01.06.1980,0"]
BUFFER = (b"ABS: Hans Muster@2:240/5\r\nROT: ZBOX!2:240/1\r\nBET: Re: Hallo\r\nLEN: 36\r\n\r\n"
          b"Ich habe am 12.03.1960 Geburtstag.\r\n")

CASES = [
    ("a box mail", "xp/AUTOEXEC", "xp/AUTOEXEC/ZBOX.ips", DUE_ZBOX, ["/Q"], False),
    ("a plain message", "xp/AUTOEXEC", "xp/AUTOEXEC/JUB00001.msg", DUE_PLAIN, ["/Q"], False),
    ("the report mail", "xp/AUTOEXEC", "xp/AUTOEXEC/REPORT00.zer", NOTHING_DUE,
     ["/Q", "/R"], False),
    ("the calendar mail", "xp/AUTOEXEC", "xp/AUTOEXEC/TERMIN00.zer", DUE_CALENDAR,
     ["/Q"], False),
    ("the installation mails", "xp/AUTOEXEC", "xp/AUTOEXEC/ZBOX.ips", NOTHING_DUE,
     ["/Q"], True),
    ("a log line", "prog", "prog/JUBILOT.LOG", DUE_ZBOX, ["/Q"], False),
    ("the log cut's work file", "prog", "prog/JUBILTMP.$$$", NOTHING_DUE,
     ["/Q", "/L:10"], False),
    ("the history file", "prog", "prog/JUBILOT.HIS", NOTHING_DUE, ["/Q"], True),
    ("the compacted DAT file's work file", "prog", "prog/JUBILTMP.$$$", NOTHING_DUE,
     ["/Q", "/C"], False),
    ("the import's records", "prog", "prog/JUBILOT.DAT", NOTHING_DUE,
     ["/Q", "/B", "/ADD:MAIL.PUF"], False),
]

# Files that the run must find as they were, whatever fails.
KEPT = ["prog/JUBILOT.DAT", "prog/JUBILOT.LOG"]


class Robustness(e2e.Case):
    def files(self, dat, fresh):
        self.tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika")]})
        # The DAT file fills its last page of the disk exactly, so that an
        # append needs room that a full disk does not have.
        data = e2e.text_file(dat)
        data += b"#" * (4096 - len(data) % 4096 - 2) + b"\r\n"
        self.tree.write("prog/JUBILOT.DAT", data)
        self.tree.write_cfg(["GEBURTSTAG = Alles Gute", "-*-", "Hallo!", "-*-"])
        self.tree.write_sig(["Gruss"])
        self.tree.write_boxes([e2e.Box("ZBOX", user="erika", file_name="ZBOX", net_type=2,
                                       real_name="Erika", domain=".de")],
                              default_box="ZBOX", default_fido_box="ZBOX")
        # The log fills its pages exactly as well.
        log = e2e.text_file([LOG_LINE])
        log = b"#" * (4096 - len(log) % 4096 - 2) + b"\r\n" + log
        self.tree.write("prog/JUBILOT.LOG", log)
        if fresh:
            if self.tree.exists("prog/JUBILOT.HIS"):
                os.remove(os.path.join(self.tree.prog, "JUBILOT.HIS"))
        else:
            self.tree.write_lines("prog/JUBILOT.HIS", [e2e.HISTORY_LINE])
        self.tree.write("MAIL.PUF", BUFFER)

    def snapshot(self):
        return {name: (self.tree.read(name) if self.tree.exists(name) else None)
                for name in KEPT}

    def check(self, what, kind, message_path, before):
        code, out = self.tree.run(*self.args)
        self.assertEqual(code, 101, "%s, %s: %r" % (what, kind, out))
        self.assertTrue(out.endswith(("Fehler: Schreibfehler bei %s\n"
                                      % os.path.join(self.tree.root, message_path)).encode()),
                        "%s, %s: %r" % (what, kind, out))
        self.assertNotIn(b"Mail(s) erzeugt", out)
        self.assertEqual(self.snapshot(), before, "%s, %s" % (what, kind))
        self.assertFalse(self.tree.exists("prog/JUBILTMP.$$$"), "%s, %s" % (what, kind))

    def test_every_written_file_on_a_full_disk_and_in_a_read_only_directory(self):
        for what, directory, message_path, dat, args, fresh in CASES:
            for kind in ("full", "read-only"):
                with self.subTest(what=what, kind=kind):
                    self.new_tree()
                    path = self.mount_tmpfs(directory, "64k")
                    self.files(dat, fresh)
                    self.args = args
                    before = self.snapshot()
                    if kind == "full":
                        e2e.fill_disk(path)
                    else:
                        subprocess.run(["mount", "-o", "remount,ro", path], check=True)
                    self.check(what, kind, message_path, before)

    def test_a_directory_where_a_written_file_should_be(self):
        # Files that are only written: a directory in their place cannot be
        # replaced or appended to. (A plain message takes another name when
        # its name is taken, and files that are read first, the log and the
        # history file, are a read failure then.)
        cases = [
            ("a box mail", "xp/AUTOEXEC/ZBOX.ips", DUE_ZBOX, ["/Q"]),
            ("the report mail", "xp/AUTOEXEC/REPORT00.zer", NOTHING_DUE, ["/Q", "/R"]),
            ("the calendar mail", "xp/AUTOEXEC/TERMIN00.zer", DUE_CALENDAR, ["/Q"]),
            ("the log cut's work file", "prog/JUBILTMP.$$$", NOTHING_DUE, ["/Q", "/L:10"]),
            ("the log's backup", "prog/JUBILLOG.BAK", NOTHING_DUE, ["/Q", "/L:10"]),
            ("the compaction's work file", "prog/JUBILTMP.$$$", NOTHING_DUE, ["/Q", "/C"]),
            ("the DAT file's backup", "prog/JUBILDAT.BAK", NOTHING_DUE, ["/Q", "/C"]),
        ]
        for what, relpath, dat, args in cases:
            with self.subTest(what=what):
                self.new_tree()
                self.files(dat, False)
                before = self.snapshot()
                os.makedirs(os.path.join(self.tree.root, relpath))
                with open(os.path.join(self.tree.root, relpath, "x"), "w") as f:
                    f.write("in the way")
                code, out = self.tree.run(*args)
                self.assertEqual(code, 101, "%s: %r" % (what, out))
                self.assertTrue(out.endswith(("Fehler: Schreibfehler bei %s\n" % os.path.join(
                    self.tree.root, relpath)).encode()), "%s: %r" % (what, out))
                self.assertEqual(self.snapshot(), before, what)


class Unreadable(e2e.Case):
    """A file that is there but cannot be read is a read failure (exit 100),
    never "not found"."""

    def test_each_file_without_read_permission(self):
        cases = [
            ("prog/JUBILOT.INI", []),
            ("prog/JUBILOT.DAT", []),
            ("prog/JUBILOT.CFG", []),
            ("prog/JUBILOT.SIG", []),
            ("xp/XPOINT2.CFG", []),
            ("xp/BOXEN.DB1", []),
            ("MAIL.PUF", ["/B", "/ADD:MAIL.PUF"]),
        ]
        for relpath, args in cases:
            with self.subTest(file=relpath):
                self.new_tree()
                self.tree.minimal_files()
                self.tree.write("MAIL.PUF", b"")
                for base, dirs, files in os.walk(self.tree.root):
                    os.chmod(base, 0o777)
                    for name in files:
                        os.chmod(os.path.join(base, name), 0o666)
                os.chmod(os.path.join(self.tree.root, relpath), 0)
                code, out = self.tree.run_as_other_user("/Q", *args)
                # The buffer is named as it was typed, the other files by
                # their paths.
                shown = relpath if args else os.path.join(self.tree.root, relpath)
                self.assertEqual((code, out), (100, ("Fehler: Lesefehler bei %s\n"
                                                     % shown).encode()))
