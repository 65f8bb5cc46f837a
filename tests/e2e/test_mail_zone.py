"""The EDA line of a ZConnect mail: the moment the mail is written, in UTC,
followed by the zone of the local clock ("W" standard time, "S" daylight
saving time, the offset from UTC in hours, ":MM" when it has minutes). The
rest of the mail keeps the local time: the subject of an own mail, the
message serial, the log line's date.

Each case runs with its own TZ (the fixture's default is UTC) and needs the
system's zone data for it."""
import calendar
import os
import re

import e2e

ZONE_DATA = "/usr/share/zoneinfo/"

BOXES = [e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
                 domain=".zer.de"),
         e2e.Box("2:240/5", user="Jan Berger", file_name="FIDO", net_type=30,
                 real_name="Jan Berger", point_name="7")]


class MailZone(e2e.Case):
    def run_at(self, zone, local):
        """Runs once at the local time `local` ("YYYY-MM-DD hh:mm:ss") in
        `zone` with a birthday and a calendar entry due that day; gives the
        box mail's and the calendar mail's header lines."""
        if not os.path.exists(ZONE_DATA + zone):
            self.skipTest("no zone data for " + zone)
        self.new_tree()
        year, month, day = local[:10].split("-")
        self.tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika")]})
        self.tree.write_dat(["S:ZBOX", "A:Anna@ZBOX", "D:GEBURTSTAG,%s.%s.1980,0" % (day, month),
                             "S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(%s.%s.%s),0" % (day, month,
                                                                                     year)])
        self.tree.write_cfg(["GEBURTSTAG = Alles Gute", "-*-", "Hallo $VORNAME!", "-*-",
                             "ZAHNARZT = Zahnarzt", "-*-", "-*-"])
        self.tree.write_sig([])
        self.tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="2:240/5")
        code, out = self.tree.run("/Q", date=local, env={"TZ": zone})
        self.assertEqual(code, 0, out)
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file([
            e2e.log_line("Anna@ZBOX", "GEBURTSTAG", "%s.%s.%s" % (day, month, year)),
            e2e.log_line("*Termine", "ZAHNARZT", "%s.%s.%s" % (day, month, year))]))
        # The serial is the local date and time in seconds, its low byte
        # changed at random.
        wall = calendar.timegm(tuple(int(n) for n in re.split("[- :]", local)))
        headers = []
        for name in ("ZBOX.ips", "TERMIN00.zer"):
            mails = e2e.zconnect_mails(self.tree.read("xp/AUTOEXEC/" + name))
            self.assertEqual(len(mails), 1)
            lines = [line.decode("cp437") for line in mails[0][0]]
            mid = [line for line in lines if line.startswith("MID: ")][0]
            serial = int(re.search("[0-9A-F]{8}", mid).group(0), 16)
            self.assertTrue(wall & ~0xFF <= serial <= (wall | 0xFF) + 1, hex(serial))
            headers.append(lines)
        return headers

    def test_the_eda_line_is_utc_with_the_zone(self):
        cases = [
            # zone, local time, EDA
            ("UTC", "2026-12-21 09:00:00", "20261221090000W+0"),
            ("Europe/Berlin", "2026-12-21 09:00:00", "20261221080000W+1"),
            ("Europe/Berlin", "2026-07-01 09:00:00", "20260701070000S+2"),
            ("Asia/Kolkata", "2026-12-21 09:00:00", "20261221033000W+5:30"),
            ("America/St_Johns", "2026-12-21 09:00:00", "20261221123000W-3:30"),
            ("Pacific/Honolulu", "2026-12-21 09:00:00", "20261221190000W-10"),
            # The UTC date is the day before the local one, or the day after.
            ("Europe/Berlin", "2026-12-21 00:30:00", "20261220233000W+1"),
            ("America/St_Johns", "2026-12-21 22:00:00", "20261222013000W-3:30"),
        ]
        for zone, local, eda in cases:
            with self.subTest(zone=zone, local=local):
                box, own = self.run_at(zone, local)
                self.assertEqual(box[:4], ["EMP: Anna@ZBOX", "ABS: jan@ZBOX.zer.de (Jan Berger)",
                                           "BET: Alles Gute", "EDA: " + eda])
                # The subject of an own mail keeps the local date and time.
                year, month, day = local[:10].split("-")
                self.assertEqual(own[:4], [
                    "EMP: Erika", "ABS: Jubilot@2:2426/1120.17",
                    "BET: Jubilot Terminkalender am %s.%s.%s um %sh" % (day, month, year,
                                                                       local[11:]),
                    "EDA: " + eda])
