"""The date listings /V, /AL and /DL: the verbose list with the box data of
each server, the compact lists by age and by distance, the /D: limit, the
sorted DAT file (/S, /S /SI, /S /SL) and paging with /P.

The listings are the last output of a run, so each case compares the end of
the console text with the whole listing and checks that no part of it came
earlier; what the phases before the listings print is not this file's
business."""
import os

import e2e
import terminal
from test_command_line import BANNER

PAUSE = "--- Weiter --- Bitte die Any-Key-Taste drücken ... :-)\r" + " " * 54 + "\r"

DAT = [
    "# Termine der Familie",
    "M:$FIDO=FIDOBOX",
    "S:ZBOX",
    "A:Anna Meier@ZBOX,Anni",
    "D:GEBURTSTAG,24.12.1980,2",
    "D:NAMENSTAG,26.07.,3",
    "D:HOCHZEIT,29.12.2000,7",
    "A:Bernd Adam@ZBOX",
    "D:TERMIN,&termin(05.01.2027),1",
    "D:JUBILAEUM,&TAGE(1000;30.03.2024),0",
    "D:NAMENSTAG,24.12.,1",
    "S:$FIDO",
    "A:Hans Peter Mustermann@2:240/5789.12",
    "D:MUTTERTAG,&2SO5,5",
    "D:GEBURTSTAG,01.03.1950,3",
    "S:ALTBOX",
    "A:Otto@altbox.de",
    "D:GEBURTSTAG,01.06.1970,7",
    "S:UUCPBOX",
    "A:eva@example.com",
    "D:GEBURTSTAG,15.01.1990,3",
]

OCCASIONS = ["GEBURTSTAG", "NAMENSTAG", "HOCHZEIT", "TERMIN", "JUBILAEUM", "MUTTERTAG", "TAUFE"]

# The headings and date lines of the verbose list, by the record they show.
SERVER = {
    "Z": ["", "Server: ZBOX (jan) Netztyp: ZConnect"],
    "F": ["", "Server: FIDOBOX (Jan Berger) Netztyp: Fido"],
    "A": ["", "Server: ALTBOX () Netztyp: unbekannt"],
    "U": ["", "Server: UUCPBOX (eva) Netztyp: UUCP/RFC"],
}
ADDRESS = {
    "anna": ["", "Adresse: Anna Meier@ZBOX (Anni)"],
    "bernd": ["", "Adresse: Bernd Adam@ZBOX"],
    "hans": ["", "Adresse: Hans Peter Mustermann@2:240/5789.12"],
    "otto": ["", "Adresse: Otto@altbox.de"],
    "eva": ["", "Adresse: eva@example.com"],
}
DATE = {
    "aGEB": "     GEBURTSTAG  Mi 24.12.1980 » Do 24.12.2026 >>    46 J., noch     3 Tage.",
    "aNAM": "      NAMENSTAG     26.07.     » Mo 26.07.2027 >>           noch   217 Tage.",
    "aHOC": "       HOCHZEIT  Fr 29.12.2000 » Di 29.12.2026 >>    26 J., noch     8 Tage.",
    "bTER": "         TERMIN     05.01.     » Di 05.01.2027 >>           noch    15 Tage.",
    "bJUB": "      JUBILAEUM  Sa 30.03.2024 » Fr 25.12.2026 >>  1000 T., noch     4 Tage.",
    "bNAM": "      NAMENSTAG     24.12.     » Do 24.12.2026 >>           noch     3 Tage.",
    "hMUT": "      MUTTERTAG     09.05.     » So 09.05.2027 >>           noch   139 Tage.",
    "hGEB": "     GEBURTSTAG  Mi 01.03.1950 » Mo 01.03.2027 >>    77 J., noch    70 Tage.",
    "oGEB": "     GEBURTSTAG  Mo 01.06.1970 » Di 01.06.2027 >>    57 J., noch   162 Tage.",
    "uGEB": "     GEBURTSTAG  Mo 15.01.1990 » Fr 15.01.2027 >>    37 J., noch    25 Tage.",
}
# The lines of the compact lists.
COMPACT = {
    "aNAM": "Anna Meier@ZBOX              : NAMENSTAG    >Mo 26.07.2027<        in   217 T.",
    "hMUT": "Hans Peter Mustermann@2:240/»: MUTTERTAG    >So 09.05.2027<        in   139 T.",
    "bTER": "Bernd Adam@ZBOX              : TERMIN       >Di 05.01.2027<        in    15 T.",
    "bNAM": "Bernd Adam@ZBOX              : NAMENSTAG    >Do 24.12.2026<        in     3 T.",
    "bJUB": "Bernd Adam@ZBOX              : JUBILAEUM    >Fr 25.12.2026<  1000T in     4 T.",
    "aHOC": "Anna Meier@ZBOX              : HOCHZEIT     >Di 29.12.2026<    26J in     8 T.",
    "aGEB": "Anna Meier@ZBOX              : GEBURTSTAG   >Do 24.12.2026<    46J in     3 T.",
    "oGEB": "Otto@altbox.de               : GEBURTSTAG   >Di 01.06.2027<    57J in   162 T.",
    "hGEB": "Hans Peter Mustermann@2:240/»: GEBURTSTAG   >Mo 01.03.2027<    77J in    70 T.",
    "uGEB": "eva@example.com              : GEBURTSTAG   >Fr 15.01.2027<    37J in    25 T.",
}

# The youngest first; dates without a year (negative ages) before all others.
AGE_ORDER = ["aNAM", "hMUT", "bTER", "bNAM", "bJUB", "aHOC", "uGEB", "aGEB", "oGEB", "hGEB"]
# Nearest first; of the two dates in 3 days the one read later comes first.
DATE_ORDER = ["bNAM", "aGEB", "bJUB", "aHOC", "bTER", "uGEB", "hGEB", "hMUT", "oGEB", "aNAM"]

# The DAT file as read: server, then its addresses, each with its dates.
FILE_ORDER = [("Z", [("anna", ["aGEB", "aNAM", "aHOC"]), ("bernd", ["bTER", "bJUB", "bNAM"])]),
              ("F", [("hans", ["hMUT", "hGEB"])]),
              ("A", [("otto", ["oGEB"])]),
              ("U", [("eva", ["uGEB"])])]


def verbose_lines(walk, counts):
    lines = ["", "Termine:"]
    for server, addresses in walk:
        lines += SERVER[server]
        for address, dates in addresses:
            lines += ADDRESS[address]
            lines += [DATE[d] for d in dates]
    return lines + ["", "%d Server, %d Adressen, %d Termine." % counts, ""]


def compact_lines(order):
    return ["", "Termine in kompakter Form:", ""] + [COMPACT[d] for d in order] + \
        ["", "%d Termine." % len(order), ""]


def text(lines):
    return "".join(line + "\n" for line in lines)


class ListingCase(e2e.Case):
    def setUp(self):
        super().setUp()
        self.tree.minimal_files()
        self.tree.write_boxes([e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2),
                               e2e.Box("FIDOBOX", user="Jan Berger", file_name="FIDOBOX",
                                       net_type=30),
                               e2e.Box("UUCPBOX", user="eva", file_name="UUCPBOX", net_type=40)],
                              default_box="ZBOX", default_fido_box="FIDOBOX")
        cfg = []
        for occasion in OCCASIONS:
            cfg += ["%s = Alles Gute" % occasion, "-*-", "Hallo $VORNAME,", "", "alles Gute!",
                    "-*-"]
        self.tree.write_cfg(cfg)
        self.tree.write_dat(DAT)

    def assertListing(self, result, expected, banner=False):
        """The run ended normally, its console text ends with the expected
        listing, and nothing of the listing was shown before it."""
        self.assertOutputEnds(result, 0, expected)
        got = result[1].decode("cp437")
        before = got[:-len(expected)]
        self.assertNotIn("Termine", before)
        self.assertNotIn("Weiter", before)
        if banner:
            self.assertEqual(got[:len(BANNER)], BANNER)


class Lists(ListingCase):
    def test_verbose_list_in_file_order(self):
        self.assertListing(self.tree.run("/Q", "/V"), text(verbose_lines(FILE_ORDER, (4, 5, 10))),
                           banner=True)

    def test_compact_lists(self):
        for switch, order in (("/AL", AGE_ORDER), ("/DL", DATE_ORDER)):
            with self.subTest(switch=switch):
                self.assertListing(self.tree.run("/Q", switch), text(compact_lines(order)))

    def test_verbose_list_then_compact_list(self):
        self.assertListing(self.tree.run("/Q", "/V", "/AL"),
                           text(verbose_lines(FILE_ORDER, (4, 5, 10)) + compact_lines(AGE_ORDER)),
                           banner=True)

    def test_sorted_data_file(self):
        ascending = [("A", [("otto", ["oGEB"])]),
                     ("F", [("hans", ["hMUT", "hGEB"])]),
                     ("Z", [("anna", ["aNAM", "aGEB", "aHOC"]),
                            ("bernd", ["bTER", "bNAM", "bJUB"])])]
        ascending.insert(2, ("U", [("eva", ["uGEB"])]))
        descending = [("Z", [("bernd", ["bJUB", "bNAM", "bTER"]),
                             ("anna", ["aHOC", "aGEB", "aNAM"])]),
                      ("U", [("eva", ["uGEB"])]),
                      ("F", [("hans", ["hGEB", "hMUT"])]),
                      ("A", [("otto", ["oGEB"])])]
        by_last_name = [("A", [("otto", ["oGEB"])]),
                        ("F", [("hans", ["hMUT", "hGEB"])]),
                        ("U", [("eva", ["uGEB"])]),
                        ("Z", [("bernd", ["bTER", "bNAM", "bJUB"]),
                               ("anna", ["aNAM", "aGEB", "aHOC"])])]
        # The compact list is ordered by its own key; only the two dates in 3
        # days follow the stored order, the later one first: Anna's comes
        # first when her address is walked after Bernd's.
        anna_first = ["aGEB", "bNAM"] + DATE_ORDER[2:]
        cases = [
            (["/S"], ascending, DATE_ORDER),
            (["/S", "/SI"], descending, anna_first),
            (["/S", "/SL"], by_last_name, anna_first),
        ]
        for switches, walk, order in cases:
            with self.subTest(switches=switches):
                self.assertListing(
                    self.tree.run("/Q", "/V", "/DL", *switches),
                    text(verbose_lines(walk, (4, 5, 10)) + compact_lines(order)), banner=True)

    def test_limit_of_seven_days_leaves_out_servers_without_listed_dates(self):
        walk = [("Z", [("anna", ["aGEB"]), ("bernd", ["bJUB", "bNAM"])])]
        self.assertListing(self.tree.run("/Q", "/V", "/DL", "/D:7"),
                           text(verbose_lines(walk, (1, 2, 3)) +
                                compact_lines(["bNAM", "aGEB", "bJUB"])),
                           banner=True)

    def test_limit_from_the_ini_file(self):
        self.tree.write_ini({"PREFERENCES": [("SW_DAYS", "4")]})
        self.assertListing(self.tree.run("/Q", "/AL"),
                           text(compact_lines(["bNAM", "bJUB", "aGEB"])))


class Limits(ListingCase):
    def test_today_and_the_last_day_are_listed(self):
        self.tree.write_dat([
            "S:ZBOX",
            "A:Eva@ZBOX",
            "D:GEBURTSTAG,21.12.1990,0",
            "D:HOCHZEIT,28.12.2000,3",
            "D:TAUFE,29.12.2000,3",
            "D:TERMIN,&TERMIN(20.12.2026),0",
        ])
        self.assertListing(
            self.tree.run("/Q", "/V", "/AL", "/D:7"),
            text(["", "Termine:", "", "Server: ZBOX (jan) Netztyp: ZConnect", "",
                  "Adresse: Eva@ZBOX",
                  "     GEBURTSTAG  Fr 21.12.1990 » Mo 21.12.2026 >>    36 J., noch     0 Tage.",
                  "       HOCHZEIT  Do 28.12.2000 » Mo 28.12.2026 >>    26 J., noch     7 Tage.",
                  "", "1 Server, 1 Adressen, 2 Termine.", "",
                  "", "Termine in kompakter Form:", "",
                  "Eva@ZBOX                     : HOCHZEIT     >Mo 28.12.2026<    26J in     7 T.",
                  "Eva@ZBOX                     : GEBURTSTAG   >Mo 21.12.2026<    36J in     0 T.",
                  "", "2 Termine.", ""]),
            banner=True)

    def test_an_empty_data_file_lists_nothing(self):
        self.tree.write_dat([])
        self.assertListing(
            self.tree.run("/Q", "/V", "/DL"),
            text(["", "Termine:", "", "0 Server, 0 Adressen, 0 Termine.", "",
                  "", "Termine in kompakter Form:", "", "", "0 Termine.", ""]),
            banner=True)


class Paging(ListingCase):
    def paged(self, lines):
        # The first step waits at once, then every 23rd line fills a page; the
        # compact list goes on with the count of the verbose list.
        expected = PAUSE
        for number, line in enumerate(lines, start=1):
            expected += line + "\n"
            if number % 23 == 0:
                expected += PAUSE
        return expected

    def test_pages_of_23_lines_after_a_first_key_on_a_terminal(self):
        lines = verbose_lines(FILE_ORDER, (4, 5, 10)) + compact_lines(AGE_ORDER)
        expected = self.paged(lines)
        self.assertEqual(lines[22:24], ["", "Adresse: Otto@altbox.de"])
        self.assertEqual(expected.count(PAUSE), 3)
        pid, master, slave = terminal.spawn(
            self, ["/Q", "/V", "/AL", "/P"], {"JUBILOT_DIR": self.tree.prog, "LANG": "C"},
            rows=25, date=e2e.DEFAULT_DATE)
        screen = b""
        for _ in range(3):
            screen += terminal.read_until(master, e2e.cp437(PAUSE[:54]))
            terminal.wait_for_raw_keys(slave)
            os.write(master, b"x")
        screen += terminal.read_until(master, b"\n%d Termine.\r\n\r\n" % len(AGE_ORDER))
        self.assertEqual(terminal.wait_or_kill(pid), 0)
        screen += terminal.read_until(master, b"\x00", timeout=0.5)
        self.assertListing((0, screen.replace(b"\r\n", b"\n")), expected, banner=True)

    def test_a_pipe_gets_no_pauses_in_page_mode(self):
        # The same run with its output into a pipe: the keys stay unread.
        lines = verbose_lines(FILE_ORDER, (4, 5, 10)) + compact_lines(AGE_ORDER)
        self.assertListing(self.tree.run("/Q", "/V", "/AL", "/P", stdin=b"xyz"), text(lines),
                           banner=True)

    def test_batch_mode_never_waits(self):
        self.assertListing(self.tree.run("/Q", "/V", "/AL", "/P", "/B"),
                           text(verbose_lines(FILE_ORDER, (4, 5, 10)) + compact_lines(AGE_ORDER)),
                           banner=True)
