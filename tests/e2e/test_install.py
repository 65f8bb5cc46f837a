"""Installation: `cmake --install` into a scratch DESTDIR puts the program,
its manual page and the example tree in place, and the installed program
runs on the installed example."""
import os
import shutil
import subprocess

import e2e


class Install(e2e.Case):
    def test_install_into_a_scratch_destdir_and_run_the_example(self):
        build = os.path.dirname(e2e.BINARY)
        dest = os.path.join(self.tree.root, "dest")
        env = dict(os.environ, DESTDIR=dest)
        proc = subprocess.run(["cmake", "--install", build, "--prefix", "/usr"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode())
        binary = os.path.join(dest, "usr", "bin", "jubilot")
        manual = os.path.join(dest, "usr", "share", "man", "man1", "jubilot.1")
        examples = os.path.join(dest, "usr", "share", "doc", "jubilot", "examples")
        self.assertTrue(os.access(binary, os.X_OK))
        self.assertTrue(os.path.isfile(manual))
        for name in ("prog/JUBILOT.INI", "prog/JUBILOT.DAT", "prog/JUBILOT.CFG",
                     "prog/JUBILOT.SIG", "xp/XPOINT2.CFG", "xp/BOXEN.DB1"):
            self.assertTrue(os.path.isfile(os.path.join(examples, name)), name)

        # The manual renders without a warning.
        if shutil.which("groff"):
            proc = subprocess.run(["groff", "-man", "-ww", "-z", "-K", "utf8", manual],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual((proc.returncode, proc.stdout + proc.stderr), (0, b""))

        # The installed program on a copy of the installed example.
        work = os.path.join(self.tree.root, "example")
        shutil.copytree(examples, work)
        code, out = e2e.run_binary(binary, ["/Q", "/B", "/DL"], cwd=self.tree.root, env={
            "JUBILOT_DIR": os.path.join(work, "prog"), "XP": os.path.join(work, "xp")})
        self.assertEqual(code, 0, out)
        self.assertIn(b"3 Mail(s) erzeugt.\n", out)
        self.assertIn(b"\n11 Termine.\n", out)
        self.assertIn("ZBOX.ips", os.listdir(os.path.join(work, "xp", "AUTOEXEC")))
