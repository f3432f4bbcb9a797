"""What the Blender tests share: the tool, exports, and reading model files back."""

import json
import os
import re
import subprocess
import tempfile
import unittest

import bpy

TARVOLD = os.environ.get("TARVOLD", "tarvold")


def tarvold(*args, check=True):
    done = subprocess.run([TARVOLD] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and done.returncode != 0:
        raise AssertionError(f"tarvold {' '.join(args)} failed ({done.returncode}): {done.stderr.decode()}")
    return done


def info(path):
    return json.loads(tarvold("info", "--json", path).stdout)["files"][0]


def dump(path):
    return tarvold("dump", path).stdout.decode("utf-8", "replace").replace("\r\n", "\n")


def record_text(text, key, name):
    """The lines of the first record `key` (for example "*GEOMOBJECT") named `name` of a text
    model file, up to its closing brace."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.strip() == key and i + 2 < len(lines) and lines[i + 2].strip() == f"*NODE_NAME\t{name}":
            depth, out = 0, []
            for l in lines[i + 1:]:
                s = l.strip()
                depth += s == "{"
                depth -= s == "}"
                out.append(s)
                if depth == 0:
                    return out
    raise AssertionError(f"no {key} named {name}")


def tm_rows(record):
    """The four rows of a record's first *NODE_TM."""
    rows = [l for l in record if l.startswith("*TM_ROW")][:4]
    return [[float(v) for v in re.split(r"\s+", l)[1:]] for l in rows]


def value(record, key):
    for l in record:
        parts = l.split("\t")
        if parts[0] == key:
            return parts[1] if len(parts) > 1 else ""
    raise AssertionError(f"no {key} in the record")


class BlenderTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="tarvold-blender-test-")
        self.dir = self.tmp.name
        self.cwd = os.getcwd()

    def tearDown(self):
        os.chdir(self.cwd)
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def export(self, name="model.zrf", **options):
        out = self.path(name)
        result = bpy.ops.export_scene.tarvold(filepath=out, **options)
        self.assertEqual(result, {"FINISHED"})
        return out

    def assertRowsAlmostEqual(self, got, want, places=5):
        self.assertEqual(len(got), len(want))
        for g, w in zip(got, want):
            for a, b in zip(g, w):
                self.assertAlmostEqual(a, b, delta=10 ** -places, msg=f"{got} != {want}")
