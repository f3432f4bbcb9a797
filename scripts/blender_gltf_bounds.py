# Imports a glTF file into an empty Blender scene and prints each mesh's height range, the
# bounding box of all meshes in Blender's world (Z up) and the nodes' "tarvold" extras: to hold a
# converted model (tarvold convert MODEL.zrf -o MODEL.glb) against tarvold info's sizes.
# Usage: blender -b --factory-startup --python scripts/blender_gltf_bounds.py -- MODEL.glb
import sys

import bpy
import mathutils
import numpy

if not hasattr(numpy, "bool"):
    numpy.bool = bool  # Blender 3.4's glTF importer still names numpy.bool, which numpy 1.24 dropped

for o in list(bpy.data.objects):
    bpy.data.objects.remove(o)
bpy.ops.import_scene.gltf(filepath=sys.argv[sys.argv.index("--") + 1])
lo, hi = [float("inf")] * 3, [float("-inf")] * 3
for o in bpy.context.scene.objects:
    if o.type != "MESH":
        continue
    corners = [o.matrix_world @ mathutils.Vector(c) for c in o.bound_box]
    for p in corners:
        for i in range(3):
            lo[i], hi[i] = min(lo[i], p[i]), max(hi[i], p[i])
    print("MESH %-12s z %8.3f to %8.3f" % (o.name, min(p.z for p in corners), max(p.z for p in corners)))
print("BOUNDS min", [round(x, 3) for x in lo], "max", [round(x, 3) for x in hi],
      "size", [round(h - l, 3) for h, l in zip(hi, lo)])
print("EXTRAS", {o.name: o["tarvold"] for o in bpy.context.scene.objects if "tarvold" in o})
