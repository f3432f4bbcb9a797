"""The export operator in real Blender: scenes built through bpy, exported, read back with
`tarvold info --json` and `tarvold dump`. Expected values are worked out by hand."""

import math
import os

import bpy

import scenes
from support import BlenderTest, dump, info, record_text, tm_rows, value

C30, S30 = math.cos(math.radians(30)), 0.5


class ShowcaseExport(BlenderTest):
    """The promise: every kind of object, with the transforms Blender shows."""

    @classmethod
    def setUpClass(cls):
        import tempfile
        cls.shared = tempfile.TemporaryDirectory(prefix="tarvold-showcase-")
        scenes.showcase(cls.shared.name)
        cls.model = os.path.join(cls.shared.name, "showcase.zrf")
        assert bpy.ops.export_scene.tarvold(filepath=cls.model, format="BINARY") == {"FINISHED"}
        cls.info = info(cls.model)
        cls.text = dump(cls.model)
        cls.nodes = {n["name"]: n for n in cls.info["nodes"] if n.get("name")}

    @classmethod
    def tearDownClass(cls):
        cls.shared.cleanup()

    def test_records_names_and_kinds(self):
        kinds = {n["name"]: n["kind"] for n in self.info["nodes"] if n.get("name")}
        self.assertEqual(kinds, {
            "Base": "geometry", "Crate": "geometry", "Camera": "camera", "Door": "geometry",
            "Grip": "attachmentPoint", "Ground": "geometry", "Info": "dataTag", "Spot": "light",
            "RigidBodyConstraints": "constraintSolver", "RigidBodyWorld": "rigidBodyCollection"})
        # The camera's target empty is its target, not a record of its own.
        self.assertNotIn("CamTarget", kinds)
        self.assertEqual(self.info["scene"]["firstFrame"], 0)
        self.assertEqual(self.info["scene"]["lastFrame"], 100)
        self.assertEqual(self.info["scene"]["frameSpeed"], 30)

    def test_hierarchy_and_transforms_as_blender_shows_them(self):
        self.assertEqual(self.nodes["Crate"]["parentName"], "Base")
        self.assertEqual(self.nodes["Crate"]["parent"], self.nodes["Base"]["index"])
        self.assertIsNone(self.nodes["Base"]["parentName"])
        base = tm_rows(record_text(self.text, "*GEOMOBJECT", "Base"))
        self.assertRowsAlmostEqual(base, [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 2, 3]])
        # A geometry object's transform is relative to its parent: 30° about Z at (2, 0, 0).
        crate = tm_rows(record_text(self.text, "*GEOMOBJECT", "Crate"))
        self.assertRowsAlmostEqual(crate, [[C30, S30, 0], [-S30, C30, 0], [0, 0, 1], [2, 0, 0]])
        grip = tm_rows(record_text(self.text, "*ZRID_ATTACHMENTPT", "Grip"))
        self.assertRowsAlmostEqual(grip, [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 2]])

    def test_mesh_triangles_uvs_and_materials(self):
        mesh = self.nodes["Crate"]["mesh"]
        # A cube: 8 corners, 6 quads in 12 triangles; Blender's unwrap of the cube has 14 UVs.
        self.assertEqual((mesh["vertices"], mesh["faces"], mesh["textureVertices"]), (8, 12, 14))
        multi = self.info["materials"][mesh["material"]]
        self.assertEqual(multi["class"], "Multi/Sub-Object")
        self.assertEqual(multi["name"], "Crate Multi")
        self.assertEqual([m["name"] for m in multi["subMaterials"]], ["Paint", "Wood"])
        wood = multi["subMaterials"][1]
        self.assertEqual([(m["slot"], m["bitmap"]) for m in wood["maps"]], [("diffuse", "wood.png")])
        crate = record_text(self.text, "*GEOMOBJECT", "Crate")
        ids = [l.split("*MESH_MTLID")[1].strip() for l in crate if l.startswith("*MESH_FACE\t")]
        # Face 0 (both of its triangles) uses the second material.
        self.assertEqual(ids, ["1", "1"] + ["0"] * 10)
        # Base colour (0.8, 0.1, 0.1) packs to 0x1a1acc (red in the low byte).
        self.assertIn("*MATERIAL_DIFFUSE\t0x1a1acc", self.text)
        self.assertIn("*MATERIAL_SHINE\t0.750000", self.text)

    def test_spot_light_cone_colour_and_power(self):
        self.assertEqual(self.nodes["Spot"]["light"]["type"], "spot")
        spot = record_text(self.text, "*LIGHT", "Spot")
        self.assertRowsAlmostEqual(tm_rows(spot), [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, -4, 6]])
        # A 60° cone with a blend of 0.25: falloff 60°, hotspot 45°; 500 W is half the default.
        self.assertEqual(value(spot, "*LIGHT_FALLOFF"), "60.000000")
        self.assertEqual(value(spot, "*LIGHT_HOTSPOT"), "45.000000")
        self.assertEqual(value(spot, "*LIGHT_INTENS"), "0.500000")
        self.assertEqual(value(spot, "*LIGHT_COLOR"), "0x4080ff")

    def test_camera_with_a_track_to_target(self):
        self.assertEqual(self.nodes["Camera"]["camera"]["target"], "CamTarget")
        # 35 mm on the 36 mm sensor: 2 atan(18 / 35) = 54.4322°.
        self.assertAlmostEqual(self.nodes["Camera"]["camera"]["fieldOfView"], 54.4322, places=3)
        cam = record_text(self.text, "*CAMERA", "Camera")
        # Looking from (0, -10, 1) at (0, 0, 1): -Z is +Y, +Y is +Z, so X stays X.
        self.assertRowsAlmostEqual(tm_rows(cam), [[1, 0, 0], [0, 0, 1], [0, -1, 0], [0, -10, 1]])
        self.assertEqual(value(cam, "*CAMERA_TDIST"), "10.000000")
        self.assertEqual(value(cam, "*CAMERA_HITHER"), "0.500000")
        self.assertEqual(value(cam, "*CAMERA_YON"), "200.000000")

    def test_attachment_point_and_data_tag_user_data(self):
        # The custom properties but `tarvold`, in Blender's order, as "key = value" lines.
        self.assertEqual(self.nodes["Grip"]["userDataLines"], 2)
        self.assertEqual(self.nodes["Info"]["userDataLines"], 1)
        # The lines stand as the host keeps them, "\r\n" between them.
        self.assertTrue("USER DATA\tSlot = 2\r\nHand = left\n" in self.text)
        self.assertTrue("USER DATA\tArena = Showroom\n" in self.text)

    def test_physics_world_bodies_and_hinge(self):
        world = next(n for n in self.info["nodes"] if n["kind"] == "physicsWorld")["world"]
        self.assertEqual(world["gravity"], [0.0, 0.0, -9.8100004196167])
        collection = self.nodes["RigidBodyWorld"]["collection"]
        self.assertEqual([b["name"] for b in collection["rigidBodies"]], ["Ground", "Door"])
        self.assertEqual([b["mass"] for b in collection["rigidBodies"]], [1.0, 4.0])
        self.assertEqual(collection["disabledPairs"], [["Ground", "Door"]])
        solver = self.nodes["RigidBodyConstraints"]["solver"]
        self.assertEqual(solver["collection"], "RigidBodyWorld")
        self.assertEqual([(c["kind"], c["name"], c["bodies"]) for c in solver["constraints"]],
                         [("hinge", "Hinge", ["Ground", "Door"])])
        hinge = record_text(self.text, "*ZRID_HAVOK_HINGE_CONSTRAINT", "Hinge")
        self.assertEqual(value(hinge, "*IS_LIMITED 1"), "")
        self.assertIn("*ANGLE_LIMITS -1.570796\t0.785398", hinge)
        door = record_text(self.text, "*ZRID_HAVOK_RIGIDBODY", "Door")
        self.assertEqual(value(door, "*FRICTION"), "0.750000")
        self.assertEqual(value(door, "*ELASTICITY"), "0.250000")
        ground = record_text(self.text, "*ZRID_HAVOK_RIGIDBODY", "Ground")
        self.assertEqual(value(ground, "*UNYIELDING"), "1")


class ExportOptions(BlenderTest):
    def setUp(self):
        super().setUp()
        scenes.empty_scene()
        bpy.ops.mesh.primitive_plane_add(size=2.0, location=(1.0, 0.0, 0.0))
        self.plane = bpy.context.active_object
        self.plane.name = "Plane"
        self.plane.scale = (2.0, 2.0, 2.0)

    def vertex_x_and_tm(self, **options):
        text = dump(self.export(format="BINARY", **options))
        rec = record_text(text, "*GEOMOBJECT", "Plane")
        xs = sorted({float(l.split("\t")[2]) for l in rec if l.startswith("*MESH_VERTEX\t")})
        return xs, tm_rows(rec)

    def test_units_and_scaling_table(self):
        # Blender's plane of size 2 has corners at x = -1 and 1; the scale 2 stays in the transform.
        cases = [
            # scene unit (metres per Blender unit), options, corners' x, TM row 0, TM row 3
            (1.0, {}, [-1.0, 1.0], [2, 0, 0], [1, 0, 0]),
            (1.0, {"units": "CENTIMETERS"}, [-100.0, 100.0], [2, 0, 0], [100, 0, 0]),
            (0.01, {"units": "METERS"}, [-0.01, 0.01], [2, 0, 0], [0.01, 0, 0]),
            (1.0, {"use_remove_scaling": True}, [-2.0, 2.0], [1, 0, 0], [1, 0, 0]),
            (1.0, {"units": "INCHES"}, [-39.370079, 39.370079], [2, 0, 0], [39.370079, 0, 0]),
            # World space: the corners at 1 ± 2; the node keeps its transform.
            (1.0, {"use_world_space": True}, [-1.0, 3.0], [2, 0, 0], [1, 0, 0]),
        ]
        for scale, options, xs, row0, row3 in cases:
            with self.subTest(scale=scale, options=options):
                bpy.context.scene.unit_settings.scale_length = scale
                got_xs, tm = self.vertex_x_and_tm(**options)
                self.assertRowsAlmostEqual([got_xs], [xs])
                self.assertRowsAlmostEqual([tm[0], tm[3]], [row0, row3])

    def test_forms_and_selection(self):
        bpy.ops.object.empty_add(location=(0, 0, 0))
        bpy.context.active_object.name = "Other"
        self.plane.select_set(True)
        bpy.context.active_object.select_set(False)
        out = self.export(format="BOTH", use_selection=True)
        text_file = self.path("model_txt.zrf")
        self.assertTrue(os.path.isfile(text_file))
        self.assertEqual([n["name"] for n in info(out)["nodes"]], ["Plane"])
        with open(text_file, "rb") as f:
            self.assertEqual(f.read(4), b"ZRA\r")

    def test_frame_property_and_the_current_frame(self):
        self.plane.location = (0.0, 0.0, 0.0)
        self.plane.keyframe_insert("location", frame=0)
        self.plane.location = (10.0, 0.0, 0.0)
        self.plane.keyframe_insert("location", frame=10)
        for fc in self.plane.animation_data.action.fcurves:
            for k in fc.keyframe_points:
                k.interpolation = "LINEAR"
        bpy.context.scene.frame_set(2)
        _, tm = self.vertex_x_and_tm(frame=5)
        self.assertRowsAlmostEqual([tm[3]], [[5, 0, 0]])
        self.assertEqual(bpy.context.scene.frame_current, 2)
        _, tm = self.vertex_x_and_tm()
        self.assertRowsAlmostEqual([tm[3]], [[2, 0, 0]])

    def test_modifiers_applied_and_triangulated(self):
        mod = self.plane.modifiers.new("Sub", "SUBSURF")
        mod.levels = 1
        mod.subdivision_type = "SIMPLE"
        node = info(self.export(format="BINARY"))["nodes"][0]
        # One quad subdivided once: 9 vertices, 4 quads, 8 triangles.
        self.assertEqual((node["mesh"]["vertices"], node["mesh"]["faces"]), (9, 8))

    def test_split_normals_are_specified_normals(self):
        bpy.ops.mesh.primitive_cube_add(size=2.0)
        cube = bpy.context.active_object
        cube.name = "Box"
        bpy.ops.object.shade_smooth()
        cube.data.use_auto_smooth = True
        cube.data.auto_smooth_angle = math.radians(30)
        model = self.export(format="BINARY")
        mesh = next(n for n in info(model)["nodes"] if n["name"] == "Box")["mesh"]
        # Every edge of the cube is sharp: each corner of each side has the side's normal,
        # 6 sides x 4 corners = 24 vertices.
        self.assertEqual((mesh["vertices"], mesh["faces"]), (24, 12))
        rec = record_text(dump(model), "*GEOMOBJECT", "Box")
        normals = {tuple(l.split("\t")[2:5]) for l in rec if l.startswith("*MESH_VERTEXNORMAL")}
        self.assertEqual(len(normals), 6)
        self.assertIn(("0.000000", "0.000000", "1.000000"), normals)

    def test_uv_maps_and_colours_become_channels(self):
        me = self.plane.data
        me.uv_layers.new(name="Second")
        colours = me.color_attributes.new("Col", "FLOAT_COLOR", "CORNER")
        for d in colours.data:
            d.color = (0.25, 0.5, 0.75, 1.0)
        me.color_attributes.active_color = colours
        node = info(self.export(format="BINARY"))["nodes"][0]
        self.assertEqual(node["mesh"]["textureVertices"], 4)
        self.assertEqual(node["mesh"]["colourVertices"], 1)
        self.assertEqual([c["channel"] if isinstance(c, dict) else c for c in node["mesh"]["mapChannels"]], [2])

    def test_packed_image_is_written_beside_the_model(self):
        img = bpy.data.images.new("Painted", 2, 2)
        img.pixels = [1.0, 0.0, 0.0, 1.0] * 4
        img.pack()
        mat = bpy.data.materials.new("Painted")
        mat.use_nodes = True
        tex = mat.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = img
        mat.node_tree.links.new(tex.outputs["Color"], mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"])
        self.plane.data.materials.append(mat)
        model = self.export(format="BINARY")
        maps = info(model)["materials"][0]["maps"]
        self.assertEqual([m["bitmap"] for m in maps], ["Painted.png"])
        self.assertTrue(os.path.isfile(self.path("Painted.png")))
        # With Copy Textures, tarvold copies it into the subfolder.
        self.export("copied.zrf", format="BINARY", use_copy_textures=True, texture_subfolder="maps")
        self.assertTrue(os.path.isfile(self.path(os.path.join("maps", "Painted.png"))))


class ExportFailures(BlenderTest):
    def setUp(self):
        super().setUp()
        scenes.empty_scene()
        bpy.ops.object.empty_add()

    def test_a_failed_tarvold_fails_the_operator_with_its_message(self):
        with self.assertRaises(RuntimeError) as caught:
            bpy.ops.export_scene.tarvold(filepath=self.path("no/such/folder/m.zrf"))
        self.assertIn("exit status 1", str(caught.exception))

    def test_a_model_named_like_an_option_or_the_standard_output_is_a_file(self):
        os.chdir(self.dir)
        for name in ("-", "--help"):
            with self.subTest(name=name):
                self.assertEqual(bpy.ops.export_scene.tarvold(filepath=name, format="BINARY"), {"FINISHED"})
                self.assertEqual(info(os.path.join(self.dir, name))["nodes"][0]["name"], "Empty")

    def test_the_preference_comes_before_the_environment(self):
        prefs = bpy.context.preferences.addons["io_scene_tarvold"].preferences
        prefs.tarvold_path = self.path("preferred-tarvold")
        try:
            with self.assertRaises(RuntimeError) as caught:
                bpy.ops.export_scene.tarvold(filepath=self.path("m.zrf"))
            self.assertIn("the add-on preference", str(caught.exception))
            self.assertIn("preferred-tarvold", str(caught.exception))
        finally:
            prefs.tarvold_path = ""
        self.assertEqual(bpy.ops.export_scene.tarvold(filepath=self.path("m.zrf")), {"FINISHED"})

    def test_a_missing_tarvold_is_named(self):
        saved = os.environ["TARVOLD"]
        os.environ["TARVOLD"] = self.path("missing-tarvold")
        try:
            with self.assertRaises(RuntimeError) as caught:
                bpy.ops.export_scene.tarvold(filepath=self.path("m.zrf"))
            self.assertIn("missing-tarvold", str(caught.exception))
        finally:
            os.environ["TARVOLD"] = saved
        self.assertFalse(os.path.exists(self.path("m.zrf")))


class ExportKinds(BlenderTest):
    """Tables of small scenes: one object each, and the record it makes."""

    def setUp(self):
        super().setUp()
        scenes.empty_scene()

    def test_lights(self):
        # kind, Blender settings, record type, intensity line
        cases = [
            ("POINT", {"energy": 2000.0}, "omni", "2.000000"),
            ("SUN", {"energy": 3.5}, "directional", "3.500000"),
            ("AREA", {"energy": 1000.0}, "omni", "1.000000"),
            ("SPOT", {"energy": 250.0, "spot_size": math.radians(90), "spot_blend": 0.5}, "spot", "0.250000"),
        ]
        for kind, settings, record, intensity in cases:
            with self.subTest(kind=kind):
                scenes.empty_scene()
                data = bpy.data.lights.new("L", kind)
                for k, v in settings.items():
                    setattr(data, k, v)
                obj = bpy.data.objects.new("Lamp", data)
                bpy.context.scene.collection.objects.link(obj)
                model = self.export(format="BINARY")
                node = info(model)["nodes"][0]
                self.assertEqual(node["light"]["type"], record)
                rec = record_text(dump(model), "*LIGHT", "Lamp")
                self.assertEqual(value(rec, "*LIGHT_INTENS"), intensity)
                if kind == "SPOT":
                    self.assertEqual((value(rec, "*LIGHT_FALLOFF"), value(rec, "*LIGHT_HOTSPOT")),
                                     ("90.000000", "45.000000"))

    def test_custom_properties_as_user_data(self):
        grip = scenes.empty("Grip", (0, 0, 0), tarvold="Attachment")
        grip["Weight"] = 12.5
        grip["Count"] = 3
        grip["Label"] = "two\nlines"
        grip["Offset"] = [1.0, 2.5, -3.0]
        grip["Group"] = {"a": 1, "b": "x"}
        model = self.export(format="BINARY")
        node = info(model)["nodes"][0]
        self.assertEqual(node["kind"], "attachmentPoint")
        self.assertTrue("USER DATA\tWeight = 12.5\r\nCount = 3\r\nLabel = two lines\r\nOffset = 1.0 2.5 -3.0"
                        "\r\nGroup.a = 1\r\nGroup.b = x\n" in dump(model))

    def test_empties_and_unknown_kinds(self):
        scenes.empty("Plain", (0, 0, 0))
        scenes.empty("Odd", (0, 0, 0), tarvold="socket")
        model = self.export(format="BINARY")
        kinds = [(n["name"], n["kind"], n["mesh"]["vertices"]) for n in info(model)["nodes"]]
        self.assertEqual(kinds, [("Odd", "geometry", 0), ("Plain", "geometry", 0)])

    def test_rigid_body_constraints_table(self):
        bpy.ops.mesh.primitive_cube_add(location=(0, 0, 0))
        a = bpy.context.active_object
        a.name = "A"
        bpy.ops.mesh.primitive_cube_add(location=(3, 0, 0))
        b = bpy.context.active_object
        b.name = "B"
        scenes.rigid_body(a, "ACTIVE")
        scenes.rigid_body(b, "ACTIVE", shape="SPHERE")
        for name, kind in (("C1 Point", "POINT"), ("C2 Generic", "GENERIC"), ("C3 Spring", "GENERIC_SPRING"),
                           ("C4 Slider", "SLIDER")):
            e = scenes.empty(name, (1.5, 0, 0))
            scenes.activate(e)
            bpy.ops.rigidbody.constraint_add(type=kind)
            c = e.rigid_body_constraint
            c.object1, c.object2 = a, b
            c.disable_collisions = False
            if kind == "GENERIC":
                c.use_limit_ang_x = True
                c.limit_ang_x_lower, c.limit_ang_x_upper = math.radians(-30), math.radians(30)
            if kind == "GENERIC_SPRING":
                c.use_spring_y = True
                c.spring_stiffness_y, c.spring_damping_y = 40.0, 0.75
        model = self.export(format="BINARY")
        nodes = {n["name"]: n for n in info(model)["nodes"] if n.get("name")}
        solver = nodes["RigidBodyConstraints"]["solver"]
        self.assertEqual([(c["name"], c["kind"]) for c in solver["constraints"]],
                         [("C1 Point", "pointToPoint"), ("C2 Generic", "limitedPointToPoint")])
        self.assertEqual(nodes["C3 Spring"]["kind"], "linearDashpot")
        self.assertEqual(nodes["C3 Spring"]["dashpot"]["strength"], 40.0)
        self.assertEqual(nodes["C3 Spring"]["dashpot"]["damping"], 0.75)
        # A slider has no record: its empty stays a plain node, and a report names it.
        self.assertEqual(nodes["C4 Slider"]["kind"], "geometry")
        self.assertEqual(nodes["RigidBodyWorld"]["collection"]["disabledPairCount"], 0)
        text = dump(model)
        b_body = record_text(text, "*ZRID_HAVOK_RIGIDBODY", "B")
        self.assertEqual(value(b_body, "*SIMULATION_GEOMETRY"), "1")

    def test_selected_constraint_keeps_its_solver(self):
        scenes.showcase(self.dir)
        scenes.activate(bpy.context.scene.objects["Hinge"])
        nodes = info(self.export(format="BINARY", use_selection=True))["nodes"]
        # The physics world and collection are written whatever is selected.
        self.assertEqual([n["kind"] for n in nodes], ["constraintSolver", "physicsWorld", "rigidBodyCollection"])
        self.assertEqual([c["name"] for c in nodes[0]["solver"]["constraints"]], ["Hinge"])
