"""The Debian package: built from the source tree with dpkg-buildpackage and
unpacked into a scratch root with `dpkg -x`, it holds the program, the German
and the English manual page, the example and the systemd user units in their
places, and the installed program does its units' daily run on a copy of the
installed example, as a user sets it up.

The package is built once for all cases, without running the tests again
inside the build (the other ctest entries run them). The cases are skipped
where dpkg-buildpackage or a build dependency is missing;
tools/install-deps.sh installs them all."""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import e2e

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# What a build leaves in a source tree, and what is not part of the source.
NOT_SOURCE_AT_TOP = re.compile(r"^(build.*|obj-.*|\.git)$")
NOT_SOURCE_IN_DEBIAN = re.compile(
    r"^(jubilot|jubilot-dbgsym|tmp|\.debhelper|files|debhelper-build-stamp|.*\.substvars"
    r"|.*\.debhelper|.*\.debhelper\.log)$")

MAN = "usr/share/man/man1/jubilot.1.gz"
MAN_DE = "usr/share/man/de/man1/jubilot.1.gz"
UNITS = "usr/lib/systemd/user"
EXAMPLES = "usr/share/doc/jubilot/examples"


def _source_ignore(directory, names):
    """copytree's filter: the source tree without build products."""
    ignored = {name for name in names if name == "__pycache__"}
    if os.path.abspath(directory) == SOURCE:
        ignored |= {name for name in names if NOT_SOURCE_AT_TOP.match(name)}
    elif os.path.abspath(directory) == os.path.join(SOURCE, "debian"):
        ignored |= {name for name in names if NOT_SOURCE_IN_DEBIAN.match(name)}
    return ignored


def _run(command, cwd=None, env=None):
    """Runs a tool; gives (exit code, stdout, stderr) as str."""
    proc = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=900)
    return (proc.returncode, proc.stdout.decode("utf-8", "replace"),
            proc.stderr.decode("utf-8", "replace"))


def _files_below(root):
    """The regular files below root, as sorted paths relative to it."""
    found = []
    for base, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(base, name), root))
    return sorted(found)


def _unit_lines(path):
    """The key=value lines of a systemd unit, without comments and blanks."""
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f
                if line.strip() and not line.startswith(("#", ";"))]


class Package(e2e.Case):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("dpkg-buildpackage"):
            raise unittest.SkipTest("dpkg-buildpackage is missing (package dpkg-dev)")
        cls.scratch = tempfile.mkdtemp(prefix="jubilot-package-")
        source = os.path.join(cls.scratch, "jubilot")
        shutil.copytree(SOURCE, source, ignore=_source_ignore, symlinks=True)
        code, out, err = _run(["dpkg-checkbuilddeps", "-Pnocheck"], cwd=source)
        if code != 0:
            shutil.rmtree(cls.scratch)
            # Only a missing package skips; a broken debian/control fails.
            if "Unmet build dependencies" in err:
                raise unittest.SkipTest(err.strip())
            raise AssertionError("dpkg-checkbuilddeps failed: " + (out + err).strip())
        env = dict(os.environ, DEB_BUILD_OPTIONS="nocheck parallel=%d" % (os.cpu_count() or 1),
                   DEB_BUILD_PROFILES="nocheck")
        for name in ("CC", "CXX", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "MAKEFLAGS",
                     "DESTDIR"):
            env.pop(name, None)
        code, out, err = _run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=source, env=env)
        if code != 0:
            shutil.rmtree(cls.scratch)
            raise AssertionError("dpkg-buildpackage failed:\n" + (out + err)[-6000:])
        debs = [name for name in os.listdir(cls.scratch) if re.match(r"jubilot_.*\.deb$", name)]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.scratch, debs[0])
        cls.root = os.path.join(cls.scratch, "root")
        code, out, err = _run(["dpkg", "-x", cls.deb, cls.root])
        assert code == 0, err

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def installed(self, relpath):
        return os.path.join(self.root, relpath)

    def test_the_package_holds_every_file_in_its_place(self):
        examples = sorted(os.path.join(EXAMPLES, name)
                          for name in _files_below(os.path.join(SOURCE, "example")))
        self.assertEqual(_files_below(self.root), sorted([
            "usr/bin/jubilot",
            "usr/lib/systemd/user/jubilot.service",
            "usr/lib/systemd/user/jubilot.timer",
            "usr/share/doc/jubilot/README.md.gz",
            "usr/share/doc/jubilot/changelog.gz",
            "usr/share/doc/jubilot/copyright",
            "usr/share/lintian/overrides/jubilot",
            MAN_DE,
            MAN,
        ] + examples))
        self.assertTrue(os.access(self.installed("usr/bin/jubilot"), os.X_OK))
        # The example is there as it is in the source, uncompressed, so that
        # it can be copied and used.
        for path in examples:
            with open(self.installed(path), "rb") as got, \
                    open(os.path.join(SOURCE, "example", os.path.relpath(path, EXAMPLES)),
                         "rb") as want:
                self.assertEqual(got.read(), want.read(), path)
        # The manual pages are the source's, compressed.
        for installed, source in ((MAN_DE, "doc/jubilot.1"), (MAN, "doc/jubilot.en.1")):
            with gzip.open(self.installed(installed)) as got, \
                    open(os.path.join(SOURCE, source), "rb") as want:
                self.assertEqual(got.read(), want.read(), installed)

    def test_the_package_is_named_and_numbered_as_the_program(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(jubilot VERSION ([0-9.]+)", f.read()).group(1)
        code, out, err = _run(["dpkg-deb", "-f", self.deb, "Package", "Version",
                               "Architecture"])
        self.assertEqual(code, 0, err)
        arch = _run(["dpkg", "--print-architecture"])[1].strip()
        self.assertEqual(out, "Package: jubilot\nVersion: %s\nArchitecture: %s\n"
                         % (version, arch))

    def test_the_units_run_the_program_daily_and_catch_up_a_missed_day(self):
        self.assertEqual(_unit_lines(self.installed(UNITS + "/jubilot.service")), [
            "[Unit]",
            "Description=Jubilot: mails for the dates due today",
            "Documentation=man:jubilot(1)",
            "[Service]",
            "Type=oneshot",
            "ExecStart=/usr/bin/jubilot /Q /B",
        ])
        self.assertEqual(_unit_lines(self.installed(UNITS + "/jubilot.timer")), [
            "[Unit]",
            "Description=Daily run of Jubilot",
            "Documentation=man:jubilot(1)",
            "[Timer]",
            "OnCalendar=daily",
            "Persistent=true",
            "[Install]",
            "WantedBy=timers.target",
        ])

    def test_the_installed_program_does_the_daily_run_on_the_installed_example(self):
        # Set up as the English page tells a user: the example's program
        # directory copied to ~/.config/jubilot/ and CrossPoint's directory
        # named as XP-PATH in its INI file, for the units run with the
        # user's plain environment.
        config = os.path.join(self.tree.root, "config")
        prog = os.path.join(config, "jubilot")
        xp = os.path.join(self.tree.root, "home", "xp")
        shutil.copytree(self.installed(EXAMPLES + "/prog"), prog)
        shutil.copytree(self.installed(EXAMPLES + "/xp"), xp)
        ini = os.path.join(prog, "JUBILOT.INI")
        with open(ini, "rb") as f:
            data = f.read()
        self.assertIn(b"[ENVIRONMENT]\r\n", data)
        with open(ini, "wb") as f:
            f.write(data.replace(b"[ENVIRONMENT]\r\n",
                                 b"[ENVIRONMENT]\r\nXP-PATH=" + xp.encode() + b"/\r\n", 1))

        exec_start = [line for line in _unit_lines(self.installed(UNITS + "/jubilot.service"))
                      if line.startswith("ExecStart=")][0]
        program, *args = exec_start[len("ExecStart="):].split()
        # No JUBILOT_DIR: the installed program finds its files in
        # $XDG_CONFIG_HOME/jubilot/, as the units' user has them.
        code, out = e2e.run_binary(self.installed(program.lstrip("/")), args,
                                   cwd=self.tree.root, date="2026-12-21 06:15:00", env={
                                       "HOME": os.path.join(self.tree.root, "home"),
                                       "XDG_CONFIG_HOME": config})
        # A quiet day: nothing on the console, so cron mails nothing.
        self.assertEqual((code, out), (0, b""))
        with open(os.path.join(prog, "JUBILOT.LOG"), "rb") as f:
            log = f.read()
        for line in ("Anna Meier@ZBOX, GEBURTSTAG," + " " * 37 + "21.12.2026",
                     "Bernd Adam@ZBOX, JUBILAEUM," + " " * 38 + "21.12.2026"):
            self.assertIn(e2e.cp437(line) + b"\r\n", log)
        with open(os.path.join(xp, "AUTOEXEC", "ZBOX.ips"), "rb") as f:
            mails = e2e.zconnect_mails(f.read())
        self.assertTrue(any(b"\r\nHallo Anni,\r\n" in b"\r\n" + body for _, body in mails),
                        mails)

    def test_the_manual_pages_render_without_a_warning(self):
        if not shutil.which("man"):
            self.skipTest("man is missing (package man-db)")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        for page, heading in ((MAN, "DESCRIPTION"), (MAN_DE, "BESCHREIBUNG")):
            code, out, err = _run(["man", "--warnings", "-E", "UTF-8", "-l",
                                   self.installed(page)], env=env)
            self.assertEqual((code, err), (0, ""), page)
            self.assertTrue(out.startswith("JUBILOT(1)"), out[:200])
            self.assertIn("\n" + heading + "\n", out)

    def test_systemd_accepts_the_units(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is missing (package systemd)")
        # systemd-analyze checks that ExecStart names a program: the copies
        # name the one in the scratch root. The manual page is not looked up
        # on this machine.
        units = os.path.join(self.tree.root, "units")
        shutil.copytree(self.installed(UNITS), units)
        service = os.path.join(units, "jubilot.service")
        with open(service, encoding="utf-8") as f:
            text = f.read()
        with open(service, "w", encoding="utf-8") as f:
            f.write(text.replace("ExecStart=/usr/bin/",
                                 "ExecStart=" + self.installed("usr/bin/")))
        runtime = os.path.join(self.tree.root, "runtime")
        os.mkdir(runtime, 0o700)
        code, out, err = _run(["systemd-analyze", "verify", "--user", "--man=no",
                               os.path.join(units, "jubilot.timer"), service],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        self.assertEqual((code, out, err), (0, "", ""))

    def test_lintian_finds_no_error_and_no_warning(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is missing (package lintian)")
        code, out, err = _run(["lintian", "--fail-on", "error,warning", self.deb])
        problems = [line for line in (out + err).splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual((code, problems), (0, []), out + err)
