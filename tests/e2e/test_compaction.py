"""Redundancy removal (/S) and the compaction of the DAT file (/C): every kind
of merge with its progress marks, the exact compacted file and a second /C
that changes nothing, the server that matched a box keeping its mails, an
/ADD: import whose entries reach the compacted file, and a disk that fills
while the new file is written."""
import os

import e2e
from test_command_line import BANNER

READING = "Daten werden eingelesen ...\n"
REMOVING = "Redundanzen werden entfernt ...\n"
NO_MAIL = "0 Mail(s) erzeugt.\n"

CFG = ["GEBURTSTAG = Alles Gute!", "-*-", "Hallo $VORNAME,", "-*-"]
# The other occasions of DAT, so that it reads without a warning.
CFG_ALL = CFG + [line for name in ("NAMENSTAG", "HOCHZEIT", "FEST", "MUELL")
                 for line in (name + " = " + name.title(), "-*-", "-*-")]
BOXES = [e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
                 point_name="jpoint", domain=".zer.de")]

# No date of these is due on 21 December 2026.
DAT = [
    "# Jubilot-Daten von Erika",
    "M:$GEB=GEBURTSTAG",
    "S:Box1",
    "A:Anna Meier@Box1,Anni",
    "D:$GEB,24.11.1980,2",
    "D:$GEB,24.11.1980,3",
    "  # Verwandte",
    "S:box1",
    "A:Bernd Adam@box1",
    "D:NAMENSTAG,2.11.,1",
    "",
    "S:BOX1",
    "A:ANNA MEIER@BOX1,ANNI",
    "D:GEBURTSTAG,24.11.1980,3",
    "D:Hochzeit,&TERMIN(10.03.2027),7",
    "D:Hochzeit,&TERMIN(10.03.2028),7",
    "D:HOCHZEIT,&termin(10.03.2027),7",
    "S:Zbox",
    "A:Müller@zbox",
    "D:FEST,24.12.,1",
    "D:FEST,&TERMIN(24.12.2026),1",
    "A:MUELLER@zbox",
    "D:MUELL,&TAGE(*7;2.1.2026),0",
    "D:MUELL,&TAGE(*14;2.1.2026),0",
    "D:MUELL,&TAGE(*7;2.1.2026),0",
    "S:ZBOX",
    "A:mueller@ZBOX",
    "D:FEST,24.12.,1",
    "\t#Ende",
]

COMPACTED = [
    "# Jubilot-Daten von Erika",
    "# Verwandte",
    "#Ende",
    "",
    "Makro: $GEB = GEBURTSTAG",
    "",
    "Server: BOX1",
    "",
    "A: Anna Meier@Box1, Anni",
    "D: HOCHZEIT, &TERMIN(10.03.2027), 7",
    "D: Hochzeit, &TERMIN(10.03.2028), 7",
    "D: GEBURTSTAG, 24.11.1980, 2",
    "D: GEBURTSTAG, 24.11.1980, 3",
    "",
    "A: Bernd Adam@box1",
    "D: NAMENSTAG, 02.11., 1",
    "",
    "Server: ZBOX",
    "",
    "A: Müller@zbox",
    "D: FEST, &TERMIN(24.12.2026), 1",
    "D: FEST, 24.12., 1",
    "D: MUELL, &TAGE(*14;2.1.2026), 0",
    "D: MUELL, &TAGE(*7;2.1.2026), 0",
    "",
]


class CompactionCase(e2e.Case):
    def files(self, dat, cfg=CFG, boxes=BOXES):
        self.tree.write_ini()
        self.tree.write_dat(dat)
        self.tree.write_cfg(cfg)
        self.tree.write_sig(["Gruss, Erika"])
        self.tree.write_boxes(boxes)

    def assertDat(self, lines, name="prog/JUBILOT.DAT"):
        got = self.tree.read(name)
        self.assertEqual(got.decode("cp437"), e2e.text_file(lines).decode("cp437"))
        self.assertEqual(got, e2e.text_file(lines))


class Compaction(CompactionCase):
    def test_every_merge_and_the_exact_file_and_a_second_run_that_changes_nothing(self):
        self.files(DAT, cfg=CFG_ALL)
        old = self.tree.read("prog/JUBILOT.DAT")
        self.assertOutput(self.tree.run("/C"), 0, BANNER + READING
                          + "MSADDSADSADDDDSADDADDDSAD\n\n" + REMOVING
                          # Servers: box1 and Box1 go into BOX1 (one address each);
                          # Zbox goes into ZBOX, the one that matched a box (two).
                          # A pipe gets no turning progress characters: each
                          # "!" stands once (the terminal: test_terminal.py).
                          + "!!s!"
                          # Addresses: ANNA MEIER brings four dates to Anna Meier;
                          # MUELLER three and mueller one to Müller.
                          + "!a!!"
                          # Dates: the second appointment of 2027 and the second
                          # birthday with 3 lead days; the second plain 24.12. and
                          # the second weekly series.
                          + "!ddd!d!dd!\n\n" + NO_MAIL)
        self.assertDat(COMPACTED)
        self.assertEqual(self.tree.read("prog/JUBILDAT.BAK"), old)
        # No work file is left; the lock file stays for the next run.
        self.assertEqual(self.tree.listdir("prog"),
                         ["JUBILDAT.BAK", "JUBILOT.CFG", "JUBILOT.DAT", "JUBILOT.HIS",
                          "JUBILOT.INI", "JUBILOT.LCK", "JUBILOT.SIG"])

        self.assertOutput(self.tree.run("/C"), 0, BANNER + READING
                          + "MSADDDDADSADDDD\n\n" + REMOVING + "sadddddd\n\n" + NO_MAIL)
        self.assertDat(COMPACTED)
        self.assertDat(COMPACTED, "prog/JUBILDAT.BAK")

    def test_descending_order_is_kept_by_a_second_run(self):
        self.files(["S:B", "A:x@b", "D:T,&TERMIN(1.2.2027),1", "D:T,&TERMIN(1.2.2028),1",
                    "D:GEBURTSTAG,3.4.1950,1", "S:A", "A:y@a", "A:z@a", "S:b", "A:X@B"])
        expected = ["", "Server: b", "", "A: x@b", "D: GEBURTSTAG, 03.04.1950, 1",
                    "D: T, &TERMIN(1.2.2027), 1", "D: T, &TERMIN(1.2.2028), 1", "",
                    "Server: A", "", "A: z@a", "", "A: y@a", ""]
        for _ in range(2):
            code, _ = self.tree.run("/C", "/SI", "/Q")
            self.assertEqual(code, 0)
            self.assertDat(expected)

    def test_quiet_shows_nothing(self):
        self.files(["S:BOX", "A:anna@box", "D:GEBURTSTAG,1.3.1970,1", "S:box",
                    "A:anna@box", "D:GEBURTSTAG,1.3.1970,1"])
        self.assertOutput(self.tree.run("/C", "/Q"), 0, "")
        self.assertDat(["", "Server: box", "", "A: anna@box", "D: GEBURTSTAG, 01.03.1970, 1",
                        ""])

    def test_sorting_alone_merges_in_memory_and_leaves_the_file(self):
        dat = ["S:BOX", "A:anna@box", "D:GEBURTSTAG,1.3.1970,1", "S:box", "A:anna@box",
               "D:GEBURTSTAG,1.3.1970,1"]
        self.files(dat)
        self.assertOutput(self.tree.run("/S"), 0, BANNER + READING + "SADSAD\n\n" + REMOVING
                          + "!!!\n\n" + NO_MAIL)
        self.assertDat(dat)
        self.assertFalse(self.tree.exists("prog/JUBILDAT.BAK"))


class BoxOfMergedServers(CompactionCase):
    """"ZBOX" is a box, "Zbox" is none; the server names are one after folding.
    The due birthday of the address under "Zbox" goes out through the box
    once the servers are merged."""

    DAT = ["S:ZBOX", "A:anna@ZBOX", "D:GEBURTSTAG,1.3.1970,1",
           "S:Zbox", "A:bernd@zbox", "D:GEBURTSTAG,22.12.1970,1"]

    def test_unmerged_the_server_without_a_box_sends_a_plain_message(self):
        self.files(self.DAT)
        self.assertEqual(self.tree.run("/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["JUB00001.msg"])

    def test_merged_the_mail_goes_through_the_box(self):
        self.files(self.DAT)
        self.assertEqual(self.tree.run("/C", "/Q")[0], 0)
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["ZBOX.ips"])
        self.assertIn(b"EMP: bernd@zbox\r\n", self.tree.read("xp/AUTOEXEC/ZBOX.ips"))
        self.assertDat(["", "Server: ZBOX", "", "A: anna@ZBOX", "D: GEBURTSTAG, 01.03.1970, 1",
                        "", "A: bernd@zbox", "D: GEBURTSTAG, 22.12.1970, 1", ""])


def flirty_buffer(server, lines):
    """A mail buffer with one Flirty birthday list coming in through `server`."""
    body = e2e.text_file(lines)
    header = ["ABS: Flirty@2:240/1", "ROT: %s!2:240/1" % server, "BET: Flirty Geburtstage",
              "LEN: %d" % len(body), ""]
    return e2e.text_file(header) + body


class ImportAndCompact(CompactionCase):
    def test_the_compacted_file_holds_the_imported_entries(self):
        # One list line of 66 characters: name, FTN address, birth date.
        entry = "*Muster, Hans".ljust(27) + "│" + "2:240/5".ljust(27) + "│12.03.1960"
        self.assertEqual(len(entry), 66)
        self.tree.write("PUFFER.ZER", flirty_buffer("2:240/5", ["Geburtstage:", "", entry]))
        dat = ["# Fido-Freunde", "S:2:240/5", "A:Anna Meier@2:240/5.1",
               "D:GEBURTSTAG,24.12.2030,3"]
        self.files(dat)
        old = self.tree.read("prog/JUBILOT.DAT")
        code, out = self.tree.run("/ADD:PUFFER.ZER", "/B", "/C", "/R")
        self.assertEqual(code, 0, out)
        self.assertDat(["# Fido-Freunde", "", "Server: 2:240/5", "", "A: Anna Meier@2:240/5.1",
                        "D: GEBURTSTAG, 24.12.2030, 3", "", "A: Hans Muster@2:240/5",
                        "D: Geburtstag, 12.03.1960, 2", ""])
        backup = self.tree.read("prog/JUBILDAT.BAK")
        self.assertTrue(backup.startswith(old))
        self.assertIn(b"A: Hans Muster@2:240/5\r\n", backup)
        # The file is read before the import and again after it; each reading
        # shows its warning, the report holds it once.
        console = out.decode("cp437")
        self.assertEqual(console.count(READING), 2)
        second = console[console.rindex(READING):]
        self.assertTrue(second.startswith(READING + "SAD\n\nWarnung in Zeile 4:\n"), second)
        # The second reading finds the imported server, address and date,
        # and the two servers become one.
        self.assertIn("\n\nSAD\n\n" + REMOVING + "!a\n\n", second)
        future = "Warnung in %sJUBILOT.DAT: Datum liegt in der Zukunft." % self.tree.prog
        self.assertEqual(console.count(future), 2)
        report = self.tree.read("xp/AUTOEXEC/REPORT00.zer").decode("cp437")
        self.assertEqual(report.count(future), 1)


class FullDisk(CompactionCase):
    def test_a_disk_that_fills_while_compacting_leaves_the_dat_file_whole(self):
        prog = self.tree.prog
        self.mount_tmpfs("prog", "64k")
        self.tree.write_lines("prog/JUBILOT.HIS", [e2e.HISTORY_LINE])
        dat = ["S:ZBOX"]
        for i in range(250):
            dat += ["A:Person %d@ZBOX" % i, "D:GEBURTSTAG,1.3.1970,1"]
        self.files(dat)
        self.tree.write("prog/JUBILDAT.BAK", "# eine alte Sicherung\r\n")
        old = self.tree.read("prog/JUBILOT.DAT")
        self.assertGreater(len(old), 8192)
        # Leave one page free: the new file, larger than the old one, cannot
        # be written.
        page = os.statvfs(prog).f_bsize
        free = os.statvfs(prog).f_bavail
        self.tree.write("prog/PLATZ.BIN", b"\0" * ((free - 1) * page))
        self.assertEqual(os.statvfs(prog).f_bavail, 1)
        self.assertOutput(self.tree.run("/C", "/Q"), 101,
                          "Fehler: Schreibfehler bei %sJUBILTMP.$$$\n" % prog)
        self.assertEqual(self.tree.read("prog/JUBILOT.DAT"), old)
        self.assertEqual(self.tree.read("prog/JUBILDAT.BAK"), b"# eine alte Sicherung\r\n")
        self.assertFalse(self.tree.exists("prog/JUBILTMP.$$$"))
