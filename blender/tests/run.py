"""Runs the add-on's tests inside Blender, headless:

    BLENDER_USER_SCRIPTS=blender TARVOLD=build/tarvold blender -b --factory-startup \
        --addons io_scene_tarvold --python-exit-code 1 --python blender/tests/run.py -- [FILES [NAMES...]]

FILES picks the test files (default test_*.py), NAMES the tests whose names hold one of them."""

import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
loader = unittest.TestLoader()
if len(argv) > 1:
    loader.testNamePatterns = [f"*{p}*" for p in argv[1:]]
suite = loader.discover(here, pattern=argv[0] if argv else "test_*.py")
result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
if not result.wasSuccessful() or result.testsRun == 0:
    raise SystemExit("Blender tests failed")
