"""Tarvold model files (.zrf) for Blender: export and import through the `tarvold` tool."""

bl_info = {
    "name": "Tarvold model format (.zrf)",
    "author": "Tarvold exporter",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "File > Export > Tarvold model (.zrf), File > Import > Tarvold model (.zrf)",
    "description": "Export the scene to a Tarvold model file, and import one, through the tarvold tool",
    "category": "Import-Export",
}

import os

import bpy
from bpy.props import BoolProperty, EnumProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

FORMATS = (
    ("TEXT", "Text", "The tagged text form"),
    ("BINARY", "Binary", "The binary form"),
    ("BOTH", "Both", "The binary form, and a text copy named with _txt before the extension"),
)
UNITS = (
    ("GENERIC", "Generic", "The scene's numbers as they are (no scaling)"),
    ("INCHES", "Inches", ""),
    ("FEET", "Feet", ""),
    ("CENTIMETERS", "Centimeters", ""),
    ("METERS", "Meters", ""),
    ("MILES", "Miles", ""),
)


class TarvoldPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    tarvold_path: StringProperty(
        name="tarvold program",
        description="The tarvold command line tool (empty: the environment variable TARVOLD, else tarvold on PATH)",
        subtype="FILE_PATH")

    def draw(self, context):
        self.layout.prop(self, "tarvold_path")


def tarvold_program():
    from .tarvold_cli import find_tarvold
    prefs = bpy.context.preferences.addons.get(__package__)
    return find_tarvold(prefs.preferences.tarvold_path if prefs else "")


def report_tool_output(operator, status, out, err):
    from .tarvold_cli import report_lines
    for line in report_lines(out):
        operator.report({"INFO"}, line)
    for line in report_lines(err):
        if status != 0:
            level = "ERROR"
        elif "information" in line.lower():
            level = "INFO"
        else:
            level = "WARNING"
        operator.report({level}, line)


class ExportTarvold(bpy.types.Operator, ExportHelper):
    """Export the scene to a Tarvold model file"""
    bl_idname = "export_scene.tarvold"
    bl_label = "Export Tarvold"
    bl_options = {"PRESET"}

    filename_ext = ".zrf"
    filter_glob: StringProperty(default="*.zrf", options={"HIDDEN"})

    format: EnumProperty(name="Export Data As", items=FORMATS, default="TEXT")
    use_direct3d: BoolProperty(name="Direct3D Format", default=False,
                               description="Export Data In Direct3D Format (Y up, left-handed)")
    use_world_space: BoolProperty(name="World Space", default=False,
                                  description="Export Data in World Space Coordinates (mesh vertices in world space)")
    units: EnumProperty(name="Units", items=UNITS, default="GENERIC",
                        description="Export Data in the following Units")
    use_remove_scaling: BoolProperty(name="Remove Scaling", default=False,
                                     description="Remove Scaling from TM & Place in Vertex Data")
    use_copy_textures: BoolProperty(name="Copy Textures", default=False,
                                    description="Copy Textures to ZRF Folder (the images the materials use)")
    texture_subfolder: StringProperty(name="Texture Subfolder", default="",
                                      description="Optional Subfolder Path below the model's folder for the copied textures")
    use_selection: BoolProperty(name="Selected Only", default=False,
                                description="Export only the selected objects")
    frame: IntProperty(name="Frame", default=-1, min=-1,
                       description="The frame to export (-1: the current frame)")
    scene_filepath: StringProperty(name="Scene File", default="", options={"HIDDEN"},
                                   description="Also keep the scene file given to tarvold, under this name")

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        layout.prop(self, "format")
        layout.prop(self, "units")
        layout.prop(self, "use_direct3d")
        layout.prop(self, "use_world_space")
        layout.prop(self, "use_remove_scaling")
        layout.prop(self, "use_selection")
        layout.prop(self, "frame")
        layout.prop(self, "use_copy_textures")
        row = layout.row()
        row.enabled = self.use_copy_textures
        row.prop(self, "texture_subfolder")

    def model_path(self):
        """The model file as an absolute path (Blender's // prefix is the .blend file's folder), so
        that no name reads as an option or as "-", the standard output."""
        return os.path.abspath(bpy.path.abspath(self.filepath))

    def tool_arguments(self, scene_path):
        args = ["export", scene_path, "-o", self.model_path(), "--no-prefs", "--format", self.format.lower(),
                "--units", self.units.lower(),
                "--d3d" if self.use_direct3d else "--no-d3d",
                "--world-space" if self.use_world_space else "--no-world-space",
                "--remove-scaling" if self.use_remove_scaling else "--keep-scaling",
                "--copy-textures" if self.use_copy_textures else "--no-copy-textures"]
        if self.use_copy_textures and self.texture_subfolder:
            args.append(f"--texture-subfolder={self.texture_subfolder}")
        if self.use_selection:
            args.append("--selected")
        return args

    def execute(self, context):
        from .exporter import export
        return export(self, context)


class ImportTarvold(bpy.types.Operator, ImportHelper):
    """Import a Tarvold model file (or a Tarvold scene file)"""
    bl_idname = "import_scene.tarvold"
    bl_label = "Import Tarvold"
    bl_options = {"UNDO", "PRESET"}

    filename_ext = ".zrf"
    filter_glob: StringProperty(default="*.zrf;*.scene.json", options={"HIDDEN"})
    use_direct3d: BoolProperty(name="Direct3D Format", default=False,
                               description="The model was exported in Direct3D format: turn it back to Blender's axes")
    units: EnumProperty(name="Units", items=UNITS, default="GENERIC",
                        description="The units the model was exported in: one Blender unit is one of them "
                                    "(Generic: the scene unit the model's scene file says)")

    def execute(self, context):
        from .importer import import_model
        return import_model(self, context)


def menu_export(self, context):
    self.layout.operator(ExportTarvold.bl_idname, text="Tarvold model (.zrf)")


def menu_import(self, context):
    self.layout.operator(ImportTarvold.bl_idname, text="Tarvold model (.zrf)")


CLASSES = (TarvoldPreferences, ExportTarvold, ImportTarvold)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
