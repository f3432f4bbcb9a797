"""The import operator's work: `tarvold convert` to a scene file, then the scene built in Blender."""

import json
import os
import shutil
import tempfile

from .import_scene import SceneBuilder
from .tarvold_cli import TarvoldNotFound, run


def import_model(operator, context):
    from . import tarvold_program, report_tool_output
    import bpy
    path = os.path.abspath(bpy.path.abspath(operator.filepath))
    staging = tempfile.mkdtemp(prefix="tarvold-blender-")
    try:
        if path.lower().endswith(".scene.json"):
            scene_path = path
        else:
            try:
                program = tarvold_program()
            except TarvoldNotFound as e:
                operator.report({"ERROR"}, str(e))
                return {"CANCELLED"}
            scene_path = os.path.join(staging, "model.scene.json")
            args = ["convert", path, "-o", scene_path, "--no-check"]
            if operator.use_direct3d:
                args.append("--d3d")
            status, out, err = run(program, args)
            report_tool_output(operator, status, out, err)
            if status != 0:
                operator.report({"ERROR"}, f"tarvold convert failed (exit status {status})")
                return {"CANCELLED"}
        try:
            with open(scene_path, encoding="utf-8-sig") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            operator.report({"ERROR"}, f"{scene_path}: {e}")
            return {"CANCELLED"}
        reports = []
        try:
            SceneBuilder(context, doc, os.path.dirname(path), reports, operator.units).build()
        except (KeyError, TypeError, ValueError, IndexError) as e:
            operator.report({"ERROR"}, f"{path}: not a scene file this importer reads: {e!r}")
            return {"CANCELLED"}
        for level, text in reports:
            operator.report({level}, text)
        return {"FINISHED"}
    finally:
        shutil.rmtree(staging, ignore_errors=True)
