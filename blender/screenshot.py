"""Opens the export dialog over the showcase scene, for blender/screenshot.sh."""

import os
import sys
import tempfile

import bpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tests"))
import scenes  # noqa: E402

folder = tempfile.mkdtemp(prefix="tarvold-shot-")
bpy.context.preferences.view.show_splash = False


def in_3d_view(call):
    window = bpy.context.window_manager.windows[0]
    area = next(a for a in window.screen.areas if a.type == "VIEW_3D")
    with bpy.context.temp_override(window=window, screen=window.screen, area=area,
                                   region=next(r for r in area.regions if r.type == "WINDOW")):
        call()


def build():
    in_3d_view(lambda: scenes.showcase(folder, reset=False))
    bpy.app.timers.register(open_dialog, first_interval=1.0)


def open_dialog():
    in_3d_view(lambda: bpy.ops.export_scene.tarvold(
        "INVOKE_DEFAULT", filepath=os.path.join(folder, "showcase.zrf"), format="BOTH", units="METERS",
        use_copy_textures=True, texture_subfolder="maps"))


bpy.app.timers.register(build, first_interval=1.0)
