"""A Tarvold scene file built as Blender objects: the inverse of export_scene.

Where Blender keeps a value in another form (radians, a power, a roughness), the value is the
32-bit float whose export gives the file's value back (exactness.solve), so that a model
imported and exported again gives the same bytes."""

import math
import os
import re

import bpy

from . import transforms
from .exactness import f32, solve
from .export_scene import SIMULATION_GEOMETRY, TARGET_DISTANCE_KEY, horizontal_fov
from .mesh_data import SMOOTHING_ATTRIBUTE
from .units import LENGTH_UNITS, set_units
from .userprops import TARVOLD_KEY

SHAPES = {v: k for k, v in SIMULATION_GEOMETRY.items()}
SHAPES[3] = "CONVEX_HULL"
SHAPES[5] = "MESH"
BODY_KEYS = {"mass", "ellasticity", "friction", "unyielding", "simulation_geometry", "inactive",
             "optimization_level", "proxy_geometry", "display_proxy", "use_display_proxy", "disable_collisions"}
MAP_SLOTS = ("diffuse", "opacity", "bump")


class ImportError_(Exception):
    pass


def user_properties(value):
    """(key, text) pairs of a node's user properties: the string form or the object form."""
    if value is None:
        return []
    if isinstance(value, dict):
        out = []
        for k, v in value.items():
            if isinstance(v, bool):
                out.append((k, "true" if v else "false"))
            elif isinstance(v, (int, float)):
                out.append((k, repr(v) if isinstance(v, float) else str(v)))
            else:
                out.append((k, str(v)))
        return out
    out = []
    for line in re.split(r"\r\n|\n|\r", value):
        if "=" in line:
            k, v = line.split("=", 1)
            out.append((k.strip(), v.strip()))
    return out


def typed(text):
    """The custom property value that exports as the same text."""
    if re.fullmatch(r"-?[0-9]+", text) and str(int(text)) == text and abs(int(text)) < 2 ** 31:
        return int(text)
    try:
        f = float(text)
        if math.isfinite(f) and repr(f) == text:
            return f
    except ValueError:
        pass
    return text


def _matrix_of(transform):
    """A fixed transform of the scene file as a 4x4 matrix (rows of Blender's matrix)."""
    if transform is None:
        return None
    if "keys" in transform:
        keys = transform["keys"]
        transform = keys[0] if keys else {}
    if "matrix" in transform:
        rows = transform["matrix"]
        return [[rows[c][r] for c in range(4)] for r in range(3)] + [[0.0, 0.0, 0.0, 1.0]]
    r = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    rot = transform.get("rotation")
    if rot:
        if "euler" in rot:
            r = transforms.euler_matrix([math.radians(a) for a in rot["euler"]])
        elif "quat" in rot:
            x, y, z, w = rot["quat"]
            r = transforms.quaternion_matrix((w, x, y, z))
        elif "axis" in rot:
            r = transforms.axis_angle_matrix([math.radians(rot["angle"])] + list(rot["axis"]))
    s = transform.get("scale", [1.0, 1.0, 1.0])
    t = transform.get("position", [0.0, 0.0, 0.0])
    return [[r[row][c] * s[c] for c in range(3)] + [t[row]] for row in range(3)] + [[0.0, 0.0, 0.0, 1.0]]


class SceneBuilder:
    def __init__(self, context, doc, folder, reports, units="GENERIC"):
        self.context = context
        self.units = units
        self.scene = context.scene
        self.doc = doc
        self.folder = folder
        self.reports = reports
        self.objects = {}          # node name -> bpy object
        self.nodes = {}            # node name -> node entry
        self.maps = {m["name"]: m for m in doc.get("maps", [])}
        self.materials = {m["name"]: m for m in doc.get("materials", [])}
        self.built_materials = {}
        self.images = {}
        self.collections = []      # (name, entry)
        self.solvers = []
        self.helpers = []          # constraint and dashpot nodes
        self.body_names = set()
        self.not_imported = {}

    def _note(self, reason, name):
        self.not_imported.setdefault(reason, []).append(name)

    def build(self):
        self._collect(self.doc.get("nodes", []))
        for _, entry in self.collections:
            nodes = entry["object"].get("paramBlocks", {}).get("0", {}).get("0", {}).get("nodes", [])
            self.body_names.update(n for n in nodes if n)
        self._scene_values(self.doc.get("scene", {}))
        self._siblings(self.doc.get("nodes", []), None)
        for node in self.nodes.values():
            if node.get("target") and node["name"] in self.objects:
                self._track(self.objects[node["name"]], node["target"])
        self._physics()
        self.scene.frame_set(self.current_frame)
        for reason, names in self.not_imported.items():
            self.reports.append(("INFO", f"{reason}: {', '.join(names)}"))

    def _collect(self, nodes):
        for node in nodes:
            self.nodes[node["name"]] = node
            obj = node.get("object") or {}
            cls = obj.get("class")
            if obj.get("type") == "helper" and cls == "rigidBodyCollection":
                self.collections.append((node["name"], node))
            elif obj.get("type") == "helper" and cls == "constraintSolver":
                self.solvers.append((node["name"], node))
            self._collect(node.get("children", []))

    # -- the scene ------------------------------------------------------------------------

    def _scene_values(self, values):
        s = self.scene
        if "frameRate" in values:
            s.render.fps = int(values["frameRate"])
            s.render.fps_base = 1.0
        start, end = values.get("animationRange", [s.frame_start, s.frame_end])
        s.frame_start, s.frame_end = int(start), int(end)
        units = values.get("units", {"system": "inches", "scale": 1})
        if self.units != "GENERIC":
            # The model's lengths are in this unit: one Blender unit is one of them.
            units = {"system": LENGTH_UNITS[self.units], "scale": 1}
        set_units(s.unit_settings, units.get("system", "inches"), units.get("scale", 1))
        if "background" in values:
            world = s.world or bpy.data.worlds.new("World")
            s.world = world
            world.use_nodes = True
            bg = next((n for n in world.node_tree.nodes if n.type == "BACKGROUND"), None)
            colour = list(values["background"]) + [1.0]
            if bg is not None:
                bg.inputs["Color"].default_value = colour
            world.color = colour[:3]
        self.current_frame = int(values.get("currentFrame", s.frame_current))
        if values.get("fileName"):
            self._note("The scene's file name (an export names the .blend file instead)", values["fileName"])
        if any(values.get("ambient", [0, 0, 0])):
            self._note("The ambient colour (Blender has none)", str(values["ambient"]))

    # -- nodes ----------------------------------------------------------------------------

    def _siblings(self, nodes, parent):
        """Builds nodes of one parent; a physics plane takes its mesh from the node NAME.Mesh
        beside it, as the export writes it."""
        planes = {n["name"] for n in nodes if (n.get("object") or {}).get("class") == "plane"}
        meshes = {n["name"][:-5]: n for n in nodes
                  if n["name"].endswith(".Mesh") and n["name"][:-5] in planes
                  and (n.get("object") or {}).get("type") == "mesh"}
        for node in nodes:
            if node["name"].endswith(".Mesh") and meshes.get(node["name"][:-5]) is node:
                continue
            self._node(node, parent, meshes.get(node["name"]))

    def _node(self, node, parent, plane_mesh=None):
        entry = node.get("object") or {}
        kind = entry.get("type")
        cls = entry.get("class")
        name = node["name"]
        if kind == "helper" and cls in {"rigidBodyCollection", "constraintSolver"}:
            return  # Blender's rigid-body world holds them
        data = None
        if kind == "mesh":
            data = self._mesh(name, entry, _matrix_of(node.get("objectOffset")))
        elif kind == "helper" and cls == "plane":
            data = self._mesh(name, plane_mesh["object"]) if plane_mesh else self._plane(name)
        elif kind == "light":
            data = self._light(name, entry, node)
        elif kind == "camera":
            data = self._camera(name, entry, node)
        elif kind in {"box", "sphere", "cylinder", "plane", "shape", "generic"}:
            self._note("Objects of kinds built by the stand-in host, imported as empties", name)
        obj = bpy.data.objects.new(name, data)
        self.scene.collection.objects.link(obj)
        if obj.name != name:
            self.reports.append(("WARNING", f"{name}: Blender named the object {obj.name} (the name was taken)"))
        self.objects[name] = obj
        if data is None:
            obj.empty_display_type = "PLAIN_AXES"
            obj.empty_display_size = 0.25 if kind == "helper" and cls in {"point", "dataTag"} else 1.0
        if kind == "helper" and cls == "point":
            obj[TARVOLD_KEY] = "attachment"
        elif kind == "helper" and cls == "dataTag":
            obj[TARVOLD_KEY] = "dataTag"
        elif kind == "helper" and cls in {"hinge", "pointToPoint", "dashpot"}:
            self.helpers.append((node, obj))
        elif kind == "helper" and cls not in {"dummy", "plane"}:
            self._note("Helpers of classes Blender has no counterpart for, imported as empties", f"{name} ({cls})")
        if parent is not None:
            obj.parent = parent
        self._transform(obj, node.get("transform"), parent is not None)
        if kind == "mesh":
            self._assign_material(obj, node.get("material"))
        elif plane_mesh is not None:
            self._assign_material(obj, plane_mesh.get("material"))
        if node.get("selected"):
            obj.select_set(True)
        for key, text in user_properties(node.get("userProps")):
            if name in self.body_names and key.lower() in BODY_KEYS:
                continue
            if key.lower() == TARVOLD_KEY:
                continue
            obj[key] = typed(text)
        self._siblings(node.get("children", []), obj)

    def _transform(self, obj, transform, has_parent):
        if transform and len(transform.get("keys", [])) > 1:
            self._note("Animated transforms (their first key is imported)", obj.name)
        m = _matrix_of(transform)
        if m is None:
            return
        rows = transforms.rows(m)
        loc, euler, scale, exact = transforms.decompose(rows)
        obj.rotation_mode = "XYZ"
        if exact or not has_parent:
            obj.location, obj.rotation_euler, obj.scale = loc, euler, scale
            return
        # No Blender values give these rows back exactly: the parent inverse carries the
        # matrix as it stands (Blender keeps it as 32-bit floats), the object's own values
        # stay at rest.
        from mathutils import Matrix
        obj.matrix_parent_inverse = Matrix([[f32(v) for v in row] for row in m])

    def _track(self, obj, target_name):
        target = self.objects.get(target_name)
        if target is None:
            return
        c = obj.constraints.new("TRACK_TO")
        c.target = target
        c.track_axis, c.up_axis = "TRACK_NEGATIVE_Z", "UP_Y"

    # -- meshes ---------------------------------------------------------------------------

    def _mesh(self, name, entry, offset=None):
        me = bpy.data.meshes.new(name)
        verts = entry["vertices"]
        if offset is not None:
            # Blender has no object offset: it goes into the vertices.
            verts = [[sum(offset[r][k] * v[k] for k in range(3)) + offset[r][3] for r in range(3)] for v in verts]
        faces = entry["faces"]
        nt = len(faces)
        me.vertices.add(len(verts))
        me.vertices.foreach_set("co", [c for v in verts for c in v])
        me.loops.add(3 * nt)
        me.loops.foreach_set("vertex_index", [i for f in faces for i in f])
        me.polygons.add(nt)
        me.polygons.foreach_set("loop_start", list(range(0, 3 * nt, 3)))
        me.polygons.foreach_set("loop_total", [3] * nt)
        ids = entry.get("materialIds", [0] * nt)
        me.polygons.foreach_set("material_index", ids)
        groups = entry.get("smoothingGroups", [1] * nt)
        me.polygons.foreach_set("use_smooth", [g != 0 for g in groups])
        if any(g not in (0, 1) for g in groups):
            attr = me.attributes.new(SMOOTHING_ATTRIBUTE, "INT", "FACE")
            attr.data.foreach_set("value", [g - (1 << 32) if g >= (1 << 31) else g for g in groups])
        channels = {}
        if "uv" in entry:
            channels[1] = entry["uv"]
        for k, v in entry.get("mapChannels", {}).items():
            if int(k) > 0:
                channels[int(k)] = v
        if channels and sorted(channels) != list(range(1, len(channels) + 1)):
            self._note("Map channels after a missing one (they export under the next numbers)", name)
        for c in sorted(channels):
            layer = me.uv_layers.new(name="UVMap" if c == 1 else f"UVMap.{c - 1:03d}")
            tv, tf = channels[c]["vertices"], channels[c]["faces"]
            layer.data.foreach_set("uv", [x for f in tf for i in f for x in tv[i][:2]])
        colours = entry.get("vertexColors") or entry.get("mapChannels", {}).get("0")
        if colours:
            attr = me.color_attributes.new("Col", "FLOAT_COLOR", "CORNER")
            cv, cf = colours["vertices"], colours["faces"]
            attr.data.foreach_set("color", [x for f in cf for i in f for x in list(cv[i][:3]) + [1.0]])
            me.color_attributes.active_color = attr
        me.update(calc_edges=True)
        normals = entry.get("specifiedNormals")
        if normals:
            self._note("Specified normals (Blender keeps them re-encoded: close, not exact)", name)
            me.use_auto_smooth = True
            me.auto_smooth_angle = math.pi
            me.normals_split_custom_set_from_vertices([n if n else (0.0, 0.0, 0.0) for n in normals])
        return me

    def _plane(self, name):
        """The physics plane: a flat square facing +Z (the model keeps no mesh for it)."""
        me = bpy.data.meshes.new(name)
        me.from_pydata([(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)], [], [(0, 1, 2, 3)])
        me.update()
        return me

    # -- materials ------------------------------------------------------------------------

    def _assign_material(self, obj, name):
        if not name:
            return
        entry = self.materials.get(name)
        if entry is None:
            return
        if entry.get("class") == "multi":
            for sub in entry.get("subMaterials", []):
                obj.data.materials.append(self._material(sub) if sub else None)
        else:
            obj.data.materials.append(self._material(name))

    def _material(self, name):
        if name in self.built_materials:
            return self.built_materials[name]
        entry = self.materials.get(name, {"name": name})
        mat = bpy.data.materials.new(name)
        self.built_materials[name] = mat
        if entry.get("class") not in (None, "standard"):
            self._note("Materials of other classes, imported as plain materials", name)
        mat.use_nodes = True
        tree = mat.node_tree
        bsdf = tree.nodes["Principled BSDF"]
        base = list(entry.get("diffuse", [0.5, 0.5, 0.5]))
        bsdf.inputs["Base Color"].default_value = base + [1.0]
        mat.diffuse_color = base + [1.0]
        bsdf.inputs["Specular"].default_value = entry.get("shininessStrength", 0.05)
        specular = entry.get("specular", [1.0, 1.0, 1.0])
        tint = 0.0
        for s, b in zip(specular, base):
            if b != 1.0 and s != 1.0:
                tint = solve(lambda t: 1.0 + (b - 1.0) * t, s, (1.0 - s) / (1.0 - b))
                break
        bsdf.inputs["Specular Tint"].default_value = tint
        shine = entry.get("shininess", 0.25)
        bsdf.inputs["Roughness"].default_value = solve(lambda r: 1.0 - r, shine, 1.0 - shine)
        transparency = entry.get("transparency", 0.0)
        bsdf.inputs["Alpha"].default_value = solve(lambda a: 1.0 - a, transparency, 1.0 - transparency)
        glow = entry.get("selfIllum", 0.0)
        bsdf.inputs["Emission"].default_value = [glow, glow, glow, 1.0]
        if "Emission Strength" in bsdf.inputs:
            bsdf.inputs["Emission Strength"].default_value = 1.0
        mat.use_backface_culling = not entry.get("twoSided", False)
        maps = entry.get("maps", {})
        for slot, use in maps.items():
            if slot not in MAP_SLOTS:
                self._note("Map slots Blender's material has no input for", f"{name} ({slot})")
                continue
            m = self.maps.get(use.get("map"))
            if m is None or m.get("class", "bitmap") != "bitmap":
                continue
            tex = tree.nodes.new("ShaderNodeTexImage")
            tex.image = self._image(m)
            channel = (m.get("uvGen") or {}).get("mapChannel", 1)
            if channel != 1:
                uv = tree.nodes.new("ShaderNodeUVMap")
                uv.uv_map = f"UVMap.{channel - 1:03d}"
                tree.links.new(uv.outputs["UV"], tex.inputs["Vector"])
            if slot == "diffuse":
                tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
            elif slot == "opacity":
                tree.links.new(tex.outputs["Color"], bsdf.inputs["Alpha"])
            else:
                nm = tree.nodes.new("ShaderNodeNormalMap")
                nm.inputs["Strength"].default_value = use.get("amount", 1.0)
                tree.links.new(tex.outputs["Color"], nm.inputs["Color"])
                tree.links.new(nm.outputs["Normal"], bsdf.inputs["Normal"])
        return mat

    def _image(self, m):
        name = m["name"]
        if name in self.images:
            return self.images[name]
        path = m.get("file", "")
        if path and not os.path.isabs(path):
            path = os.path.join(self.folder, path)
        if path and os.path.isfile(path):
            img = bpy.data.images.load(path, check_existing=True)
        else:
            img = bpy.data.images.new(name, 1, 1)
            img.source = "FILE"
            img.filepath = path or name
            self._note("Bitmaps not found (kept by name)", path or name)
        img.name = name
        self.images[name] = img
        return img

    # -- lights and cameras ---------------------------------------------------------------

    def _light(self, name, entry, node):
        kind = entry.get("kind", "omni")
        light = bpy.data.lights.new(name, {"omni": "POINT", "spot": "SPOT", "directional": "SUN"}.get(kind, "POINT"))
        if kind == "ambient":
            self._note("Ambient lights, imported as point lights", name)
        light.color = entry.get("color", [1.0, 1.0, 1.0])
        intensity = entry.get("intensity", 1.0)
        if light.type == "SUN":
            light.energy = intensity
        else:
            light.energy = solve(lambda e: e / 1000.0, intensity, intensity * 1000.0)
        if light.type == "SPOT":
            falloff = entry.get("falloff", 45.0)
            hotspot = entry.get("hotspot", 43.0)
            size = solve(math.degrees, falloff, math.radians(falloff))
            light.spot_size = size
            deg = math.degrees(size)
            light.spot_blend = solve(lambda b: deg * (1.0 - b), hotspot, 1.0 - hotspot / deg if deg else 0.0)
        att = entry.get("farAttenuation")
        if att and att.get("use"):
            light.use_custom_distance = True
            light.cutoff_distance = att.get("end", 0.0)
        light.use_shadow = entry.get("shadows", "none") not in ("none", 0)
        if "targetDistance" in entry and not node.get("target"):
            light[TARGET_DISTANCE_KEY] = float(entry["targetDistance"])
        return light

    def _camera(self, name, entry, node):
        cam = bpy.data.cameras.new(name)
        fov = entry.get("fov", 45.0)
        render = self.scene.render

        def fov_of(lens):
            cam.lens = lens
            return math.degrees(horizontal_fov(cam, render))

        guess = cam.sensor_width / (2.0 * math.tan(math.radians(fov) / 2.0))
        cam.lens = solve(fov_of, fov, guess)
        cam.clip_start = entry.get("hither", 1.0)
        cam.clip_end = entry.get("yon", 1000.0)
        if not node.get("target"):
            cam.dof.focus_distance = entry.get("targetDistance", 160.0)
        return cam

    # -- physics --------------------------------------------------------------------------

    def _physics(self):
        if not self.collections:
            return
        scene = self.scene
        if scene.rigidbody_world is None:
            with self.context.temp_override(scene=scene):
                bpy.ops.rigidbody.world_add()
        world = scene.rigidbody_world
        name, node = self.collections[0]
        if len(self.collections) > 1:
            self._note("Rigid-body collections after the first (Blender's world has one)",
                       ", ".join(n for n, _ in self.collections[1:]))
        world.collection = bpy.data.collections.new(name)
        if self.solvers:
            world.constraints = bpy.data.collections.new(self.solvers[0][0])
        utility = next((u for u in self.doc.get("utilities", []) if u.get("class") == "physicsWorld"), {})
        blocks = utility.get("paramBlocks", {})
        b3 = blocks.get("3", {})
        scale = scene.unit_settings.scale_length
        gravity = blocks.get("1", {}).get("14", [0.0, 0.0, 0.0])
        scene.use_gravity = True
        scene.gravity = [solve(lambda g: g / scale, v, v * scale) for v in gravity]
        world.time_scale = b3.get("41", 1.0)
        world.substeps_per_frame = max(1, int(b3.get("50", 10)))
        drag = bool(b3.get("35", 0))
        linear = b3.get("36", 0.0) if drag else 0.0
        angular = b3.get("37", 0.0) if drag else 0.0
        bodies = node["object"].get("paramBlocks", {}).get("0", {}).get("0", {}).get("nodes", [])
        for body in bodies:
            obj = self.objects.get(body) if body else None
            if obj is None:
                continue
            props = {k.lower(): v for k, v in user_properties(self.nodes[body].get("userProps"))}
            kind = "PASSIVE" if int(float(props.get("unyielding", "0") or 0)) else "ACTIVE"
            self._run_on(obj, lambda: bpy.ops.rigidbody.object_add(type=kind))
            rb = obj.rigid_body
            mass = float(props.get("mass", 0.0))
            if mass > 0:
                rb.mass = mass
            rb.restitution = float(props.get("ellasticity", 0.3))
            rb.friction = float(props.get("friction", 0.3))
            rb.collision_shape = SHAPES.get(int(float(props.get("simulation_geometry", 2))), "CONVEX_HULL")
            if int(float(props.get("inactive", "0") or 0)):
                rb.use_deactivation = rb.use_start_deactivated = True
            rb.linear_damping, rb.angular_damping = linear, angular
        pairs = {tuple(p) for p in node["object"].get("disabledPairs", [])}
        order = []
        for _, solver in self.solvers[:1]:
            table = solver["object"].get("paramBlocks", {}).get("0", {}).get("1", {}).get("nodes", [])
            order.extend(n for n in table if n)
        helpers = sorted(self.helpers, key=lambda h: order.index(h[0]["name"]) if h[0]["name"] in order else len(order))
        for helper, obj in helpers:
            self._constraint(helper, obj, pairs)

    def _run_on(self, obj, op):
        """Runs a rigid-body operator on the object, as the active object of the view layer."""
        layer = self.context.view_layer
        active = layer.objects.active
        selected = [o for o in layer.objects if o.select_get()]
        for o in selected:
            o.select_set(False)
        layer.objects.active = obj
        obj.select_set(True)
        try:
            op()
        finally:
            obj.select_set(False)
            for o in selected:
                o.select_set(True)
            layer.objects.active = active

    def _constraint(self, node, obj, pairs):
        entry = node["object"]
        cls = entry["class"]
        block = entry.get("paramBlocks", {}).get("0", {})
        if cls == "pointToPoint":
            kind = {0: "POINT", 1: "GENERIC"}.get(int(block.get("7", 0)))
        elif cls == "hinge":
            kind = "HINGE"
        else:
            kind = "GENERIC_SPRING" if int(block.get("5", 0)) == 0 else None
        if kind is None:
            self._note("Constraints of kinds Blender has no counterpart for", node["name"])
            return
        self._run_on(obj, lambda: bpy.ops.rigidbody.constraint_add(type=kind))
        c = obj.rigid_body_constraint
        flag = {"HINGE": "8", "GENERIC_SPRING": "6"}.get(kind, "16")

        def body(key):
            ref = block.get(key)
            return self.objects.get(ref["node"]) if isinstance(ref, dict) and ref.get("node") else None

        c.object1 = body("0")
        c.object2 = body("1") if block.get(flag) else None
        names = (c.object1.name if c.object1 else None, c.object2.name if c.object2 else None)
        c.disable_collisions = names in pairs or names[::-1] in pairs or (kind == "GENERIC_SPRING" and bool(block.get("10")))

        def radians(deg):
            return solve(math.degrees, deg, math.radians(deg))

        if kind == "HINGE" and block.get("2"):
            c.use_limit_ang_z = True
            c.limit_ang_z_lower = radians(block.get("9", 0.0))
            c.limit_ang_z_upper = radians(block.get("10", 0.0))
        if kind == "GENERIC":
            for param, axis in ((8, "x"), (10, "y"), (12, "z")):
                if str(param) in block or str(param + 1) in block:
                    setattr(c, f"use_limit_ang_{axis}", True)
                    setattr(c, f"limit_ang_{axis}_lower", radians(block.get(str(param), 0.0)))
                    setattr(c, f"limit_ang_{axis}_upper", radians(block.get(str(param + 1), 0.0)))
        if kind == "GENERIC_SPRING":
            c.use_spring_x = True
            c.spring_stiffness_x = block.get("3", 0.0)
            c.spring_damping_x = block.get("4", 0.0)
