"""Installation: `cmake --install` into a scratch DESTDIR puts the program,
its German and English manual pages, the example tree and the systemd user
units in the places the Debian package uses, and the installed program runs
on the installed example."""
import os
import shutil
import subprocess

import e2e

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class Install(e2e.Case):
    def test_install_into_a_scratch_destdir_and_run_the_example(self):
        build = os.path.dirname(e2e.BINARY)
        dest = os.path.join(self.tree.root, "dest")
        env = dict(os.environ, DESTDIR=dest)
        proc = subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode())
        binary = os.path.join(dest, "usr", "bin", "jubilot")
        manual_de = os.path.join(dest, "usr", "share", "man", "de", "man1", "jubilot.1")
        manual = os.path.join(dest, "usr", "share", "man", "man1", "jubilot.1")
        examples = os.path.join(dest, "usr", "share", "doc", "jubilot", "examples")
        units = os.path.join(dest, "usr", "lib", "systemd", "user")
        self.assertTrue(os.access(binary, os.X_OK))
        for path, source in ((manual_de, "jubilot.1"), (manual, "jubilot.en.1")):
            with open(path, "rb") as got, open(os.path.join(SOURCE, "doc", source),
                                               "rb") as want:
                self.assertEqual(got.read(), want.read(), path)
        self.assertEqual(sorted(os.listdir(units)), ["jubilot.service", "jubilot.timer"])
        # The service names the program below the prefix of the install,
        # not the configured one (/usr/local).
        with open(os.path.join(units, "jubilot.service"), "rb") as f:
            self.assertIn(b"\nExecStart=/usr/bin/jubilot /Q /B\n", f.read())
        for name in ("prog/JUBILOT.INI", "prog/JUBILOT.DAT", "prog/JUBILOT.CFG",
                     "prog/JUBILOT.SIG", "xp/XPOINT2.CFG", "xp/BOXEN.DB1"):
            self.assertTrue(os.path.isfile(os.path.join(examples, name)), name)

        # The manual pages render without a warning.
        if shutil.which("groff"):
            for page in (manual_de, manual):
                proc = subprocess.run(["groff", "-man", "-ww", "-z", "-K", "utf8", page],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertEqual((proc.returncode, proc.stdout + proc.stderr), (0, b""), page)

        # The installed program on a copy of the installed example.
        work = os.path.join(self.tree.root, "example")
        shutil.copytree(examples, work)
        code, out = e2e.run_binary(binary, ["/Q", "/B", "/DL"], cwd=self.tree.root, env={
            "JUBILOT_DIR": os.path.join(work, "prog"), "XP": os.path.join(work, "xp")})
        self.assertEqual(code, 0, out)
        self.assertIn(b"3 Mail(s) erzeugt.\n", out)
        self.assertIn(b"\n11 Termine.\n", out)
        self.assertIn("ZBOX.ips", os.listdir(os.path.join(work, "xp", "AUTOEXEC")))
