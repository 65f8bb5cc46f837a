"""The program directory of an installed program: JUBILOT_DIR when it is set
and not empty, else the executable's directory when it holds the INI file,
else $XDG_CONFIG_HOME/jubilot/ (~/.config/jubilot/ when that variable is
unset or empty) when that one holds it; the messages name the executable's
directory when neither does."""
import os
import shutil

import e2e

WHERE = {"bin": "bin/", "home": "home/.config/jubilot/", "xdg": "xdg/jubilot/",
         "set": "set/"}


class ProgramDir(e2e.Case):
    def setUp(self):
        super().setUp()
        self.root = self.tree.root + "/"
        os.makedirs(self.root + "bin")
        self.binary = self.root + "bin/jubilot"
        shutil.copy(e2e.BINARY, self.binary)

    def write_ini(self, where, name="JUBILOT.INI"):
        # Each INI names a CrossPoint path of its own that is not there, so
        # the message tells which INI file the run read.
        self.tree.write_lines(WHERE[where] + name,
                              ["[ENVIRONMENT]", "XP-PATH=" + self.root + "nirgends-" + where])

    def run_installed(self, args, env):
        environment = {"JUBILOT_DIR": ""}
        for key, value in env.items():
            environment[key] = value.replace("@", self.root)
        return e2e.run_binary(self.binary, args, cwd=self.root, env=environment)

    def read_from(self, where):
        return ("Fehler: XP-Pfad %snirgends-%s/ falsch oder AUTOEXEC Verzeichnis nicht "
                "gefunden.\n" % (self.root, where), 3)

    def test_where_the_files_are_looked_for(self):
        home = {"HOME": "@home"}
        cases = [
            # (what, INI files as (directory, name), environment, arguments, read from)
            ("beside the executable first", [("bin", "JUBILOT.INI"), ("home", "JUBILOT.INI")],
             home, [], "bin"),
            ("~/.config/jubilot/", [("home", "JUBILOT.INI")], home, [], "home"),
            ("found without regard to case", [("home", "jubilot.ini")], home, [], "home"),
            ("XDG_CONFIG_HOME before ~/.config", [("xdg", "JUBILOT.INI"), ("home", "JUBILOT.INI")],
             dict(home, XDG_CONFIG_HOME="@xdg"), [], "xdg"),
            ("an empty XDG_CONFIG_HOME counts as unset", [("home", "JUBILOT.INI")],
             dict(home, XDG_CONFIG_HOME=""), [], "home"),
            ("JUBILOT_DIR before everything", [("set", "JUBILOT.INI"), ("bin", "JUBILOT.INI")],
             dict(home, JUBILOT_DIR="@set"), [], "set"),
            ("the INI file that /INI: names", [("bin", "JUBILOT.INI"), ("home", "OTHER.INI")],
             home, ["/INI:OTHER.INI"], "home"),
        ]
        for what, inis, env, args, where in cases:
            with self.subTest(what):
                for directory in WHERE.values():
                    shutil.rmtree(self.root + directory, ignore_errors=True)
                os.makedirs(self.root + "bin", exist_ok=True)
                shutil.copy(e2e.BINARY, self.binary)
                for directory, name in inis:
                    self.write_ini(directory, name)
                code, out = self.run_installed(args + ["/Q"], env)
                message, expected_code = self.read_from(where)
                self.assertEqual((code, out.decode("cp437")), (expected_code, message))

    def test_without_an_ini_file_the_message_names_the_executables_directory(self):
        # The second line says where a first-time user puts the files.
        hint = "Hinweis: Dateien nach %s kopieren oder JUBILOT_DIR auf ihr Verzeichnis setzen.\n"
        missing = "Fehler: INI-Datei %sbin/JUBILOT.INI nicht gefunden.\n" % self.root
        cases = [
            # (INI files in home, environment, second line)
            ([], {"HOME": "@home"}, hint % (self.root + "home/.config/jubilot/")),
            # With XDG_CONFIG_HOME set ~/.config is not looked at, and the
            # line names the directory of XDG_CONFIG_HOME.
            (["JUBILOT.INI"], {"HOME": "@home", "XDG_CONFIG_HOME": "@xdg"},
             hint % (self.root + "xdg/jubilot/")),
            ([], {}, e2e.INI_HINT),
        ]
        for inis, env, line in cases:
            with self.subTest(env=env):
                shutil.rmtree(self.root + "home", ignore_errors=True)
                for name in inis:
                    self.write_ini("home", name)
                code, out = self.run_installed(["/Q"], env)
                self.assertEqual((code, out.decode("cp437")), (1, missing + line))
