"""Blender's scene as a Tarvold scene file (docs/scene-files.md); docs/blender.md gives the mapping."""

import math
import os
import re

import bpy

from . import transforms
from .units import scene_units
from .userprops import user_property_lines, TARVOLD_KEY

# Rigid-body collision shapes → the physics plug-in's simulation geometry.
SIMULATION_GEOMETRY = {"BOX": 0, "SPHERE": 1, "CONVEX_HULL": 2, "MESH": 4}
NEAREST_SHAPE = {"CAPSULE": 2, "CYLINDER": 2, "CONE": 2, "COMPOUND": 2}
SPRING_AXES = ("x", "y", "z")
MESH_TYPES = {"MESH", "CURVE", "SURFACE", "META", "FONT"}
TARGET_DISTANCE_KEY = "targetDistance"


class ExportError(Exception):
    pass


def _finite(values, what):
    for v in values:
        if not math.isfinite(v):
            raise ExportError(f"{what} is not a finite number")
    return values


class SceneWriter:
    """Walks one Blender scene into the scene file's dictionary."""

    def __init__(self, context, frame, reports, image_folder, units="GENERIC"):
        self.context = context
        self.units = units
        self.scene = context.scene
        self.frame = frame
        self.reports = reports          # list of (level, text)
        self.image_folder = image_folder  # where packed and generated images are written
        self.depsgraph = context.evaluated_depsgraph_get()
        self.node_names = set()
        self.materials = []             # scene file entries
        self.material_names = {}        # bpy material (or None) -> entry name
        self.multi_names = {}           # tuple of slot names -> entry name
        self.maps = []
        self.map_names = {}             # (image key, channel) -> entry name
        self.used_names = {"material": set(), "map": set()}
        self.images_written = {}        # bpy image -> path written
        self.image_files = []           # packed or generated images written for this export
        self.not_exported = {}          # reason -> [names]

    # -- naming ---------------------------------------------------------------------------

    def _unique(self, name, taken):
        candidate, n = name, 2
        while candidate in taken:
            candidate = f"{name} {n}"
            n += 1
        taken.add(candidate)
        return candidate

    def _note(self, reason, name):
        self.not_exported.setdefault(reason, []).append(name)

    # -- the walk -------------------------------------------------------------------------

    def write(self):
        objects = [o for o in self.context.view_layer.objects]
        self.exported = set(objects)
        self.node_names = {o.name for o in objects}
        self.targets = self._track_targets(objects)
        self.world_of = {o: transforms.from_blender(o.evaluated_get(self.depsgraph).matrix_world) for o in objects}
        self.children_of = {}
        for o in objects:
            self.children_of.setdefault(self._parent(o), []).append(o)
        for kids in self.children_of.values():
            kids.sort(key=lambda o: o.name)
        tops = self.children_of.get(None, [])
        self.body_set = set(self._bodies())
        self.constraint_set = set(self._constraints())
        nodes = [n for o in tops for n in self._nodes(o)]
        nodes.extend(self._physics_nodes())
        for reason, names in self.not_exported.items():
            self.reports.append(("INFO", f"{reason}: {', '.join(sorted(set(names)))}"))
        doc = {"version": 1, "scene": self._scene_values()}
        if self.maps:
            doc["maps"] = self.maps
        if self.materials:
            doc["materials"] = self.materials
        doc["nodes"] = nodes
        utilities = self._physics_utilities()
        if utilities:
            doc["utilities"] = utilities
        return doc

    def _parent(self, obj):
        p = obj.parent
        while p is not None and p not in self.exported:
            p = p.parent
        return p

    def _children(self, obj):
        return self.children_of.get(obj, [])

    def _scene_values(self):
        s = self.scene
        render = s.render
        rate = render.fps / render.fps_base
        fps = max(1, min(4800, int(round(rate))))
        if fps != rate:
            self.reports.append(("WARNING", f"The frame rate {rate:g} is exported as {fps} frames per second"))
        values = {
            "fileName": os.path.basename(bpy.data.filepath),
            "frameRate": fps,
            "animationRange": [s.frame_start, max(s.frame_start, s.frame_end)],
            "currentFrame": self.frame,
            "units": self._units(),
        }
        background = self._background()
        if background is not None:
            values["background"] = background
        return values

    def _units(self):
        scale = self.scene.unit_settings.scale_length
        if not (scale > 0 and math.isfinite(scale)):
            raise ExportError(f"the unit scale {scale} is not a positive number")
        return scene_units(self.scene.unit_settings)

    def _background(self):
        world = self.scene.world
        if world is None:
            return None
        colour = world.color
        if world.use_nodes and world.node_tree:
            for node in world.node_tree.nodes:
                if node.type == "BACKGROUND":
                    colour = node.inputs["Color"].default_value
                    break
        return _finite([colour[0], colour[1], colour[2]], "the world colour")

    # -- nodes ----------------------------------------------------------------------------

    def _local_matrix(self, obj):
        """The transform relative to the exported parent: the values Blender shows, in double
        precision, when they make the object's world matrix; else the evaluated matrices
        (constraints, drivers, simulations, other parent kinds)."""
        ev = obj.evaluated_get(self.depsgraph)
        parent = self._parent(obj)
        local = transforms.basis_matrix(ev)
        if obj.parent is not None:
            local = transforms.multiply(transforms.from_blender(ev.matrix_parent_inverse), local)
        world = self.world_of[obj]
        constrained = any(c.enabled and c.influence > 0 for c in obj.constraints)
        if constrained:
            rebuilt = None
        elif parent is not None and parent is obj.parent and obj.parent_type == "OBJECT":
            rebuilt = transforms.multiply(self.world_of[parent], local)
        elif obj.parent is None:
            rebuilt = local
        else:
            rebuilt = None
        if rebuilt is not None and transforms.close(rebuilt, world):
            return local
        if parent is None:
            return world
        inv = transforms.inverse(self.world_of[parent])
        if inv is None:
            raise ExportError(f"{parent.name}: its transform is singular (a scale of 0), its children cannot be placed")
        return transforms.multiply(inv, world)

    def _nodes(self, obj):
        """The object's node; a physics plane is followed by its mesh as a node of its own (the
        plane helper carries no geometry, and a child would be a child body)."""
        node = self._node(obj)
        if node.get("object", {}).get("class") != "plane":
            return [node]
        mesh_node = {"name": self._unique(f"{obj.name}.Mesh", self.node_names)}
        if "transform" in node:
            mesh_node["transform"] = node["transform"]
        mesh_node["object"] = self._mesh(obj, mesh_node)
        if node.get("selected"):
            mesh_node["selected"] = True
        return [node, mesh_node]

    def _node(self, obj):
        node = {"name": obj.name}
        local = self._local_matrix(obj)
        rows = transforms.rows(local)
        _finite([v for row in rows for v in row], f"{obj.name}: the transform")
        if local != transforms.IDENTITY:
            node["transform"] = {"matrix": rows}
        obj_entry, extra_lines = self._object(obj, node)
        if obj_entry is not None:
            node["object"] = obj_entry
        if obj.select_get():
            node["selected"] = True
        lines = extra_lines + user_property_lines(obj, self.reports)
        if lines:
            node["userProps"] = "\r\n".join(lines)
        children = [n for c in self._children(obj) for n in self._nodes(c)]
        if children:
            node["children"] = children
        return node

    def _object(self, obj, node):
        """The node's object entry (or None) and the physics user-property lines."""
        lines = self._rigid_body_lines(obj)
        kind = obj.type
        if obj.rigid_body_constraint is not None and kind == "EMPTY":
            helper = self._constraint_helper(obj)
            if helper is not None:
                return helper, lines
        if self._is_plane_body(obj):
            return {"type": "helper", "class": "plane"}, lines
        if kind in MESH_TYPES:
            return self._mesh(obj, node), lines
        if kind == "EMPTY":
            marker = str(obj.get(TARVOLD_KEY, "")).strip().lower() if TARVOLD_KEY in obj.keys() else ""
            if marker == "attachment":
                return {"type": "helper", "class": "point"}, lines
            if marker == "datatag":
                return {"type": "helper", "class": "dataTag"}, lines
            if marker:
                self.reports.append(("WARNING", f"{obj.name}: tarvold = {obj[TARVOLD_KEY]} is no known kind "
                                                "(attachment, dataTag): exported as a dummy"))
            if obj.instance_type == "COLLECTION" and obj.instance_collection is not None:
                self._note("Collection instances (exported as dummies, without the instanced objects)", obj.name)
            if obj in self.targets and not self._children(obj) and not lines and not user_property_lines(obj, []):
                return None, lines  # a target node: written inside its light or camera
            return {"type": "helper", "class": "dummy"}, lines
        if kind == "LIGHT":
            return self._light(obj, node), lines
        if kind == "CAMERA":
            return self._camera(obj, node), lines
        if kind == "ARMATURE":
            self._note("Armatures are exported as dummies without their bones", obj.name)
            return {"type": "helper", "class": "dummy"}, lines
        self._note("Objects of kinds the model file has no record for (exported as plain nodes)", obj.name)
        return None, lines

    # -- targets --------------------------------------------------------------------------

    def _track_target(self, obj):
        for c in obj.constraints:
            if c.type in {"TRACK_TO", "DAMPED_TRACK", "LOCKED_TRACK"} and c.enabled and c.target in self.exported:
                if c.influence > 0:
                    return c.target
        return None

    def _track_targets(self, objects):
        return {t for o in objects if o.type in {"LIGHT", "CAMERA"} for t in [self._track_target(o)] if t}

    def _target_keys(self, obj, node, entry):
        target = self._track_target(obj)
        if target is not None:
            node["target"] = target.name
            a, b = self.world_of[obj], self.world_of[target]
            entry["targetDistance"] = math.sqrt(sum((a[i][3] - b[i][3]) ** 2 for i in range(3)))

    # -- lights and cameras ---------------------------------------------------------------

    def _light(self, obj, node):
        light = obj.data
        entry = {"type": "light"}
        kind = light.type
        if kind == "SUN":
            entry["kind"] = "directional"
            entry["intensity"] = light.energy
        else:
            if kind == "AREA":
                self._note("Area lights are exported as omni lights", obj.name)
            entry["kind"] = "spot" if kind == "SPOT" else "omni"
            # Blender's default power (1000 W) is the host's multiplier 1.
            entry["intensity"] = light.energy / 1000.0
        entry["color"] = _finite(list(light.color), f"{obj.name}: the light colour")
        if kind == "SPOT":
            falloff = math.degrees(light.spot_size)
            entry["falloff"] = falloff
            entry["hotspot"] = falloff * (1.0 - light.spot_blend)
        if getattr(light, "use_custom_distance", False):
            entry["farAttenuation"] = {"use": True, "start": 0, "end": light.cutoff_distance}
        entry["shadows"] = "map" if light.use_shadow else "none"
        if obj.hide_render:
            entry["on"] = False
        # Blender's lights have no target distance: the light data's custom property
        # targetDistance (the importer sets it), else the host's default.
        distance = light.get(TARGET_DISTANCE_KEY)
        if isinstance(distance, (int, float)) and math.isfinite(distance):
            entry["targetDistance"] = float(distance)
        self._target_keys(obj, node, entry)
        return entry

    def _camera(self, obj, node):
        cam = obj.data
        entry = {"type": "camera"}
        if cam.type != "PERSP":
            self._note("Orthographic and panoramic cameras are exported as perspective cameras", obj.name)
        entry["fov"] = math.degrees(horizontal_fov(cam, self.scene.render))
        entry["manualClip"] = True
        entry["hither"] = cam.clip_start
        entry["yon"] = cam.clip_end
        entry["environmentRange"] = [cam.clip_start, cam.clip_end]
        entry["targetDistance"] = cam.dof.focus_distance
        self._target_keys(obj, node, entry)
        return entry

    # -- meshes ---------------------------------------------------------------------------

    def _mesh(self, obj, node):
        ev = obj.evaluated_get(self.depsgraph)
        try:
            me = ev.to_mesh()
        except RuntimeError:
            me = None
        if me is None:
            self._note("Objects without geometry (exported as dummies)", obj.name)
            return {"type": "helper", "class": "dummy"}
        try:
            from .mesh_data import mesh_entry
            entry, uses_colours = mesh_entry(obj, me)
        finally:
            ev.to_mesh_clear()
        slots = [s.material for s in ev.material_slots]
        material = self._node_material(obj, slots)
        if material is not None:
            node["material"] = material
        if uses_colours:
            node["vertexColors"] = True
            node["shadeVertexColors"] = True
        return entry

    # -- materials ------------------------------------------------------------------------

    def _node_material(self, obj, slots):
        if not slots:
            return None
        if len(slots) == 1:
            return self._material(slots[0], obj) if slots[0] is not None else None
        key = tuple(m.name if m else None for m in slots)
        if key not in self.multi_names:
            subs = [self._material(m, obj) if m is not None else None for m in slots]
            name = self._unique(f"{obj.name} Multi", self.used_names["material"])
            self.materials.append({"name": name, "class": "multi", "subMaterials": subs})
            self.multi_names[key] = name
        return self.multi_names[key]

    def _material(self, mat, obj):
        if mat in self.material_names:
            return self.material_names[mat]
        from .materials import material_entry
        name = self._unique(mat.name, self.used_names["material"])
        self.material_names[mat] = name
        entry = material_entry(mat, name, obj, self)
        self.materials.append(entry)
        return name

    def map_for(self, image, channel, what):
        """The name of the map entry of an image read through a UV channel."""
        from .materials import image_file
        path = image_file(image, self)
        key = (path, channel)
        if key not in self.map_names:
            name = self._unique(image.name, self.used_names["map"])
            entry = {"name": name, "file": path}
            if channel != 1:
                entry["uvGen"] = {"mapChannel": channel}
            self.maps.append(entry)
            self.map_names[key] = name
        return self.map_names[key]

    # -- physics --------------------------------------------------------------------------

    def _rigid_world(self):
        world = self.scene.rigidbody_world
        if world is None or world.collection is None:
            return None
        return world

    def _bodies(self):
        world = self._rigid_world()
        if world is None:
            return []
        return [o for o in world.collection.objects if o in self.exported and o.rigid_body is not None]

    def _is_plane_body(self, obj):
        rb = obj.rigid_body
        if rb is None or rb.type != "PASSIVE" or obj.type != "MESH" or obj not in self.body_set:
            return False
        me = obj.data
        if len(me.vertices) == 0:
            return False
        return all(abs(v.co.z) < 1e-6 for v in me.vertices) and len(me.polygons) > 0 and \
            all(p.normal.z > 0.999 for p in me.polygons)

    def _rigid_body_lines(self, obj):
        rb = obj.rigid_body
        if rb is None or obj not in self.body_set:
            return []
        shape = rb.collision_shape
        geometry = SIMULATION_GEOMETRY.get(shape)
        if geometry is None:
            geometry = NEAREST_SHAPE.get(shape, 2)
            self._note("Collision shapes exported as a convex hull", f"{obj.name} ({shape.lower()})")
        lines = [f"Mass = {rb.mass!r}", f"Ellasticity = {rb.restitution!r}", f"Friction = {rb.friction!r}",
                 f"Unyielding = {1 if rb.type == 'PASSIVE' else 0}", f"Simulation_Geometry = {geometry}"]
        if rb.use_deactivation and rb.use_start_deactivated:
            lines.append("Inactive = 1")
        return lines

    def _physics_names(self):
        world = self._rigid_world()
        taken = self.node_names
        names = {}
        names["collection"] = self._unique(world.collection.name, taken)
        if world.constraints is not None:
            names["solver"] = self._unique(world.constraints.name, taken)
        return names

    def _constraints(self):
        world = self._rigid_world()
        if world is None or world.constraints is None:
            return []
        return [o for o in world.constraints.objects if o in self.exported and o.rigid_body_constraint is not None]

    def _constraint_helper(self, obj):
        c = obj.rigid_body_constraint
        if obj not in self.constraint_set:
            return None
        block = {}

        def bodies(first, second, used_flag):
            if c.object1 is not None and c.object1 in self.exported:
                block[first] = {"node": c.object1.name}
            if c.object2 is not None and c.object2 in self.exported:
                block[second] = {"node": c.object2.name}
                block[used_flag] = 1

        if c.type == "POINT":
            block["7"] = 0
            bodies("0", "1", "16")
            return {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": block}}
        if c.type == "HINGE":
            bodies("0", "1", "8")
            if c.use_limit_ang_z:
                block["2"] = 1
                block["9"] = math.degrees(c.limit_ang_z_lower)
                block["10"] = math.degrees(c.limit_ang_z_upper)
            return {"type": "helper", "class": "hinge", "paramBlocks": {"0": block}}
        limited = c.type == "GENERIC" and any(getattr(c, f"use_limit_ang_{a}") for a in "xyz")
        if limited:
            block["7"] = 1
            bodies("0", "1", "16")
            for param, axis in ((8, "x"), (10, "y"), (12, "z")):
                if getattr(c, f"use_limit_ang_{axis}"):
                    block[str(param)] = math.degrees(getattr(c, f"limit_ang_{axis}_lower"))
                    block[str(param + 1)] = math.degrees(getattr(c, f"limit_ang_{axis}_upper"))
            return {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": block}}
        if c.type == "GENERIC_SPRING":
            block["5"] = 0
            bodies("0", "1", "6")
            for axis in SPRING_AXES:
                if getattr(c, f"use_spring_{axis}"):
                    block["3"] = getattr(c, f"spring_stiffness_{axis}")
                    block["4"] = getattr(c, f"spring_damping_{axis}")
                    break
            if c.disable_collisions:
                block["10"] = 1
            return {"type": "helper", "class": "dashpot", "paramBlocks": {"0": block}}
        kind = "generic without angle limits" if c.type == "GENERIC" else c.type.lower()
        self._note("Rigid-body constraints of kinds the model file has no record for", f"{obj.name} ({kind})")
        return None

    def _physics_nodes(self):
        world = self._rigid_world()
        bodies = self._bodies()
        if world is None or not bodies:
            return []
        names = self._physics_names()
        self.physics_names = names
        pairs = []
        solver_table = []
        for o in self._constraints():
            c = o.rigid_body_constraint
            if o.type != "EMPTY":
                self._note("Rigid-body constraints on objects other than empties (not exported)", o.name)
                continue
            if c.type in {"POINT", "HINGE"} or (c.type == "GENERIC" and any(getattr(c, f"use_limit_ang_{a}") for a in "xyz")):
                solver_table.append(o.name)
            if c.type in {"POINT", "HINGE", "GENERIC", "GENERIC_SPRING"} and c.disable_collisions \
                    and c.object1 in bodies and c.object2 in bodies:
                pairs.append([c.object1.name, c.object2.name])
        collection = {"type": "helper", "class": "rigidBodyCollection",
                      "paramBlocks": {"0": {"0": {"nodes": [b.name for b in bodies]}}}}
        if pairs:
            collection["disabledPairs"] = pairs
        nodes = [{"name": names["collection"], "object": collection}]
        if solver_table and "solver" in names:
            solver = {"name": names["solver"],
                      "object": {"type": "helper", "class": "constraintSolver",
                                 "paramBlocks": {"0": {"0": {"node": names["collection"]},
                                                       "1": {"nodes": solver_table}}}}}
            # Selected Only keeps the solver of a selected constraint.
            if any(o.select_get() for o in self.constraint_set if o.name in solver_table):
                solver["selected"] = True
            nodes.append(solver)
        return nodes

    def _physics_utilities(self):
        world = self._rigid_world()
        if world is None or not self._bodies():
            return []
        scale = self.scene.unit_settings.scale_length
        gravity = [g / scale for g in self.scene.gravity] if self.scene.use_gravity else [0.0, 0.0, 0.0]
        bodies = self._bodies()
        linear = max(b.rigid_body.linear_damping for b in bodies)
        angular = max(b.rigid_body.angular_damping for b in bodies)
        if any(b.rigid_body.linear_damping != linear or b.rigid_body.angular_damping != angular for b in bodies):
            self.reports.append(("INFO", "The rigid bodies' damping differs: the world's drag is the largest "
                                         f"(linear {linear:g}, angular {angular:g})"))
        block3 = {"41": world.time_scale, "50": world.substeps_per_frame}
        if linear or angular:
            block3.update({"35": 1, "36": linear, "37": angular})
        return [{"class": "physicsWorld", "paramBlocks": {"1": {"14": _finite(gravity, "the gravity")}, "3": block3}}]


def horizontal_fov(cam, render):
    """The camera's horizontal field of view in radians, as the render frames it."""
    width = render.resolution_x * render.pixel_aspect_x
    height = render.resolution_y * render.pixel_aspect_y
    aspect = width / height if height else 1.0
    fit = cam.sensor_fit
    if fit == "AUTO":
        fit = "HORIZONTAL" if aspect >= 1.0 else "VERTICAL"
    if fit == "HORIZONTAL":
        sensor = cam.sensor_width
    else:
        sensor = (cam.sensor_height if cam.sensor_fit == "VERTICAL" else cam.sensor_width) * aspect
    return 2.0 * math.atan(sensor / (2.0 * cam.lens))


def clean_name(name):
    return re.sub(r"[\r\n]", " ", name)
