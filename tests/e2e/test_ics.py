"""/ICS:datei: every date of the DAT file as an iCalendar file, read back by
two independent readers (Python's icalendar for every field, khal as a
calendar program that imports it and lists the coming year with the dates
where /DL puts them); the file is written whole or not at all, and the run
does nothing else."""
import json
import os
import re
import shutil
import subprocess
import unittest

import e2e

BOXES = [e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
                 domain=".zer.de")]

DAT = [
    "S:ZBOX",
    "A:anna@example.org,Anna",
    "D:GEBURTSTAG,24.12.1980,3",
    "D:NAMENSTAG,26.07.,0",
    "A:bernd@example.org,Bernd",
    "D:HOCHZEIT,29.02.1996,7",
    "D:JUBILAEUM,&TAGE(*1000;30.03.2024),5",
    "A:carla@example.org,Carla; Müller, \\ Tochter",
    "D:MUTTERTAG,&2SO5,65535",
    "D:PFINGSTEN,&OSTERN+49,1",
    "S:",
    "A:*Termine",
    "D:ZAHNARZT,&TERMIN(12.03.2027),2",
    "D:ALTPAPIER,&TAGE(*14;01.01.2027),1",
    "D:KUR,&TAGE(30;01.01.2027),0",
]

CFG = []
for _occasion in ["GEBURTSTAG", "NAMENSTAG", "HOCHZEIT", "JUBILAEUM", "MUTTERTAG", "PFINGSTEN"]:
    CFG += [_occasion + " = Gruss", "-*-", "Hallo", "-*-"]

CARLA = 'Carla; Müller, \\ Tochter'

# What Python's icalendar reads from the export of 21.12.2026, 10:00 UTC,
# event by event in the order of the DAT file: UID aside, every field.
EXPECTED_EVENTS = [
    {"dtstart": "2026-12-24", "rrule": {"FREQ": ["YEARLY"]}, "rdates": [],
     "summary": "GEBURTSTAG: Anna",
     "description": "Adresse: anna@example.org\n46 Jahre am 24.12.2026", "trigger_days": -3},
    {"dtstart": "2027-07-26", "rrule": {"FREQ": ["YEARLY"]}, "rdates": [],
     "summary": "NAMENSTAG: Anna", "description": "Adresse: anna@example.org",
     "trigger_days": 0},
    {"dtstart": "2027-02-28",
     "rrule": {"BYMONTH": [2], "BYMONTHDAY": [-1], "FREQ": ["YEARLY"]}, "rdates": [],
     "summary": "HOCHZEIT: Bernd",
     "description": "Adresse: bernd@example.org\n31 Jahre am 28.02.2027", "trigger_days": -7},
    {"dtstart": "2026-12-25", "rrule": {"FREQ": ["DAILY"], "INTERVAL": [1000]}, "rdates": [],
     "summary": "JUBILAEUM: Bernd",
     "description": "Adresse: bernd@example.org\n1000 Tage am 25.12.2026", "trigger_days": -5},
    {"dtstart": "2027-05-09", "rrule": None,
     "rdates": ["2027-05-09", "2028-05-14", "2029-05-13", "2030-05-12", "2031-05-11",
                "2032-05-09", "2033-05-08", "2034-05-14", "2035-05-13", "2036-05-11"],
     "summary": "MUTTERTAG: " + CARLA, "description": "Adresse: carla@example.org",
     "trigger_days": -65535},
    {"dtstart": "2027-05-16", "rrule": None,
     "rdates": ["2027-05-16", "2028-06-04", "2029-05-20", "2030-06-09", "2031-06-01",
                "2032-05-16", "2033-06-05", "2034-05-28", "2035-05-13", "2036-06-01"],
     "summary": "PFINGSTEN: " + CARLA, "description": "Adresse: carla@example.org",
     "trigger_days": -1},
    {"dtstart": "2027-03-12", "rrule": None, "rdates": [],
     "summary": "ZAHNARZT: *Termine", "description": "Adresse: *Termine", "trigger_days": -2},
    {"dtstart": "2027-01-15", "rrule": {"FREQ": ["DAILY"], "INTERVAL": [14]}, "rdates": [],
     "summary": "ALTPAPIER: *Termine",
     "description": "Adresse: *Termine\n14 Tage am 15.01.2027", "trigger_days": -1},
    {"dtstart": "2027-01-31", "rrule": None, "rdates": [],
     "summary": "KUR: *Termine", "description": "Adresse: *Termine\n30 Tage am 31.01.2027",
     "trigger_days": 0},
]

# Reads the file with Python's icalendar and prints what it found as JSON.
READER = r"""
import json, sys
import icalendar

with open(sys.argv[1], "rb") as f:
    cal = icalendar.Calendar.from_ical(f.read())
events = []
for ev in cal.walk("VEVENT"):
    rdates = ev.get("RDATE", [])
    if not isinstance(rdates, list):
        rdates = [rdates]
    alarms = [{"action": str(a["ACTION"]), "description": str(a["DESCRIPTION"]),
               "trigger_days": int(a["TRIGGER"].dt.total_seconds() // 86400)}
              for a in ev.walk("VALARM")]
    events.append({
        "uid": str(ev["UID"]),
        "dtstamp": ev["DTSTAMP"].dt.isoformat(),
        "dtstart": ev["DTSTART"].dt.isoformat(),
        "dtstart_is_day": type(ev["DTSTART"].dt).__name__ == "date",
        "rrule": {k: list(v) for k, v in ev["RRULE"].items()} if "RRULE" in ev else None,
        "rdates": [d.dt.isoformat() for prop in rdates for d in prop.dts],
        "summary": str(ev["SUMMARY"]),
        "description": str(ev["DESCRIPTION"]),
        "alarms": alarms,
    })
print(json.dumps({"version": str(cal["VERSION"]), "prodid": str(cal["PRODID"]),
                  "events": events}))
"""


def read_with_icalendar(testcase, path):
    """What /usr/bin/python3's icalendar reads from the file (the test
    runner's interpreter may lack the Debian module); skips without it."""
    python = "/usr/bin/python3"
    if not os.path.exists(python) or subprocess.run(
            [python, "-c", "import icalendar"], capture_output=True).returncode != 0:
        testcase.skipTest("python3-icalendar is not installed")
    done = subprocess.run([python, "-c", READER, path], capture_output=True, timeout=60)
    testcase.assertEqual(done.returncode, 0, done.stderr.decode("utf-8", "replace"))
    return json.loads(done.stdout)


class IcsCase(e2e.Case):
    def setUp(self):
        super().setUp()
        self.tree.write_ini()
        self.tree.write_dat(DAT)
        self.tree.write_cfg(CFG)
        self.tree.write_sig(["Gruss, Jan"])
        self.tree.write_boxes(BOXES, default_box="ZBOX")

    def export(self, *args, date=e2e.DEFAULT_DATE):
        return self.tree.run(*args, date=date)


class Export(IcsCase):
    def test_the_run_writes_the_calendar_and_nothing_else(self):
        before = self.tree.listdir("prog")
        os.makedirs(os.path.join(self.tree.root, "Kalender"))
        self.assertOutput(self.export("/ics:Kalender/Familie.ics"), 0, "".join([
            "\n",
            "Jubilot v2.30  (c) 1996-2026 Jan Berger, 2:2426/1120.17\n",
            "Freeware. Fragen, Fehler und Anregungen bitte an jubilot@example.org\n",
            "\n",
            "Daten werden eingelesen ...\n",
            "SADDADDADDSADDD\n",
            "\n",
            "9 Termine in Kalender/Familie.ics geschrieben.\n",
        ]))
        # The name as typed, relative to the working directory; no mail,
        # no log, no work file.
        self.assertEqual(self.tree.listdir("Kalender"), ["Familie.ics"])
        self.assertEqual(self.tree.listdir("prog"), sorted(before + ["JUBILOT.LCK"]))
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        data = self.tree.read("Kalender/Familie.ics")
        self.assertTrue(data.endswith(b"END:VCALENDAR\r\n"))
        for line in data[:-2].split(b"\r\n"):
            self.assertNotIn(b"\n", line)
            self.assertNotIn(b"\r", line)
            self.assertLessEqual(len(line), 75, line)
            line.decode("utf-8")  # every line whole characters

    def test_icalendar_reads_every_field(self):
        self.assertEqual(self.export("/Q", "/ICS:Familie.ics"), (0, b""))
        found = read_with_icalendar(self, os.path.join(self.tree.root, "Familie.ics"))
        self.assertEqual(found["version"], "2.0")
        self.assertEqual(found["prodid"], "-//Jubilot//Jubilot v2.30//DE")
        events = found["events"]
        uids = [event.pop("uid") for event in events]
        for event in events:
            self.assertEqual(event.pop("dtstamp"), "2026-12-21T10:00:00+00:00")
            self.assertTrue(event.pop("dtstart_is_day"), event)
            alarms = event.pop("alarms")
            self.assertEqual(len(alarms), 1)
            self.assertEqual(alarms[0]["action"], "DISPLAY")
            self.assertEqual(alarms[0]["description"], event["summary"])
            event["trigger_days"] = alarms[0]["trigger_days"]
        self.assertEqual(events, EXPECTED_EVENTS)
        self.assertEqual(len(set(uids)), len(uids))
        for uid in uids:
            self.assertRegex(uid, r"^[0-9a-f]{16}@jubilot$")

    def test_the_uids_stay_from_one_export_to_the_next(self):
        self.export("/Q", "/ICS:erste.ics")
        first = read_with_icalendar(self, os.path.join(self.tree.root, "erste.ics"))
        # Weeks later, in another order (sorted) and with another entry in
        # front: the dates move on, the identifiers stay.
        self.tree.write_dat(DAT[:1] + ["A:dora@example.org,Dora", "D:GEBURTSTAG,01.01.2000,1"]
                            + DAT[1:])
        self.export("/Q", "/S", "/ICS:zweite.ics", date="2027-01-20 08:00:00")
        second = read_with_icalendar(self, os.path.join(self.tree.root, "zweite.ics"))
        by_summary = {event["summary"]: event["uid"] for event in second["events"]}
        self.assertEqual(len(by_summary), len(first["events"]) + 1)
        for event in first["events"]:
            self.assertEqual(by_summary[event["summary"]], event["uid"], event["summary"])

    def test_khal_lists_the_coming_year_where_the_date_list_puts_it(self):
        khal = shutil.which("khal")
        if khal is None:
            self.skipTest("khal is not installed")
        self.assertEqual(self.export("/Q", "/ICS:Familie.ics")[0], 0)
        code, out = self.export("/Q", "/DL")
        self.assertEqual(code, 0)
        # The date list: label (address and occasion) and the next date.
        listed = {}
        for line in out.decode("cp437").splitlines():
            match = re.match(r"^(.{29}): (\S+) +>\w\w (\d\d)\.(\d\d)\.(\d{4})<", line)
            if match:
                listed[match.group(2)] = "%s-%s-%s" % (match.group(5), match.group(4),
                                                       match.group(3))
        self.assertEqual(len(listed), 9)
        home = os.path.join(self.tree.root, "khal")
        vdir = os.path.join(home, "calendar")
        os.makedirs(vdir)
        config = os.path.join(home, "config")
        with open(config, "w") as f:
            f.write("[calendars]\n[[jubilot]]\npath = %s\ntype = calendar\n"
                    "[locale]\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                    "timeformat = %%H:%%M\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                    "local_timezone = UTC\ndefault_timezone = UTC\n" % vdir)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_CONFIG_HOME": home, "XDG_DATA_HOME": home, "XDG_CACHE_HOME": home,
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TZ": "UTC"}

        def run_khal(*args):
            done = subprocess.run([khal, "-c", config] + list(args), capture_output=True,
                                  env=env, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8", "replace"))
            return done.stdout.decode("utf-8")

        run_khal("import", "--batch", "-a", "jubilot", os.path.join(self.tree.root,
                                                                    "Familie.ics"))
        shown = run_khal("list", "--format", "{start-date} {title}", "--day-format", "",
                         "2026-12-21", "2027-12-22")
        first = {}
        count = {}
        for line in shown.splitlines():
            day, title = line.split(" ", 1)
            occasion = title.split(": ", 1)[0]
            first.setdefault(occasion, day)
            count[occasion] = count.get(occasion, 0) + 1
        self.assertEqual(first, listed)
        # Each yearly date once in the year, the series every 14 and 1000 days.
        self.assertEqual(count, {"GEBURTSTAG": 1, "NAMENSTAG": 1, "HOCHZEIT": 1,
                                 "JUBILAEUM": 1, "MUTTERTAG": 1, "PFINGSTEN": 1,
                                 "ZAHNARZT": 1, "ALTPAPIER": 25, "KUR": 1})
        # The leap day of a leap year, and a Whit Sunday of the listed ones.
        later = run_khal("list", "--format", "{start-date} {title}", "--day-format", "",
                         "2028-01-01", "2028-12-31")
        self.assertIn("2028-02-29 HOCHZEIT: Bernd", later.splitlines())
        self.assertIn("2028-06-04 PFINGSTEN: " + CARLA, later.splitlines())


class Library(IcsCase):
    def loaded_libraries(self, *args):
        """The shared libraries the run loaded, as the dynamic loader tells
        them (LD_DEBUG=files), with the exit code."""
        trace = os.path.join(self.tree.root, "loader")
        code, _ = self.tree.run(*args, env={"LD_DEBUG": "files", "LD_DEBUG_OUTPUT": trace})
        names = set()
        for name in os.listdir(self.tree.root):
            if name.startswith("loader."):
                with open(os.path.join(self.tree.root, name), "rb") as f:
                    names |= set(re.findall(rb"file=(\S+)", f.read()))
                os.remove(os.path.join(self.tree.root, name))
        return code, names

    def test_only_the_export_loads_libical(self):
        code, names = self.loaded_libraries("/B")
        self.assertEqual(code, 0)
        self.assertFalse([n for n in names if b"libical" in n], names)
        code, names = self.loaded_libraries("/ICS:termine.ics")
        self.assertEqual(code, 0)
        self.assertTrue([n for n in names if b"libical.so" in n], names)


class WholeOrNothing(IcsCase):
    def test_a_full_disk_keeps_the_old_calendar(self):
        disk = self.mount_tmpfs("voll", "64k")
        with open(os.path.join(disk, "Familie.ics"), "wb") as f:
            f.write(b"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n")
        e2e.fill_disk(disk)
        self.assertOutput(self.export("/Q", "/ICS:voll/Familie.ics"), 101,
                          "Fehler: Schreibfehler bei voll/Familie.ics\n")
        self.assertEqual(self.tree.read("voll/Familie.ics"),
                         b"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n")
        self.assertEqual(self.tree.listdir("voll"), ["FILLER", "Familie.ics"])

    def test_a_directory_or_a_missing_one_is_a_write_error_that_leaves_nothing(self):
        os.makedirs(os.path.join(self.tree.root, "Familie.ics"))
        before = self.tree.listdir(".")
        for target in ["Familie.ics", "fehlt/Familie.ics"]:
            with self.subTest(target=target):
                self.assertOutput(self.export("/Q", "/ICS:" + target), 101,
                                  "Fehler: Schreibfehler bei %s\n" % target)
                self.assertEqual(self.tree.listdir("."), before)
                self.assertEqual(self.tree.listdir("Familie.ics"), [])


if __name__ == "__main__":
    unittest.main()
