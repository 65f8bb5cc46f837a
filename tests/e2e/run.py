#!/usr/bin/env python3
"""Runs every end-to-end case (test_*.py beside this file) against the built
binary given as the first argument. E2E_PATTERN chooses other files;
E2E_EXCLUDE names files (comma-separated) to leave out, so that a long one
can run as a test of its own beside the rest."""
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import e2e  # noqa: E402


def _cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _cases(item)
        else:
            yield item


if len(sys.argv) < 2:
    sys.exit("usage: run.py path/to/jubilot [unittest arguments]")
e2e.BINARY = os.path.abspath(sys.argv[1])
pattern = os.environ.get("E2E_PATTERN", "test_*.py")
excluded = {name for name in os.environ.get("E2E_EXCLUDE", "").split(",") if name}
suite = unittest.TestSuite()
for group in unittest.defaultTestLoader.discover(here, pattern=pattern):
    # One group per file; its cases are named after the file.
    names = {case.id().split(".")[0] for case in _cases(group)} if excluded else set()
    if not names & {name[:-3] for name in excluded}:
        suite.addTest(group)
result = unittest.TextTestRunner(verbosity=1).run(suite)
sys.exit(0 if result.wasSuccessful() else 1)
