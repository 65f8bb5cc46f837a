"""Fixture helpers for end-to-end cases.

A case builds a scratch tree with a program directory (`prog/`, given to the
program as JUBILOT_DIR) and a CrossPoint directory (`xp/` with AUTOEXEC/ and
FIDO/), writes the program's files into it, runs the built binary with the
date fixed by faketime, and compares the console bytes, the exit code and the
written files byte for byte.

Texts are given as Python str and written in code page 437; every text file
the helpers write ends its lines with CR LF, as the program's users keep them.
"""
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest

BINARY = None  # set by run.py

DEFAULT_DATE = "2026-12-21 10:00:00"

# The line after "Fehler: INI-Datei ... nicht gefunden.", as a run without
# HOME and XDG_CONFIG_HOME (the runs of these cases) shows it.
INI_HINT = ("Hinweis: Dateien nach ~/.config/jubilot/ kopieren oder JUBILOT_DIR auf ihr "
            "Verzeichnis setzen.\n")


def cp437(text):
    """The code page 437 bytes of a str."""
    return text.encode("cp437")


def text_file(lines, line_end="\r\n"):
    """Bytes of a text file of the given lines (a str list)."""
    return b"".join(cp437(line) + line_end.encode() for line in lines)


def system_name():
    """The operating system as the program names it: the kernel's name and
    its release up to the second dot."""
    u = os.uname()
    return "%s v%s" % (u.sysname, ".".join(u.release.split(".")[:2]))


def log_line(address, occasion, date="21.12.2026"):
    """A line of JUBILOT.LOG: address and occasion, the date in column 66."""
    line = address + ", " + occasion + ", "
    return line + " " * max(0, 65 - len(line)) + date


def mail_header(data):
    """The header lines of a ZConnect mail file (bytes) as str."""
    return data.split(b"\r\n\r\n", 1)[0].decode("cp437").split("\r\n")


def mail_body(data):
    """The lines after the header of a ZConnect mail file (bytes) as str."""
    return data.split(b"\r\n\r\n", 1)[1].decode("cp437").split("\r\n")


# What the point program takes up from AUTOEXEC, by extension, exactly so
# spelled (on Linux it looks for these and leaves every other spelling).
TAKEN_EXTENSIONS = ("ctl", "ctd", "zer", "zee", "out", "pkt", "ips", "msg", "msd", "bat")

ZCONNECT_HEADER_NAME = re.compile(rb"^[A-Za-z0-9_-]+$")


def zconnect_mails(data):
    """Reads a ZConnect file as the point program does: each mail is a header
    of "NAME: value" lines (a line without value may end at the colon) ending
    in CR LF up to an empty line, then exactly LEN body bytes; the next mail
    follows at once and the file ends after the last one. Gives a list of
    (header lines as bytes, body bytes); raises ValueError at the first byte
    that breaks these rules."""
    mails = []
    pos = 0
    while pos < len(data):
        header = {}
        lines = []
        while True:
            end = data.find(b"\r\n", pos)
            if end < 0:
                raise ValueError("header line without CR LF at byte %d" % pos)
            line = data[pos:end]
            pos = end + 2
            if not line:
                break
            if b"\n" in line or b"\r" in line:
                raise ValueError("bare line end in header line %r" % line)
            name, colon, value = line.partition(b":")
            if not colon or not ZCONNECT_HEADER_NAME.match(name):
                raise ValueError("not a header line: %r" % line)
            if value and not value.startswith(b" "):
                raise ValueError("no blank after the colon: %r" % line)
            header[name.decode("ascii").upper()] = value[1:].decode("cp437")
            lines.append(line)
        for required in ("EMP", "ABS", "BET", "EDA", "MID", "LEN"):
            if required not in header:
                raise ValueError("mail without %s: %r" % (required, header))
        if not header["LEN"].isdigit():
            raise ValueError("LEN is no number: %r" % header["LEN"])
        length = int(header["LEN"])
        body = data[pos:pos + length]
        if len(body) != length:
            raise ValueError("body shorter than LEN %d" % length)
        if body and (not body.endswith(b"\r\n") or body.replace(b"\r\n", b"").count(b"\n")
                     or body.replace(b"\r\n", b"").count(b"\r")):
            raise ValueError("body lines do not end in CR LF: %r" % body[-40:])
        mails.append((lines, body))
        pos += length
    return mails


def plain_message(data):
    """Reads a plain message file: "Empfaenger:", "Betreff:" and optionally
    "Server:" (labels padded to 13 characters), an empty line and the body,
    every line ending in CR LF. Gives (recipient, subject, server or None,
    body lines); raises ValueError when the file breaks these rules."""
    if not data.endswith(b"\r\n") or data.replace(b"\r\n", b"").count(b"\n"):
        raise ValueError("lines do not end in CR LF")
    lines = data[:-2].split(b"\r\n")
    if len(lines) < 3 or not lines[0].startswith(b"Empfaenger:  ") \
            or not lines[1].startswith(b"Betreff:     "):
        raise ValueError("not a plain message: %r" % lines[:3])
    server = None
    rest = lines[2:]
    if rest[0].startswith(b"Server:      "):
        server = rest[0][13:].decode("cp437")
        rest = rest[1:]
    if not rest or rest[0] != b"":
        raise ValueError("no empty line after the labels")
    return (lines[0][13:].decode("cp437"), lines[1][13:].decode("cp437"), server,
            [line.decode("cp437") for line in rest[1:]])


def fill_disk(path):
    """Writes a filler file FILLER into the directory until its disk is full."""
    with open(os.path.join(path, "FILLER"), "wb", buffering=0) as f:
        for block in (4096, 1):
            try:
                while True:
                    f.write(b"x" * block)
            except OSError:
                pass


def file_size_limit(limit_bytes):
    """A `preexec` for Tree.run: the program's files cannot grow beyond
    `limit_bytes`, and a write past it fails instead of ending the program."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))
    return limit


# The history line of this version: a tree that has it is an installation
# where the version has run before, so a run gives no installation notice.
HISTORY_LINE = "Jubilot v2.30, 01.12.2026"


class Tree:
    """A program directory and a CrossPoint tree in a scratch directory. The
    program directory holds a history file that knows this version, unless
    `fresh` asks for a first installation."""

    def __init__(self, fresh=False):
        self.root = tempfile.mkdtemp(prefix="jubilot-e2e-")
        self.prog = os.path.join(self.root, "prog") + "/"
        self.xp = os.path.join(self.root, "xp") + "/"
        os.makedirs(self.prog)
        os.makedirs(os.path.join(self.xp, "AUTOEXEC"))
        os.makedirs(os.path.join(self.xp, "FIDO"))
        if not fresh:
            self.write_lines("prog/JUBILOT.HIS", [HISTORY_LINE])

    def close(self):
        for base, dirs, _ in os.walk(self.root):
            for d in dirs:
                os.chmod(os.path.join(base, d), 0o755)
        shutil.rmtree(self.root, ignore_errors=True)

    # Writing fixture files -------------------------------------------------

    def write(self, relpath, data):
        """Writes bytes (or a str in code page 437) below the scratch root."""
        if isinstance(data, str):
            data = cp437(data)
        path = os.path.join(self.root, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def write_lines(self, relpath, lines):
        return self.write(relpath, text_file(lines))

    def write_ini(self, sections=None, xp_path=None, name="JUBILOT.INI"):
        """Writes the INI file. `sections` maps a section name to a list of
        (key, value) pairs or raw lines; [ENVIRONMENT] gets XP-PATH pointing at
        the scratch CrossPoint tree unless xp_path says otherwise (False: no
        XP_PATH line)."""
        sections = dict(sections or {})
        env = list(sections.pop("ENVIRONMENT", []))
        if xp_path is None:
            xp_path = self.xp
        if xp_path is not False:
            env.insert(0, ("XP-PATH", xp_path))
        lines = ["[ENVIRONMENT]"] + [_ini_line(e) for e in env]
        for section, entries in sections.items():
            lines.append("[%s]" % section)
            lines.extend(_ini_line(e) for e in entries)
        return self.write_lines("prog/" + name, lines)

    def write_dat(self, lines, name="JUBILOT.DAT"):
        return self.write_lines("prog/" + name, lines)

    def write_cfg(self, lines, name="JUBILOT.CFG"):
        return self.write_lines("prog/" + name, lines)

    def write_sig(self, lines, name="JUBILOT.SIG"):
        return self.write_lines("prog/" + name, lines)

    def write_xpoint_cfg(self, lines):
        return self.write_lines("xp/XPOINT2.CFG", lines)

    def write_boxes(self, boxes, default_box=None, default_fido_box=None):
        """Writes CrossPoint's XPOINT2.CFG naming the default boxes (when
        given) and its box database BOXEN.DB1 with the given boxes (see
        box_database())."""
        lines = ["# CrossPoint"]
        if default_box is not None:
            lines.append("DefaultBox=" + default_box)
        if default_fido_box is not None:
            lines.append("DefaultFidoBox=" + default_fido_box)
        self.write_xpoint_cfg(lines)
        self.write("xp/BOXEN.DB1", box_database(boxes))

    def minimal_files(self, ini_sections=None):
        """The smallest set of files a run needs: INI, DAT, CFG, SIG, and
        CrossPoint's configuration with an empty box database."""
        self.write_ini(ini_sections)
        self.write_dat([])
        self.write_cfg([])
        self.write_sig([])
        self.write_boxes([])

    # Reading results -------------------------------------------------------

    def read(self, relpath):
        with open(os.path.join(self.root, relpath), "rb") as f:
            return f.read()

    def exists(self, relpath):
        return os.path.exists(os.path.join(self.root, relpath))

    def listdir(self, relpath):
        return sorted(os.listdir(os.path.join(self.root, relpath)))

    # Running ---------------------------------------------------------------

    def run(self, *args, date=DEFAULT_DATE, stdin=b"", env=None, lang="C", preexec=None):
        """Runs the program; returns (exit code, stdout bytes). `preexec`
        runs in the child before the program starts (a limit, another
        user)."""
        environment = {"JUBILOT_DIR": self.prog}
        if env:
            environment.update(env)
        return run_binary(BINARY, args, cwd=self.root, date=date, stdin=stdin,
                          env=environment, lang=lang, preexec=preexec)

    def run_as_other_user(self, *args):
        """Runs the program as the user nobody when the test runs as root
        (root reads and writes every file), else as it is; returns (exit
        code, stdout bytes). It runs from a copy in the scratch root, since
        that user may not enter the build's directory (a clone in root's
        home, mode 700); the caller opens the tree's files to that user."""
        def drop():
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(65534)
                os.setuid(65534)

        binary = os.path.join(self.root, "jubilot")
        shutil.copy(BINARY, binary)
        os.chmod(binary, 0o755)
        # The leak check cannot follow a change of user.
        return run_binary(binary, args, cwd=self.root, preexec=drop, env={
            "JUBILOT_DIR": self.prog,
            "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=0"})


FAKETIME_LIBRARIES = ["/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/faketime/libfaketime.so.1",
                      "/usr/local/lib/faketime/libfaketime.so.1"]


def frozen_clock(command, environment, date):
    """The command and environment with the clock standing still at `date`.
    libfaketime is preloaded into the program itself where it is found; the
    faketime wrapper is the fallback. The wrapper keeps a semaphore per
    process in /dev/shm, and one left behind by a wrapper that was killed
    makes a later wrapper with the same process number fail."""
    for library in FAKETIME_LIBRARIES:
        if os.path.exists(library):
            environment = dict(environment)
            environment["LD_PRELOAD"] = library
            environment["FAKETIME"] = date
            return command, environment
    return [shutil.which("faketime") or "faketime", "-f", date] + command, environment


def run_binary(binary, args, cwd, date=DEFAULT_DATE, stdin=b"", env=None, lang="C",
               preexec=None):
    """Runs a built program with the date fixed; returns (exit code, stdout
    bytes). Standard error must stay empty."""
    environment = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": lang,
        "LC_ALL": lang,
        "TZ": "UTC",
        "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1",
        "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
    }
    if env:
        environment.update(env)
    command = [binary] + list(args)
    if date is not None:
        # The clock stands still at that moment, so times in mails and
        # the seed of the random generator are the same in every run.
        command, environment = frozen_clock(command, environment, date)
    proc = subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=environment, cwd=cwd, timeout=120,
                          preexec_fn=preexec)
    if proc.stderr:
        # The program writes nothing to standard error; sanitizer reports do.
        raise AssertionError("stderr: " + proc.stderr.decode("utf-8", "replace"))
    return proc.returncode, proc.stdout


class Box:
    """One box of CrossPoint's box database."""

    def __init__(self, name, user="", file_name="", net_type=0, script=0, real_name="",
                 point_name="", domain="", deleted=False):
        self.name = name
        self.user = user
        self.file_name = file_name
        self.net_type = net_type
        self.script = script
        self.real_name = real_name
        self.point_name = point_name
        self.domain = domain
        self.deleted = deleted


# The layout of the test box database: the fields the program reads with
# others between them, in widths of our own choosing.
BOX_FIELDS = [("BOXNAME", 21), ("PASSWORT", 21), ("USERNAME", 31), ("DATEINAME", 9),
              ("NETZTYP", 1), ("REALNAME", 41), ("SCRIPT", 1), ("POINTNAME", 26),
              ("DOMAIN", 61), ("BEMERKUNG", 31)]


def box_database(boxes):
    """The bytes of a BOXEN.DB1 holding the boxes."""
    record_size = 1 + sum(width for _, width in BOX_FIELDS)
    first = 64 + 32 * len(BOX_FIELDS)
    header = bytearray(64)
    header[0:4] = b"DB1\x1a"
    struct.pack_into("<I", header, 4, len(boxes))
    struct.pack_into("<HHH", header, 32, len(BOX_FIELDS) - 1, record_size, first)
    out = bytearray(header)
    for name, width in BOX_FIELDS:
        desc = bytearray(32)
        desc[0] = len(name)
        desc[1:1 + len(name)] = name.encode("ascii")
        struct.pack_into("<H", desc, 16, width)
        out += desc
    for box in boxes:
        values = {"BOXNAME": box.name, "PASSWORT": "geheim", "USERNAME": box.user,
                  "DATEINAME": box.file_name, "NETZTYP": box.net_type,
                  "REALNAME": box.real_name, "SCRIPT": box.script,
                  "POINTNAME": box.point_name, "DOMAIN": box.domain, "BEMERKUNG": ""}
        record = bytearray([1 if box.deleted else 0])
        for name, width in BOX_FIELDS:
            value = values[name]
            field = bytearray(width)
            if isinstance(value, int):
                field[0] = value
            else:
                data = cp437(value)[:width - 1]
                field[0] = len(data)
                field[1:1 + len(data)] = data
            record += field
        out += record
    return bytes(out)


def _ini_line(entry):
    if isinstance(entry, str):
        return entry
    key, value = entry
    return "%s=%s" % (key, value)


class Case(unittest.TestCase):
    """Base class: each test gets a fresh tree in self.tree."""

    maxDiff = None

    def setUp(self):
        self.new_tree()

    def new_tree(self, fresh=False):
        """Gives the case a new tree in self.tree (see Tree), removed when the
        case ends; a case that needs several makes one per step."""
        self.tree = Tree(fresh=fresh)
        self.addCleanup(self.tree.close)

    def mount_tmpfs(self, relpath, size):
        """Mounts an empty tmpfs of `size` (as mount takes it: "8k") at
        `relpath` below the tree, unmounted when the case ends; returns its
        path. Skips the case where no tmpfs can be mounted (not root)."""
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a small tmpfs")
        path = os.path.join(self.tree.root, relpath)
        os.makedirs(path, exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", path],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            self.skipTest("no tmpfs can be mounted here: "
                          + done.stderr.decode("utf-8", "replace").strip())
        self.addCleanup(subprocess.run, ["umount", "-l", path])
        return path

    def assertOutput(self, result, code, expected):
        """Compares (code, stdout) with an expected exit code and the expected
        console text (a str, compared as code page 437 bytes)."""
        got_code, got = result
        want = cp437(expected) if isinstance(expected, str) else expected
        self.assertEqual(got.decode("cp437"), want.decode("cp437"))
        self.assertEqual(got, want)
        self.assertEqual(got_code, code)

    def assertOutputStarts(self, result, code, expected):
        """Like assertOutput, for a console text that goes on with the output
        of later steps of the run: only its beginning is compared."""
        got_code, got = result
        want = cp437(expected) if isinstance(expected, str) else expected
        self.assertEqual(got[:len(want)].decode("cp437"), want.decode("cp437"))
        self.assertEqual(got_code, code)

    def assertOutputEnds(self, result, code, expected):
        """Like assertOutput, for a console text that the output of earlier
        steps of the run precedes (a listing, the last output of a run): only
        its end is compared."""
        got_code, got = result
        want = cp437(expected) if isinstance(expected, str) else expected
        self.assertEqual(got[-len(want):].decode("cp437"), want.decode("cp437"))
        self.assertEqual(got[-len(want):], want)
        self.assertEqual(got_code, code)
