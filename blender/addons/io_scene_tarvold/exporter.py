"""The export operator's work: the scene file, then `tarvold export` on it."""

import json
import os
import shutil
import tempfile

from .export_scene import SceneWriter, ExportError
from .materials import place_beside
from .tarvold_cli import TarvoldNotFound, run


def write_json(doc, path):
    text = json.dumps(doc, separators=(",", ":"), ensure_ascii=False, allow_nan=False)
    tmp = path + ".tarvold-tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text + "\n")
    os.replace(tmp, path)


def scene_document(context, frame, reports, image_folder, units="GENERIC"):
    """The scene file of the scene at `frame` (-1: the current frame); the scene is evaluated at
    that frame and put back."""
    scene = context.scene
    current = scene.frame_current
    at = current if frame < 0 else frame
    if at != current:
        scene.frame_set(at)
    try:
        writer = SceneWriter(context, at, reports, image_folder, units)
        return writer.write(), writer
    finally:
        if at != current:
            scene.frame_set(current)


def export(operator, context):
    from . import tarvold_program, report_tool_output
    if not operator.filepath:
        operator.report({"ERROR"}, "Tarvold export: no model file name given")
        return {"CANCELLED"}
    try:
        program = tarvold_program()
    except TarvoldNotFound as e:
        operator.report({"ERROR"}, str(e))
        return {"CANCELLED"}
    staging = tempfile.mkdtemp(prefix="tarvold-blender-")
    try:
        reports = []
        try:
            doc, writer = scene_document(context, operator.frame, reports, staging, operator.units)
        except (ExportError, ValueError) as e:
            operator.report({"ERROR"}, f"Tarvold export: {e}")
            return {"CANCELLED"}
        for level, text in reports:
            operator.report({level}, text)
        scene_path = operator.scene_filepath or os.path.join(staging, "blender.scene.json")
        write_json(doc, scene_path)
        status, out, err = run(program, operator.tool_arguments(scene_path))
        report_tool_output(operator, status, out, err)
        if status != 0:
            operator.report({"ERROR"}, f"tarvold export failed (exit status {status})")
            return {"CANCELLED"}
        if writer.image_files and not operator.use_copy_textures:
            # The model names its bitmaps by file name: written-out images go beside it.
            folder = os.path.dirname(operator.model_path())
            for path in place_beside(writer.image_files, folder):
                operator.report({"INFO"}, f"Wrote {path}")
        return {"FINISHED"}
    finally:
        shutil.rmtree(staging, ignore_errors=True)
