#!/usr/bin/env python3
"""Writes a seed corpus for every fuzz target, made from the files of the
bundled example and the writers of the end-to-end cases, into one folder
per target below the given directory (default: fuzz-seeds).

Usage: fuzz/make_seeds.py [DIR]; then run a target on its folder, for
example build-fuzz/fuzz_dat_reader -max_total_time=600 DIR/fuzz_dat_reader.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import e2e  # noqa: E402
import nodelist  # noqa: E402


def example(name):
    with open(os.path.join(ROOT, "example", name), "rb") as f:
        return f.read()


DAY = b"\x07\xd0"  # two bytes that choose a reference day

LOG = e2e.text_file([
    "# Log",
    "Anna Meier@ZBOX, GEBURTSTAG,                                     21.12.2026",
    "!Otto@2:240/99, Geburtstag,                                      20.12.2026",
    "*Termine, ZAHNARZT,                                              19.12.2026",
    "",
])

# Macros defined after their use and in the three-line form, a record that
# goes on over the next lines, and records with equal sort keys.
COMPACTION_DAT = e2e.text_file([
    "# Kasse", "S:ZBOX", "A:Kasse$1@ZBOX,$1", "D:GEBURTSTAG,&TERMIN(10.03.2027),3",
    "D:GEBURTSTAG,&TERMIN(10.03.2028),3", "M:$1=Hans", "M:", "$12=", "x$1", "A:AB,C",
    "D:FEST,", "24.12.,", "1", "M:$D=24.12.", "A:A,BC", "D:FEST,$D,1", "S:zbox", "A:kasse$1@zbox,$1",
    "",
])

BUFFER = e2e.text_file([
    "ABS: Hans Muster@2:240/5", "ROT: FIDOBOX!2:240/1", "BET: Re: Hallo", "LEN: 46", ""]) + \
    b"Ich habe am 12.03.1960 Geburtstag.\r\nNamenstag\r\n"
LIST = e2e.text_file([
    "ABS: Listenbot@2:2426/1", "ROT: FIDOBOX!2:2426/1", "BET: K.A.L.I. 12/2026", "LEN: 80", ""]) + \
    ("Hans Muster".ljust(28) + "66 12.03.1960 2:2426/1120.17").ljust(76).encode("cp437") + \
    b")\r\n\r\n"


# vCards of the three versions, as the end-to-end cases write them.
VCARDS = (b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xc3\xbcller;J\xc3\xbcrgen;;;\r\n"
          b"FN:J\xc3\xbcrgen M\xc3\xbcller\r\nEMAIL;TYPE=INTERNET,PREF:j@example.org\r\n"
          b"BDAY:1970-12-23\r\nANNIVERSARY:--0601\r\nEND:VCARD\r\n")
VCARDS_2_1 = (b"BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:"
              b"Stra=DF;J=F6r=\ng\nEMAIL;PREF;INTERNET:j@example.org\nBDAY:19650704\n"
              b"END:VCARD\n")
VCARDS_4_0 = (b"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ren\xc3\xa9e Lef\r\n \xc3\xa8vre\r\n"
              b"EMAIL;PREF=1:r@example.fr\r\nBDAY:--1223\r\nANNIVERSARY:1980-02-30\r\n"
              b"END:VCARD\r\n")


def nodelist_input():
    n = nodelist.Nodelist()
    number = n.add_list("NODELIST.###")
    n.node(number, 2, 240, 5, "Kiel,Kiel,Erika_Muster,49-431-1,9600,CM")
    n.node(number, 2, 240, 6, "Hamburg,Hamburg,Otto_Probe,49-40-1,9600")
    points = n.add_list("POINTS.PVT", point_list=True)
    n.point(points, 2, 240, 5, 7, "Punkt,Kiel,Jan_Berger,-Unpublished-,9600")
    import tempfile
    root = tempfile.mkdtemp()
    os.makedirs(os.path.join(root, "FIDO"))
    n.write(root + "/")
    fido = os.path.join(root, "FIDO")
    files = {name: open(os.path.join(fido, name), "rb").read() for name in os.listdir(fido)}
    import shutil
    shutil.rmtree(root)
    index = files["nodelist.idx"]
    lists = b"".join(data for name, data in sorted(files.items())
                     if name not in ("nodelist.idx", "nodelst.cfg"))
    return struct.pack("<H", len(lists)) + lists + index, files["nodelst.cfg"]


def seeds():
    index_input, config = nodelist_input()
    boxes = e2e.box_database([e2e.Box("ZBOX", user="jan", file_name="ZBOX", net_type=2),
                              e2e.Box("2:240/5", user="Jan", file_name="FIDO", net_type=30,
                                      point_name="7")])
    xpoint = b"DefaultBox=ZBOX\r\nDefaultFidoBox=2:240/5\r\n"
    example_xpoint = example("xp/XPOINT2.CFG")
    return {
        "fuzz_dat_reader": [b"\x00" + example("prog/JUBILOT.DAT"),
                            b"\x03" + example("prog/JUBILOT.DAT")],
        "fuzz_compaction": [b"\x00\x00" + example("prog/JUBILOT.DAT"),
                            b"\x03\x01" + example("prog/JUBILOT.DAT"),
                            b"\x00\x00" + COMPACTION_DAT],
        "fuzz_cfg_reader": [example("prog/JUBILOT.CFG")],
        "fuzz_signature_reader": [example("prog/JUBILOT.SIG"), b"Gruss\r\nHans\r\n"],
        "fuzz_ini_reader": [example("prog/JUBILOT.INI")],
        "fuzz_parse_date": [DAY + b"24.12.1980", DAY + b"3/5", DAY + b"241295"],
        "fuzz_date_macro": [DAY + m for m in (b"OSTERN+49", b"2SO5", b"4DO11",
                                              b"TAGE(*14;2.1.2026)", b"TERMIN(24.12.2027)")],
        "fuzz_template_line": [DAY + b"\x00" + example("prog/JUBILOT.CFG"),
                               DAY + b"\x81$BIGTEXT:$ANLASS\n$INCLUDE INC.TXT\n$$TAG(%HEUTE,2)"
                               b"\x00Hallo $VORNAME\n$INCLUDE INC.TXT"],
        "fuzz_buffer_import": [b"\x01\x00\x00" + BUFFER, b"\x01\x00\x00" + LIST,
                               b"\x00\x00\x04J\r2\r" + BUFFER],
        "fuzz_vcard": [b"\x01\x00" + VCARDS, b"\x00\x00" + VCARDS_2_1,
                       b"\x01\x00" + VCARDS_4_0 + VCARDS],
        "fuzz_nodelist_config": [config],
        "fuzz_nodelist_index": [index_input],
        "fuzz_server_boxes": [struct.pack("<H", len(xpoint)) + xpoint + boxes,
                              struct.pack("<H", len(example_xpoint)) + example_xpoint
                              + example("xp/BOXEN.DB1")],
        "fuzz_log_reader": [DAY + LOG],
    }


# Inputs that once broke a target's property, kept beside the source tree
# (named after their target: server_boxes-... for fuzz_server_boxes); each
# joins its target's seeds, so that every run tries it again.
FINDINGS = os.path.join(ROOT, "..", "shared", "fuzz-findings")


def findings():
    found = {}
    if os.path.isdir(FINDINGS):
        for name in sorted(os.listdir(FINDINGS)):
            with open(os.path.join(FINDINGS, name), "rb") as f:
                found.setdefault("fuzz_" + name.split("-", 1)[0], []).append(f.read())
    return found


def main():
    target_dir = sys.argv[1] if len(sys.argv) > 1 else "fuzz-seeds"
    all_seeds = seeds()
    for target, inputs in findings().items():
        all_seeds.setdefault(target, []).extend(inputs)
    for target, inputs in all_seeds.items():
        folder = os.path.join(target_dir, target)
        os.makedirs(folder, exist_ok=True)
        for number, data in enumerate(inputs, 1):
            with open(os.path.join(folder, "seed%d" % number), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
