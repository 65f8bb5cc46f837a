"""The date macros of the DAT file, end to end: the examples for a run on
21 December 2026, shown by the date list (the fourth Thursday of November
2027 is the 25th)."""
import e2e


class Examples(e2e.Case):
    def test_next_occurrences_on_21_december_2026(self):
        self.tree.minimal_files()
        self.tree.write_boxes([e2e.Box("ZBOX", user="eva", net_type=2)])
        self.tree.write_dat([
            "S:ZBOX",
            "A:Eva@ZBOX",
            "D:TERMIN,&TERMIN(24.12.2026),0",
            "D:SERIE,&TAGE(100;1.1.2026),0",
            "D:WOCHE,&TAGE(*14;2.1.2026),0",
            "D:DANK,&4DO11,0",
            "D:MUTTERTAG,&2SO5,0",
            "D:PFINGSTEN,&OSTERN+49,0",
            "D:KARFREITAG,&ostern-2,0",
        ])
        code, out = self.tree.run("/Q", "/DL")
        listing = "".join(line + "\n" for line in [
            "",
            "Termine in kompakter Form:",
            "",
            "Eva@ZBOX                     : TERMIN       >Do 24.12.2026<        in     3 T.",
            "Eva@ZBOX                     : WOCHE        >Fr 01.01.2027<   364T in    11 T.",
            "Eva@ZBOX                     : KARFREITAG   >Fr 26.03.2027<        in    95 T.",
            "Eva@ZBOX                     : MUTTERTAG    >So 09.05.2027<        in   139 T.",
            "Eva@ZBOX                     : PFINGSTEN    >So 16.05.2027<        in   146 T.",
            "Eva@ZBOX                     : DANK         >Do 25.11.2027<        in   339 T.",
            "",
            "6 Termine.",
            "",
        ])
        self.assertOutputEnds((code, out), 0, listing)
        # The series of 100 days from 1 January 2026 ended on 11 April 2026:
        # it is warned about and not listed as coming.
        self.assertIn(e2e.cp437("Warnung in Zeile 4:\nD:SERIE,&TAGE(100;1.1.2026),0\n"), out)
        self.assertIn(e2e.cp437(": Datum liegt in der Vergangenheit.\n"), out)

    def test_occurrences_on_a_leap_day(self):
        # On 1 March 2027 the next Shrove Tuesday (Easter minus 47 days) is
        # 29 February 2028, as is the appointment: a real day, so the entries
        # are read and listed like any other.
        self.tree.minimal_files()
        self.tree.write_boxes([e2e.Box("ZBOX", user="eva", net_type=2)])
        self.tree.write_dat([
            "S:ZBOX",
            "A:Eva@ZBOX",
            "D:FASTNACHT,&OSTERN-47,0",
            "D:TERMIN,&TERMIN(29.02.2028),0",
        ])
        code, out = self.tree.run("/Q", "/DL", date="2027-03-01 12:00:00")
        self.assertEqual(code, 0)
        for name in ("FASTNACHT   ", "TERMIN      "):
            self.assertIn(e2e.cp437("Eva@ZBOX                     : %s >Di 29.02.2028<"
                                    "        in   365 T.\n" % name), out)
        self.assertTrue(out.endswith(b"\n2 Termine.\n\n"), out)
