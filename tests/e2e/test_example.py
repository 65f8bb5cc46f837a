"""The bundled example of the README runs and lists its dates."""
import os
import shutil

import e2e

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "example")


class Example(e2e.Case):
    def test_example_runs_with_the_readme_switches(self):
        root = os.path.join(self.tree.root, "example")
        shutil.copytree(EXAMPLE, root)
        code, out = self.tree.run("/I", "/V", "/AL", env={
            "JUBILOT_DIR": os.path.join(root, "prog"), "XP": os.path.join(root, "xp")})
        self.assertEqual(code, 0, out.decode("cp437"))
        text = out.decode("cp437")
        self.assertIn("Server: FIDOBOX (Erika Mustermann) Netztyp: Fido\n", text)
        self.assertIn("4 Server, 5 Adressen, 9 Termine.\n", text)
        self.assertTrue(text.endswith("\n9 Termine.\n\n"), text[-200:])
