"""The fixture of the delivery tests (test_delivery_*.py): the program's
files and CrossPoint's boxes for a tree, the DAT lines whose dates fall due
on 21 December 2026, the mails and log lines the program writes for them,
and the case that compares mails in AUTOEXEC and the log.

Mails are compared byte for byte with what the test expects, the MID serial
masked (its low byte is random)."""
import e2e
import test_generation as generation
from e2e import log_line
from test_generation import EDA, zconnect
from test_import import kali_dash, mail as buffer_mail

# The fixture: the boxes of test_generation (ZBOX a ZConnect box, ALTBOX of
# net type 3, 2:240/5 the FidoNet box for the program's own mails) and a
# box whose buffer name has small letters.
BOXES = generation.BOXES + [
    e2e.Box("MIXBOX", user="mia", file_name="MixBox", net_type=2, real_name="Mia Klein",
            point_name="mpoint", domain=".mix.de"),
]

OLD_LOG = ["# Jubilot-Log", log_line("Alt@ZBOX", "GEBURTSTAG", "01.12.2026")]


def write_files(tree, dat, log=OLD_LOG, cfg=generation.CFG, sig=generation.SIG):
    """The program's files, CrossPoint's boxes and a log (none: no log)."""
    tree.write_ini({"PREFERENCES": [("TERMINKALENDER", "Erika"),
                                    ("FIDO_ORIGIN", "Gruss aus Kiel")]})
    tree.write_dat(dat)
    tree.write_cfg(cfg)
    tree.write_sig(sig)
    tree.write_boxes(BOXES, default_box="ZBOX", default_fido_box="2:240/5")
    if log is not None:
        tree.write_lines("prog/JUBILOT.LOG", log)


ZBOX_HEADER = ["ABS: jan@ZBOX.zer.de (Jan Berger)", "BET: Herzlichen Glückwunsch!", EDA,
               "MID: SERIAL@jan.ZBOX.zer.de", "ROT: ", "MAILER: XP  / Jubilot v2.30", "LEN",
               "X-XP-NTP: 2", "X-XP-ARC:"]


def zbox_mail(address, first_name, age):
    return zconnect(["EMP: " + address] + ZBOX_HEADER,
                    ["Hallo %s," % first_name, "", "zum %d. Geburtstag alles Gute!" % age,
                     "Gruss, Jan"])


def plain_message(address, first_name, age):
    return e2e.text_file(["Empfaenger:  " + address, "Betreff:     Herzlichen Glückwunsch!",
                          "Server:      ALTBOX", "", "Hallo %s," % first_name, "",
                          "zum %d. Geburtstag alles Gute!" % age, "Gruss, Jan"])


def masked(data):
    return generation.masked_serials(data)[0]


# Due on Monday 21 December 2026: three ZConnect mails.
ZBOX_DAT = ["S:ZBOX",
            "A:Anna Meier@ZBOX,Anni", "D:GEBURTSTAG,24.12.1980,3",
            "A:Bernd@ZBOX", "D:GEBURTSTAG,22.12.1970,1",
            "A:Carla Roth@ZBOX", "D:GEBURTSTAG,21.12.1990,0",
            "A:Dora@ZBOX", "D:GEBURTSTAG,01.06.1990,3"]  # not due
NOTHING_DUE = ["S:ZBOX"] + ZBOX_DAT[7:]
ZBOX_MAILS = [zbox_mail("Anna Meier@ZBOX", "Anna", 46), zbox_mail("Bernd@ZBOX", "Bernd", 56),
              zbox_mail("Carla Roth@ZBOX", "Carla", 36)]
ZBOX_LOG = [log_line("Anna Meier@ZBOX", "GEBURTSTAG"), log_line("Bernd@ZBOX", "GEBURTSTAG"),
            log_line("Carla Roth@ZBOX", "GEBURTSTAG")]

# Three plain messages through ALTBOX.
PLAIN_DAT = ["S:ALTBOX",
             "A:Otto@altbox.de", "D:GEBURTSTAG,21.12.1960,0",
             "A:Paula@altbox.de", "D:GEBURTSTAG,22.12.1970,1",
             "A:Quirin Lang@altbox.de", "D:GEBURTSTAG,23.12.1980,2"]

CALENDAR_DAT = ["S:", "A:*Termine", "D:ZAHNARZT,&TERMIN(23.12.2026),2",
                "A:*Praxis", "D:KONTROLLE,&TERMIN(21.12.2026),0"]

KALI_LIST = "".join(line + "\r\n" for line in [
    kali_dash("*Muster, Hans", "2:2426/1120.17", "36", "12.03.1960"),
    kali_dash("Beispiel, Erika", "erika@box.zer", "40", "01.07.1986"),
    kali_dash("Probe, Paul", "2:240/6", " 1", "24.12.2025")])
KALI_BUFFER = buffer_mail(["ABS: Listenbot@2:2426/1", "ROT: BOXK", "BET: KALI - Dezember"],
                          KALI_LIST)


def build_import(tree):
    write_files(tree, ZBOX_DAT)
    tree.write("MAIL.PUF", KALI_BUFFER)


class DeliveryCase(e2e.Case):
    def autoexec(self):
        return self.tree.listdir("xp/AUTOEXEC")

    def assertMail(self, name, expected):
        got = masked(self.tree.read("xp/AUTOEXEC/" + name))
        want = masked(expected)
        self.assertEqual(got.decode("cp437"), want.decode("cp437"), name)
        self.assertEqual(got, want, name)

    def assertLog(self, lines):
        self.assertEqual(self.tree.read("prog/JUBILOT.LOG").decode("cp437"),
                         e2e.text_file(lines).decode("cp437"))
