#!/usr/bin/env python3
"""Runs every end-to-end case (test_*.py beside this file) against the built
binary given as the first argument."""
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import e2e  # noqa: E402

if len(sys.argv) < 2:
    sys.exit("usage: run.py path/to/jubilot [unittest arguments]")
e2e.BINARY = os.path.abspath(sys.argv[1])
pattern = os.environ.get("E2E_PATTERN", "test_*.py")
suite = unittest.defaultTestLoader.discover(here, pattern=pattern)
result = unittest.TextTestRunner(verbosity=1).run(suite)
sys.exit(0 if result.wasSuccessful() else 1)
