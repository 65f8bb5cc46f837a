"""The FidoNet check: the reports of /FC0, /FC1 and /FC2 on nodelist sets
of our own and on CrossPoint's own index, the stop without an index, hostile
indexes, and the check before a mail is sent with every decision, answered
through standard input and through a pseudo-terminal, over several runs."""
import os
import shutil
import struct
import termios
import time
import unittest

import e2e
import nodelist
import terminal
from terminal import read_until, wait_or_kill

FIXTURES = "/work/shared/fixtures/crosspoint/FIDO"

BOXES = [
    e2e.Box("2:240/5", user="Jan Berger", file_name="02400005", net_type=30,
            real_name="Jan Berger", point_name="7"),
    e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2, real_name="Jan Berger",
            point_name="jpoint", domain=".zer.de"),
]

CFG = ["GEBURTSTAG = Alles Gute", "-*-", "Hallo $VORNAME!", "-*-"]

# A date that is never due in the runs below (21 to 24 December 2026).
NOT_DUE = "D:GEBURTSTAG,01.06.1980,3"
# Due on 21 December 2026 and the two days after it.
DUE = "D:GEBURTSTAG,24.12.1980,3"

UE = "ü"  # 81h in code page 437


def our_nodelist():
    """Nodes 2:240/5 (Hans Muster), 2:240/6, 2:2400/3 (Jürgen Müller) and
    the points 2:240/5.1 (Paul Punkt) and 2:240/5.7 (Hans Muster)."""
    n = nodelist.Nodelist()
    nodes = n.add_list("NODELIST.123")
    points = n.add_list("POINTS.PVT", point_list=True)
    n.node(nodes, 2, 240, 5, "Box_Fünf,Hamburg,Hans_Muster,49-40-555555,9600,CM")
    n.node(nodes, 2, 240, 6, "Sechs,Hamburg,Sven_Sechs,49-40-666666,2400")
    n.node(nodes, 2, 2400, 3, "Berlin_Drei,Berlin,Jürgen_Müller,49-30-333333,9600")
    n.point(points, 2, 240, 5, 7, "Hans_Point,Hamburg,Hans_Muster,-Unpublished-,9600")
    n.point(points, 2, 240, 5, 1, "Punkt_Eins,Hamburg,Paul_Punkt,-Unpublished-,9600")
    return n


def dat(servers):
    """DAT lines: `servers` maps a box name to (address, date line) pairs."""
    lines = []
    for server, addresses in servers:
        lines.append("S:" + server)
        for address, date in addresses:
            lines += ["A:" + address, date]
    return lines


def report_lines(lines):
    return "".join(line + "\n" for line in lines)


class FidoCase(e2e.Case):
    def files(self, dat_lines, ini=None, index=True):
        self.tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika")] + (ini or [])})
        self.tree.write_dat(dat_lines)
        self.tree.write_cfg(CFG)
        self.tree.write_sig([])
        self.tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="2:240/5")
        if index:
            our_nodelist().write(self.tree.xp)

    def use_fixture_index(self):
        if not os.path.isdir(FIXTURES):
            self.skipTest("no CrossPoint fixtures")
        for name in os.listdir(FIXTURES):
            shutil.copy(os.path.join(FIXTURES, name), os.path.join(self.tree.xp, "FIDO", name))

    def fresh_tree(self):
        """A new scratch tree in place of the current one."""
        self.tree.close()
        self.new_tree()

    def index_path(self):
        return self.tree.xp + "FIDO/nodelist.idx"


class Reports(FidoCase):
    DAT = dat([
        ("2:240/5", [("Hans Muster@2:240/5", NOT_DUE),
                     ("Hans Mustermann@2:240/5", NOT_DUE),
                     ("Otto@2:240/5.9", NOT_DUE),
                     ("Paula@2:240/5.1", NOT_DUE),
                     ("Otto@2:240/99.1", NOT_DUE),
                     ("eva@example.com", NOT_DUE),
                     ("jürgen müller@2:2400/3", NOT_DUE)]),
        ("2:240/99", [("Hans@2:240/99", NOT_DUE)]),
        ("ZBOX", [("anna@zbox.de", NOT_DUE)]),
    ])

    HEAD = ["", "FTN-Adress-Check:", "", "", "Server: 2:240/5"]
    WARNINGS = ["Hans Mustermann@2:240/5",
                " -> Warnung: Nodename stimmt nicht " + UE + "berein: Hans Muster", "",
                "Otto@2:240/5.9", " -> Warnung: Point nicht in der Pointliste", ""]
    POINT = ["Paula@2:240/5.1",
             " -> Fehler:  Pointname stimmt nicht " + UE + "berein: Paul Punkt", "",
             "Otto@2:240/99.1"]
    REST = [" -> Fehler:  Node nicht in der Nodeliste", "",
            "eva@example.com", " -> Fehler:  keine Fido Adresse", ""]
    OTHER_SERVERS = ["", "Server: 2:240/99", " -> Fehler:  Node nicht in der Nodeliste", "",
                     "Hans@2:240/99", " -> Fehler:  Node nicht in der Nodeliste", "", "",
                     "Server: ZBOX", " -> Fehler:  keine Fido Adresse", "", ""]

    def test_the_report_of_each_switch(self):
        self.files(self.DAT)
        cases = [
            ("/FC0", self.HEAD + [""] + self.POINT + self.REST + self.OTHER_SERVERS
             + ["11 Adressen getestet, 0 Warnungen, 6 Fehler.", ""]),
            ("/FC1", self.HEAD + [""] + self.WARNINGS + self.POINT
             + [" -> Warnung: Point nicht in der Pointliste"] + self.REST + self.OTHER_SERVERS
             + ["11 Adressen getestet, 2 Warnungen, 6 Fehler.", ""]),
            ("/FC2", self.HEAD + [" -> ok, Sysop: Hans Muster", "", "Hans Muster@2:240/5",
                                  " -> ok.", ""] + self.WARNINGS + self.POINT
             + [" -> Warnung: Point nicht in der Pointliste"] + self.REST
             + ["jürgen müller@2:2400/3", " -> ok.", ""] + self.OTHER_SERVERS
             + ["11 Adressen getestet, 2 Warnungen, 6 Fehler.", ""]),
        ]
        for switch, lines in cases:
            with self.subTest(switch=switch):
                self.assertOutput(self.tree.run("/Q", switch), 0, report_lines(lines))
        # The check changes no file and writes no mail.
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertFalse(self.tree.exists("prog/JUBILOT.LOG"))

    def test_the_report_follows_the_run_and_pages(self):
        # Without /Q the report comes after the run's count line; with /P
        # a pipe still gets no paging prompt (a terminal gets one first and
        # after each page).
        self.files(dat([("2:240/5", [("Hans Muster@2:240/5", NOT_DUE)])]))
        code, out = self.tree.run("/FC2")
        self.assertEqual(code, 0)
        self.assertTrue(out.endswith(e2e.cp437(
            "\n0 Mail(s) erzeugt.\n" + report_lines(
                self.HEAD + [" -> ok, Sysop: Hans Muster", "", "Hans Muster@2:240/5",
                             " -> ok.", "", "", "2 Adressen getestet, 0 Warnungen, 0 Fehler.",
                             ""]))), out)
        self.assertOutput(self.tree.run("/Q", "/P", "/FC0", stdin=b"xy"), 0,
                          report_lines(["", "FTN-Adress-Check:", "", "",
                                               "Server: 2:240/5", "", "",
                                               "2 Adressen getestet, 0 Warnungen, 0 Fehler.",
                                               ""]))

    def test_an_empty_data_file_gives_the_heading_and_zeros(self):
        self.files([])
        self.assertOutput(self.tree.run("/Q", "/FC1"), 0, report_lines(
            ["", "FTN-Adress-Check:", "", "", "0 Adressen getestet, 0 Warnungen, 0 Fehler.", ""]))

    def test_without_an_index_the_check_stops_with_17(self):
        self.files(self.DAT)
        broken = bytearray(our_nodelist().index())
        broken[0:3] = b"XDI"
        cases = [
            ("no index", lambda: os.remove(self.index_path())),
            ("no configuration", lambda: os.remove(self.tree.xp + "FIDO/nodelst.cfg")),
            ("wrong signature", lambda: self.tree.write("xp/FIDO/nodelist.idx", bytes(broken))),
            ("net table at the end", lambda: self.tree.write(
                "xp/FIDO/nodelist.idx", nodelist.header(64, 0, 64))),
        ]
        for what, breakage in cases:
            with self.subTest(what):
                our_nodelist().write(self.tree.xp)
                breakage()
                self.assertOutput(self.tree.run("/Q", "/FC2"), 17,
                                  "Fehler: Nodelistenindex nicht gefunden\n")

    def test_a_large_index_is_read_by_its_blocks(self):
        # 2,000 nets of 40 nodes in two nodelists, blocks of 200 records:
        # 400 addresses all over it, a few of them wrong.
        n = nodelist.Nodelist()
        lists = [n.add_list("NODELIST.001"), n.add_list("NODELIST.002")]
        for net in range(1, 2001):
            for node in range(1, 41):
                n.node(lists[net % 2], 1 + net % 4, net, node,
                       "S,L,Sysop_%d_%d,P,9600,CM" % (net, node))
        addresses = []
        for i in range(400):
            net = 1 + i * 5
            node = 1 + i % 40
            if i % 100 == 42:
                node = 41
            name = "Jemand" if i % 100 == 7 else "Sysop %d %d" % (net, node)
            addresses.append(("%s@%d:%d/%d" % (name, 1 + net % 4, net, node), NOT_DUE))
        self.files(dat([("2:240/5", addresses)]), index=False)
        n.write(self.tree.xp)
        self.assertGreater(os.path.getsize(self.index_path()), 480000)
        started = time.monotonic()
        code, out = self.tree.run("/Q", "/FC1")
        self.assertLess(time.monotonic() - started, 60)
        self.assertEqual(code, 0, out)
        text = out.decode("cp437")
        self.assertTrue(text.endswith(
            "\n\n401 Adressen getestet, 4 Warnungen, 5 Fehler.\n\n"), text[-300:])
        self.assertIn("\nJemand@1:36/8\n -> Warnung: Nodename stimmt nicht " + UE
                      + "berein: Sysop 36 8\n", text)
        self.assertIn("\nSysop 211 41@4:211/41\n -> Fehler:  Node nicht in der Nodeliste\n",
                      text)


class Genuine(FidoCase):
    def test_crosspoints_own_index(self):
        self.files(dat([("2:240/5", [
            ("Hans Muster@2:240/5.7", NOT_DUE),
            ("Paul Punkt@2:240/5.1", NOT_DUE),
            ("Karl Kurz@2:240/10", NOT_DUE),
            ("Zenzi Zwei@2:2400/1.2", NOT_DUE),
            ("Bert@2:2400/3.4", NOT_DUE),
            ("Hans Muster@2:240/5.2", NOT_DUE),
            ("Juergen Mueller@2:2400/3", NOT_DUE),
            ("Gast@2:240/0.1", NOT_DUE),
        ])]), index=False)
        self.use_fixture_index()
        self.assertOutput(self.tree.run("/Q", "/FC2"), 0, report_lines([
            "", "FTN-Adress-Check:", "", "", "Server: 2:240/5", " -> ok, Sysop: Hans Muster", "",
            "Hans Muster@2:240/5.7", " -> ok.", "",
            "Paul Punkt@2:240/5.1", " -> ok.", "",
            "Karl Kurz@2:240/10", " -> ok.", "",
            "Zenzi Zwei@2:2400/1.2", " -> ok.", "",
            "Bert@2:2400/3.4", " -> Fehler:  Pointname stimmt nicht " + UE + "berein: Bert Punkt",
            "",
            "Hans Muster@2:240/5.2", " -> Warnung: Point nicht in der Pointliste", "",
            "Juergen Mueller@2:2400/3",
            " -> Warnung: Nodename stimmt nicht " + UE + "berein: J" + UE + "rgen M" + UE
            + "ller", "",
            # A node-0 entry of the 4D point list: its table is garbage.
            "Gast@2:240/0.1", " -> Warnung: Point nicht in der Pointliste", "",
            "", "9 Adressen getestet, 3 Warnungen, 1 Fehler.", ""]))

    def test_a_table_past_the_end_of_crosspoints_index_is_a_read_failure(self):
        self.files(dat([("2:240/5", [("Hans Muster@2:240/5", NOT_DUE),
                                     ("Gast@2:2400/0.1", NOT_DUE)])]), index=False)
        self.use_fixture_index()
        self.assertOutput(self.tree.run("/Q", "/FC0"), 100, report_lines(
            ["", "FTN-Adress-Check:", "", "", "Server: 2:240/5", ""])
            + "Fehler: Lesefehler bei " + self.index_path() + "\n")


class Hostile(FidoCase):
    def layout(self):
        """The index bytes of our nodelist and the offsets of its parts."""
        data = bytearray(our_nodelist().index())
        net_table, count, block_base = struct.unpack_from("<iHi", data, 4)
        return data, net_table, block_base

    def test_parts_outside_their_files_end_with_a_read_failure(self):
        data, net_table, block_base = self.layout()
        list_path = self.tree.xp + "FIDO/NODELIST.123"

        def patched(offset, fmt, value):
            copy = bytearray(data)
            struct.pack_into(fmt, copy, offset, value)
            return bytes(copy)

        # The first record of the block is 2:240 in the nodelist; its node
        # table begins with node 5.
        first_table = struct.unpack_from("<i", data, block_base + 8)[0]
        index = self.index_path()
        fault = "Fehler in Nodelisten-Index!\a\n"
        cases = [
            ("cut in the block", bytes(data[:-5]), index, ""),
            ("block offset past the end", patched(net_table + 6, "<i", 1 << 30), index, ""),
            ("record count beyond the file", patched(net_table + 4, "<H", 65535), index, fault),
            ("negative block base", patched(10, "<i", -(1 << 31)), index, ""),
            ("node table past the end", patched(block_base + 8, "<i", 0x7FFFFFFF), index, ""),
            ("node count beyond the file", patched(block_base + 4, "<H", 65535), index, ""),
            ("line past the end of the list", patched(first_table + 2, "<i", 100000),
             list_path, ""),
        ]
        self.files(dat([("2:240/5", [("Hans Muster@2:240/5", NOT_DUE)])]))
        prefix = report_lines(["", "FTN-Adress-Check:", "", "", "Server: 2:240/5"])
        for what, bytes_, path, console in cases:
            with self.subTest(what):
                self.tree.write("xp/FIDO/nodelist.idx", bytes_)
                self.assertOutput(self.tree.run("/Q", "/FC1"), 100,
                                  prefix + console + "Fehler: Lesefehler bei " + path + "\n")

    def test_a_net_table_outside_the_index_stops_the_opening(self):
        data, _, _ = self.layout()
        struct.pack_into("<H", data, 8, 60000)
        self.files(dat([("2:240/5", [("Hans Muster@2:240/5", NOT_DUE)])]))
        self.tree.write("xp/FIDO/nodelist.idx", bytes(data))
        self.assertOutput(self.tree.run("/Q", "/FC1"), 100,
                          "Fehler: Lesefehler bei " + self.index_path() + "\n")


def log_line(address, date="21.12.2026"):
    return e2e.log_line(address, "GEBURTSTAG", date)


class Sending(FidoCase):
    """A due birthday of a FidoNet recipient whose check fails or passes."""

    QUESTION_4 = "\nUngelistetes System: 2:240/99 (Otto@2:240/99)\n\nTrotzdem absenden (j/n)? "

    def texts(self, address, warning, sent):
        return ("\n" + address + "\n" + warning + "\n"
                + ("  Die Mail wurde trotzdem abgeschickt!\n" if sent
                   else "  Die Mail wurde nicht abgeschickt!\n") + "\n")

    def assertSent(self, address, sent, date="21.12.2026"):
        if sent:
            mail = self.tree.read("xp/AUTOEXEC/02400005.ips").decode("cp437")
            self.assertIn("EMP: " + address + "\r\n", mail)
            self.assertIn("\r\n\r\nHallo ", mail)
        else:
            self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), [])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"),
                         e2e.text_file([log_line(("" if sent else "!") + address, date)]))

    def test_every_decision(self):
        unlisted = "  Warnung: Ungelistetes System: 2:240/99"
        point = ("  Warnung: Username stimmt nicht mit Pointlisteneintrag " + UE + "berein:\n"
                 "           Paul Punkt@2:240/5.1")
        node = ("  Warnung: Username stimmt nicht mit Nodelisteneintrag " + UE
                + "berein (Onlineuser?):\n           Hans Muster@2:240/5")
        missing = "  Warnung: User steht nicht in der Pointliste!"
        cases = [
            # action, switches, stdin, address, sent, console before the texts
            ("QUERY", [], b"J\n", "Otto@2:240/99", True, self.QUESTION_4 + "J\n", unlisted),
            ("QUERY", [], b"j", "Otto@2:240/99", True, self.QUESTION_4 + "J\n", unlisted),
            ("QUERY", [], b"N\n", "Otto@2:240/99", False, self.QUESTION_4 + "N\n", unlisted),
            ("QUERY", [], b"x\n?n", "Otto@2:240/99", False, self.QUESTION_4 + "N\n", unlisted),
            # A closed input answers no.
            ("QUERY", [], b"", "Otto@2:240/99", False, self.QUESTION_4 + "N\n", unlisted),
            ("QUERY", [], b"j", "Otto@2:240/5.9", True,
             "\nUser steht nich in der Pointliste: Otto@2:240/5.9\n\nTrotzdem absenden (j/n)? J\n",
             missing),
            ("QUERY", [], b"n", "Paula@2:240/5.1", False,
             "\nUsername stimmt nicht mit Pointlisteneintrag " + UE + "berein:\n"
             "Jubilot:   Paula@2:240/5.1\nNodeliste: Paul Punkt@2:240/5.1\n\n"
             "Trotzdem absenden (j/n)? N\n", point),
            ("QUERY", ["/B"], b"j", "Otto@2:240/99", False, "", unlisted),
            ("QUERY", ["/B"], b"", "Otto@2:240/5.9", True, "", missing),
            ("TRASH", [], b"", "Paula@2:240/5.1", False, "", point),
            ("TRASH", [], b"", "Otto@2:240/5.9", True, "", missing),
            ("TRASH", [], b"", "Hans Mustermann@2:240/5", True, "", node),
            ("TRASH", [], b"", "Otto@2:240/99.1", False, "", unlisted),
            ("SEND", [], b"", "Otto@2:240/99", True, "", unlisted),
            ("SEND", ["/B"], b"", "Paula@2:240/5.1", True, "", point),
        ]
        for action, switches, stdin, address, sent, question, warning in cases:
            with self.subTest(action=action, switches=switches, stdin=stdin, address=address):
                self.fresh_tree()
                self.files(dat([("2:240/5", [(address, DUE)])]),
                           ini=[("FIDO_ADDRESS_CHECK", "JA"), ("ACTION_CHECK_FAIL", action)])
                self.assertOutput(self.tree.run("/Q", *switches, stdin=stdin), 0,
                                  question + self.texts(address, warning, sent))
                self.assertSent(address, sent)

    def test_a_listed_recipient_and_a_check_that_is_off(self):
        self.files(dat([("2:240/5", [("Hans Muster@2:240/5", DUE)])]),
                   ini=[("FIDO_ADDRESS_CHECK", "JA")])
        self.assertOutput(self.tree.run("/Q"), 0, "")
        self.assertSent("Hans Muster@2:240/5", True)
        # The check is off: no index is needed, nothing is asked.
        self.fresh_tree()
        self.files(dat([("2:240/5", [("Otto@2:240/99", DUE)])]),
                   ini=[("FIDO_ADDRESS_CHECK", "NEIN")], index=False)
        self.assertOutput(self.tree.run("/Q"), 0, "")
        self.assertSent("Otto@2:240/99", True)

    def test_the_check_needs_the_index(self):
        self.files(dat([("ZBOX", [("anna@zbox.de", DUE)]),
                        ("2:240/5", [("Otto@2:240/99", DUE)])]),
                   ini=[("FIDO_ADDRESS_CHECK", "JA")], index=False)
        self.assertOutput(self.tree.run("/Q"), 17, "Fehler: Nodelistenindex nicht gefunden\n")
        # The ZConnect mail before it stays written and logged.
        self.assertEqual(self.tree.listdir("xp/AUTOEXEC"), ["ZBOX.ips"])
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"),
                         e2e.text_file([log_line("anna@zbox.de")]))

    def test_the_report_mail_tells_the_decision(self):
        self.files(dat([("2:240/5", [("Otto@2:240/99", DUE)])]),
                   ini=[("FIDO_ADDRESS_CHECK", "JA"), ("ACTION_CHECK_FAIL", "TRASH")])
        code, _ = self.tree.run("/Q", "/R")
        self.assertEqual(code, 0)
        report = self.tree.read("xp/AUTOEXEC/REPORT00.zer").decode("cp437")
        self.assertIn("\r\nOtto@2:240/99 via 2:240/5, GEBURTSTAG, 21.12.2026\r\n"
                      "  Warnung: Ungelistetes System: 2:240/99\r\n"
                      "  Die Mail wurde nicht abgeschickt!\r\n\r\n", report)

    def test_a_held_back_mail_is_not_asked_about_again(self):
        self.files(dat([("2:240/5", [("Otto@2:240/99", DUE)])]),
                   ini=[("FIDO_ADDRESS_CHECK", "JA"), ("ACTION_CHECK_FAIL", "QUERY")])
        unlisted = "  Warnung: Ungelistetes System: 2:240/99"
        self.assertOutput(self.tree.run("/Q", stdin=b"n"), 0,
                          self.QUESTION_4 + "N\n" + self.texts("Otto@2:240/99", unlisted, False))
        # The next two days of the lead window: no question, nothing logged.
        for date in ("2026-12-22 10:00:00", "2026-12-23 10:00:00"):
            with self.subTest(date=date):
                self.assertOutput(self.tree.run("/Q", stdin=b"j", date=date), 0, "")
                self.assertSent("Otto@2:240/99", False)
        # Once the node is listed, the mail goes out on the next day.
        n = our_nodelist()
        n.node(1, 2, 240, 99, "Neu,Hamburg,Otto,49-40-999999,9600")
        n.write(self.tree.xp)
        self.assertOutput(self.tree.run("/Q", date="2026-12-24 10:00:00"), 0, "")
        self.assertTrue(self.tree.exists("xp/AUTOEXEC/02400005.ips"))
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG"), e2e.text_file(
            [log_line("!Otto@2:240/99"), log_line("Otto@2:240/99", "24.12.2026")]))


class TerminalAnswer(FidoCase):
    def spawn(self, *args):
        return terminal.spawn(self, args, {"JUBILOT_DIR": self.tree.prog, "LANG": "C",
                                           "TZ": "UTC"}, date=e2e.DEFAULT_DATE)

    def test_the_question_is_answered_with_one_key(self):
        for key, sent in ((b"j", True), (b"N", False)):
            with self.subTest(key=key):
                self.fresh_tree()
                self.files(dat([("2:240/5", [("Otto@2:240/99", DUE)])]),
                           ini=[("FIDO_ADDRESS_CHECK", "JA"), ("ACTION_CHECK_FAIL", "QUERY")])
                pid, master, slave = self.spawn("/Q")
                out = read_until(master, b"(j/n)? ")
                self.assertTrue(out.endswith(b"(j/n)? "), out)
                # Typed only once the prompt reads raw keys: before, the
                # terminal itself would echo it.
                terminal.wait_for_raw_keys(slave)
                # A key that is no answer is ignored and not echoed.
                os.write(master, b"x")
                time.sleep(0.3)
                os.write(master, key)
                out += read_until(master, b"abgeschickt!")
                code = wait_or_kill(pid)
                out += read_until(master, b"\x00", timeout=0.5)
                self.assertEqual(code, 0)
                answer = "J" if sent else "N"
                self.assertEqual(out.replace(b"\r\n", b"\n").decode("cp437"),
                                 Sending.QUESTION_4 + answer + "\n\nOtto@2:240/99\n"
                                 "  Warnung: Ungelistetes System: 2:240/99\n"
                                 + ("  Die Mail wurde trotzdem abgeschickt!\n\n" if sent
                                    else "  Die Mail wurde nicht abgeschickt!\n\n"))
                self.assertEqual(self.tree.exists("xp/AUTOEXEC/02400005.ips"), sent)
                lflag = termios.tcgetattr(slave)[3]
                self.assertTrue(lflag & termios.ECHO, "echo left off")


if __name__ == "__main__":
    unittest.main()
