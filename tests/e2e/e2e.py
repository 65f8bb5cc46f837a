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
import shutil
import subprocess
import tempfile
import unittest

BINARY = None  # set by run.py

DEFAULT_DATE = "2026-12-21 10:00:00"


def cp437(text):
    """The code page 437 bytes of a str."""
    return text.encode("cp437")


def text_file(lines, line_end="\r\n"):
    """Bytes of a text file of the given lines (a str list)."""
    return b"".join(cp437(line) + line_end.encode() for line in lines)


class Tree:
    """A program directory and a CrossPoint tree in a scratch directory."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="jubilot-e2e-")
        self.prog = os.path.join(self.root, "prog") + "/"
        self.xp = os.path.join(self.root, "xp") + "/"
        os.makedirs(self.prog)
        os.makedirs(os.path.join(self.xp, "AUTOEXEC"))
        os.makedirs(os.path.join(self.xp, "FIDO"))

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

    def minimal_files(self, ini_sections=None):
        """The smallest set of own files a run needs: INI, DAT, CFG, SIG."""
        self.write_ini(ini_sections)
        self.write_dat([])
        self.write_cfg([])
        self.write_sig([])

    # Reading results -------------------------------------------------------

    def read(self, relpath):
        with open(os.path.join(self.root, relpath), "rb") as f:
            return f.read()

    def exists(self, relpath):
        return os.path.exists(os.path.join(self.root, relpath))

    def listdir(self, relpath):
        return sorted(os.listdir(os.path.join(self.root, relpath)))

    # Running ---------------------------------------------------------------

    def run(self, *args, date=DEFAULT_DATE, stdin=b"", env=None, lang="C"):
        """Runs the program; returns (exit code, stdout bytes)."""
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "JUBILOT_DIR": self.prog,
            "LANG": lang,
            "LC_ALL": lang,
            "TZ": "UTC",
            "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=1",
            "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
        }
        if env:
            environment.update(env)
        command = [BINARY] + list(args)
        if date is not None:
            command = ["faketime", date] + command
        proc = subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=environment,
                              cwd=self.root, timeout=120)
        if proc.stderr:
            # The program writes nothing to standard error; sanitizer reports do.
            raise AssertionError("stderr: " + proc.stderr.decode("utf-8", "replace"))
        return proc.returncode, proc.stdout


def _ini_line(entry):
    if isinstance(entry, str):
        return entry
    key, value = entry
    return "%s=%s" % (key, value)


class Case(unittest.TestCase):
    """Base class: each test gets a fresh tree in self.tree."""

    maxDiff = None

    def setUp(self):
        self.tree = Tree()
        self.addCleanup(self.tree.close)

    def assertOutput(self, result, code, expected):
        """Compares (code, stdout) with an expected exit code and the expected
        console text (a str, compared as code page 437 bytes)."""
        got_code, got = result
        want = cp437(expected) if isinstance(expected, str) else expected
        self.assertEqual(got.decode("cp437"), want.decode("cp437"))
        self.assertEqual(got, want)
        self.assertEqual(got_code, code)
