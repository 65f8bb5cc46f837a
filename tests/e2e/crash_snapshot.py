"""What a run of the crash table left behind, read back: the files in
AUTOEXEC as whole ZConnect mails and plain messages, the log and the DAT
file (Snapshot), and what the undisturbed run of a scenario wrote
(Reference), against which crash.py checks every killed run.

Mail serials are masked when mails are compared: their low byte is random.
"""
import collections
import os
import re

import e2e


# The extensions of the files the point program takes from AUTOEXEC.
TAKEN = set(e2e.TAKEN_EXTENSIONS)


def mask_header(line, length_too=False):
    """A header line with the serial of a MID line (and, when asked, the
    value of LEN) masked."""
    if line.startswith(b"MID: "):
        return re.sub(rb"(?<=^MID: )[0-9A-F]{8}|(?<= )[0-9A-F]{8}$", b"SERIAL", line)
    if length_too and line.startswith(b"LEN: "):
        return b"LEN: n"
    return line


class Mail:
    """One ZConnect mail of a file: header lines (bytes) and body."""

    def __init__(self, header, body):
        self.header = header
        self.body = body

    def masked(self):
        return (tuple(mask_header(line) for line in self.header), self.body)

    def masked_header(self):
        return tuple(mask_header(line, True) for line in self.header)

    def field(self, name):
        for line in self.header:
            if line.startswith(name + b": "):
                return line[len(name) + 2:]
        return None

    def body_lines(self):
        return self.body.decode("cp437").split("\r\n")


def parse_zconnect(data):
    """The mails of a ZConnect file, read by the point program's rules
    (e2e.zconnect_mails); raises ValueError when it is not a sequence of
    whole mails. A file under 16 bytes counts as empty."""
    if len(data) < 16:
        return []
    return [Mail(header, body) for header, body in e2e.zconnect_mails(data)]


def whole_lines(data):
    """True when the bytes are CR LF lines, each whole."""
    if not data:
        return True
    if not data.endswith(b"\r\n"):
        return False
    return b"\n" not in data.replace(b"\r\n", b"") and b"\r" not in data.replace(b"\r\n", b"")


def lines_of(data):
    return data.split(b"\r\n")[:-1] if data else []


def logged_address(line):
    """Address and occasion of a log line (bytes): the date takes its last
    ten characters, address and occasion the part before, ", " apart."""
    text = line.decode("cp437")
    if not re.search(r"\d\d\.\d\d\.\d{4}$", text):
        return None
    head = text[:-10].rstrip().rstrip(",")
    if ", " not in head:
        return None
    address, occasion = head.rsplit(", ", 1)
    return address, occasion


class Snapshot:
    """What a run left: the AUTOEXEC files by name, the log, the DAT file."""

    def __init__(self, tree, dat_name):
        self.tree = tree
        self.files = {}
        self.odd = []
        autoexec = os.path.join(tree.xp, "AUTOEXEC")
        for name in sorted(os.listdir(autoexec)):
            path = os.path.join(autoexec, name)
            if os.path.islink(path) or not os.path.isfile(path):
                self.odd.append(name)
                continue
            with open(path, "rb") as f:
                self.files[name] = f.read()
        self.log = self._read(tree.prog + "JUBILOT.LOG")
        self.dat = self._read(tree.prog + dat_name)

    @staticmethod
    def _read(path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def taken(self):
        """(name, extension) of each file the point program takes."""
        for name in self.files:
            ext = name.rsplit(".", 1)[1].lower() if "." in name else ""
            if ext in TAKEN:
                yield name, ext


def kind_of(name):
    lower = name.lower()
    if lower == "report00.zer":
        return "report"
    if lower == "termin00.zer":
        return "calendar"
    return "mail"


ROW = re.compile(r"^║ \w\w, \d\d\.\d\d\.\d{4} │")


class Reference:
    """The undisturbed run of a scenario."""

    def __init__(self, snapshot, old):
        self.old = old
        self.log = snapshot.log
        self.dat = snapshot.dat
        self.mails = collections.Counter()        # (file name, masked mail)
        self.messages = collections.Counter()     # plain message bytes
        self.report = None                        # masked header
        self.calendar = None                      # (masked header, frame, rows)
        self.recipients = set()
        self.problems = []
        for name, ext in snapshot.taken():
            data = snapshot.files[name]
            if ext == "msg":
                self.messages[data] += 1
                continue
            try:
                mails = parse_zconnect(data)
            except ValueError as error:
                self.problems.append("undisturbed run: %s: %s" % (name, error))
                continue
            for mail in mails:
                kind = kind_of(name)
                if kind == "report":
                    self.report = mail.masked_header()
                elif kind == "calendar":
                    lines = mail.body_lines()
                    self.calendar = (mail.masked_header(),
                                     [line for line in lines if not ROW.match(line)],
                                     [line for line in lines if ROW.match(line)])
                else:
                    self.mails[(name, mail.masked())] += 1

    def calendar_rows(self, mail):
        """The rows of a calendar mail when it is the undisturbed run's one
        with some of its rows (in their order), else None."""
        if self.calendar is None or mail.masked_header() != self.calendar[0]:
            return None
        lines = mail.body_lines()
        frame = [line for line in lines if not ROW.match(line)]
        rows = [line for line in lines if ROW.match(line)]
        if frame != self.calendar[1] or not rows:
            return None
        wanted = iter(self.calendar[2])
        if not all(row in wanted for row in rows):
            return None
        return rows


def recipient_of_message(data):
    for line in data.split(b"\r\n"):
        if line.startswith(b"Empfaenger:"):
            return line[len(b"Empfaenger:"):].strip()
    return None
