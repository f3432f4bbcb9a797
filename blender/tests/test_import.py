"""The import operator: a scene file (or a model, through `tarvold convert`) built in Blender, and
the round trip export → import → export, which gives the same bytes."""

import math
import os
import unittest

import bpy

import scenes
from support import BlenderTest, info, tarvold


def has_convert():
    return tarvold("convert", "--help", check=False).returncode == 0


class RoundTrip(BlenderTest):
    def export_both(self, stem, **options):
        """The scene exported in both forms, with the scene file given to tarvold kept."""
        out = self.export(f"{stem}.zrf", format="BOTH", scene_filepath=self.path(f"{stem}.scene.json"), **options)
        return out, self.path(f"{stem}.scene.json")

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def assertRoundTrips(self, build, **options):
        """The scene `build` makes, exported, imported (from the scene file, and from the model
        through tarvold convert when this build has it) and exported again with the same
        options: the same bytes."""
        build()
        first, scene_file = self.export_both("first", **options)
        sources = [("scene file", scene_file)] + ([("model", first)] if has_convert() else [])
        for kind, source in sources:
            with self.subTest(source=kind):
                scenes.empty_scene()
                given = {}
                if kind == "model":
                    # What the model file does not say: its axes and its units.
                    given = {k: v for k, v in options.items() if k in ("use_direct3d", "units")}
                self.assertEqual(bpy.ops.import_scene.tarvold(filepath=source, **given), {"FINISHED"})
                again, _ = self.export_both("again", **options)
                self.assertSameModels(first, again)

    def assertSameModels(self, first, again):
        self.assertEqual(self.read(again), self.read(first), "binary forms differ")
        txt = lambda p: p[:-4] + "_txt.zrf"
        self.assertEqual(self.read(txt(again)), self.read(txt(first)), "text forms differ")

    def test_showcase_scene_file_imports_to_the_same_model(self):
        scenes.showcase(self.dir)
        first, scene_file = self.export_both("first")
        scenes.empty_scene()
        self.assertEqual(bpy.ops.import_scene.tarvold(filepath=scene_file), {"FINISHED"})
        objects = bpy.context.scene.objects
        self.assertEqual(objects["Crate"].parent, objects["Base"])
        self.assertEqual(objects["Camera"].constraints[0].target, objects["CamTarget"])
        self.assertEqual(objects["Grip"]["tarvold"], "attachment")
        self.assertEqual(objects["Grip"]["Slot"], 2)
        self.assertEqual(objects["Hinge"].rigid_body_constraint.type, "HINGE")
        self.assertEqual(objects["Ground"].rigid_body.type, "PASSIVE")
        self.assertAlmostEqual(objects["Spot"].data.spot_size, math.radians(60), places=6)
        self.assertAlmostEqual(objects["Crate"].rotation_euler.z, math.radians(30), places=6)
        again, _ = self.export_both("again")
        self.assertSameModels(first, again)

    def test_showcase_model_imports_to_the_same_model(self):
        # The promise: the model of the showcase, imported, exports to the same bytes.
        self.assertRoundTrips(lambda: scenes.showcase(self.dir))

    def test_showcase_in_direct3d_axes_and_metres_imports_to_the_same_model(self):
        self.assertRoundTrips(lambda: scenes.showcase(self.dir), use_direct3d=True, units="CENTIMETERS")

    def test_awkward_values_come_back_exactly(self):
        # Rotations, scales and lengths whose 32-bit values do not decompose back on their own.
        def build():
            scenes.empty_scene()
            parent = scenes.empty("Parent", (0.1, -7.3, 2.9))
            parent.rotation_euler = (0.3, -1.1, 2.7)
            parent.scale = (1.7, 0.3, 2.2)
            bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=1)
            ball = bpy.context.active_object
            ball.name = "Ball"
            ball.parent = parent
            ball.location = (1.234567, 0.000123, -98.7654)
            ball.rotation_euler = (math.radians(12.3), math.radians(-45.6), math.radians(178.9))
            ball.scale = (0.9, 0.9, -1.3)
            bpy.ops.object.light_add(type="SPOT")
            spot = bpy.context.active_object
            spot.data.spot_size, spot.data.spot_blend, spot.data.energy = 0.7, 0.33, 123.4
            bpy.ops.object.camera_add()
            bpy.context.active_object.data.lens = 27.3
            bpy.context.scene.unit_settings.scale_length = 0.0254

        self.assertRoundTrips(build)

    def build_plane_scene(self):
        scenes.empty_scene()
        bpy.ops.mesh.primitive_plane_add(size=20.0, location=(0.0, 0.0, -1.0))
        floor = bpy.context.active_object
        floor.name = "Floor"
        floor.data.materials.append(scenes.principled("Tiles", (0.2, 0.2, 0.2, 1.0)))
        bpy.ops.mesh.primitive_cube_add(location=(0.0, 0.0, 3.0))
        bpy.context.active_object.name = "Box"
        scenes.rigid_body(floor, "PASSIVE", shape="MESH")
        scenes.rigid_body(bpy.context.scene.objects["Box"], "ACTIVE", mass=2.0)

    def test_a_passive_plane_is_the_plane_body_with_its_mesh_beside_it(self):
        self.build_plane_scene()
        first, scene_file = self.export_both("first")
        model = info(first)
        nodes = {n["name"]: n for n in model["nodes"] if n.get("name")}
        self.assertEqual(nodes["Floor.Mesh"]["mesh"]["faces"], 2)
        self.assertNotIn("mesh", nodes.get("Floor", {}))
        bodies = nodes["RigidBodyWorld"]["collection"]["rigidBodies"]
        self.assertEqual([(b["name"], b["plane"]) for b in bodies], [("Floor", True), ("Box", False)])
        scenes.empty_scene()
        bpy.ops.import_scene.tarvold(filepath=scene_file)
        self.assertNotIn("Floor.Mesh", bpy.context.scene.objects)
        self.assertEqual(len(bpy.context.scene.objects["Floor"].data.polygons), 2)
        self.assertRoundTrips(self.build_plane_scene)


class ImportFailures(BlenderTest):
    def test_a_damaged_file_fails_with_the_reason(self):
        scenes.empty_scene()
        bad = self.path("bad.scene.json")
        with open(bad, "w") as f:
            f.write("{\"version\": 1, \"nodes\": [")
        with self.assertRaises(RuntimeError) as caught:
            bpy.ops.import_scene.tarvold(filepath=bad)
        self.assertIn("bad.scene.json", str(caught.exception))
        self.assertEqual(len(bpy.context.scene.objects), 0)


class ExactTransforms(unittest.TestCase):
    def test_every_euler_and_scale_decomposes_back_to_its_matrix(self):
        import random
        from io_scene_tarvold import transforms
        from io_scene_tarvold.exactness import f32
        rng = random.Random(7)
        kinds = {
            "whole degrees": lambda: ([f32(math.radians(rng.randrange(-180, 181))) for _ in range(3)], [1.0] * 3),
            "any angles and scales": lambda: ([f32(rng.uniform(-3.1, 3.1)) for _ in range(3)],
                                              [f32(rng.uniform(0.1, 5.0)) for _ in range(3)]),
            "small angles": lambda: ([f32(rng.uniform(-0.01, 0.01)) for _ in range(3)], [1.0] * 3),
            "mirrored": lambda: ([f32(rng.uniform(-3.1, 3.1)) for _ in range(3)], [1.0, 1.0, -1.0]),
        }
        for kind, make in kinds.items():
            for _ in range(60):
                euler, scale = make()
                r = transforms.euler_matrix(euler)
                m = [[r[k][c] * scale[c] for c in range(3)] + [0.5] for k in range(3)] + [[0.0, 0.0, 0.0, 1.0]]
                rows = [[f32(v) for v in row] for row in transforms.rows(m)]
                loc, e, s, exact = transforms.decompose(rows)
                with self.subTest(kind=kind, euler=euler, scale=scale):
                    self.assertTrue(exact)
                    back = transforms.euler_matrix(e)
                    self.assertEqual([[f32(back[k][c] * s[c]) for k in range(3)] for c in range(3)], rows[:3])


class HandWrittenScene(BlenderTest):
    def test_scene_file_forms_are_read(self):
        scenes.empty_scene()
        doc = {"version": 1,
               "scene": {"frameRate": 25, "animationRange": [5, 50], "units": {"system": "centimeters", "scale": 2}},
               "nodes": [
                   {"name": "Tri", "transform": {"position": [1, 2, 3], "rotation": {"euler": [0, 0, 90]}},
                    "objectOffset": {"position": [0, 0, 5]},
                    "userProps": {"Label": "Show piece", "Spin": 1.5, "Count": 4},
                    "object": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
                               "smoothingGroups": [6]}},
                   {"name": "Box01", "object": {"type": "box"}}]}
        path = self.path("hand.scene.json")
        with open(path, "w") as f:
            import json
            json.dump(doc, f)
        self.assertEqual(bpy.ops.import_scene.tarvold(filepath=path), {"FINISHED"})
        scene = bpy.context.scene
        self.assertEqual((scene.render.fps, scene.frame_start, scene.frame_end), (25, 5, 50))
        # One scene unit is 2 cm.
        self.assertAlmostEqual(scene.unit_settings.scale_length, 0.02, places=7)
        tri = scene.objects["Tri"]
        self.assertAlmostEqual(tri.rotation_euler.z, math.radians(90), places=6)
        self.assertEqual(tuple(tri.location), (1.0, 2.0, 3.0))
        self.assertEqual([tuple(v.co) for v in tri.data.vertices], [(0, 0, 5), (1, 0, 5), (0, 1, 5)])
        self.assertEqual((tri["Label"], tri["Spin"], tri["Count"]), ("Show piece", 1.5, 4))
        # Smoothing groups other than 0 and 1 are kept in the face attribute.
        self.assertEqual(tri.data.attributes["smoothing_groups"].data[0].value, 6)
        self.assertIsNone(scene.objects["Box01"].data)
