"""Scenes the Blender tests build through bpy."""

import math
import os

import addon_utils
import bpy


def empty_scene(reset=True):
    if reset:
        bpy.ops.wm.read_factory_settings(use_empty=True)
        # Factory settings turn add-ons off: the add-on under test comes back.
        addon_utils.enable("io_scene_tarvold", default_set=True)
    else:
        for obj in list(bpy.data.objects):
            bpy.data.objects.remove(obj)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.frame_start, scene.frame_end = 0, 100
    scene.frame_set(0)
    return scene


def activate(obj):
    for o in bpy.context.view_layer.objects:
        o.select_set(False)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)


def write_image(path, size=4):
    """A small PNG on disk, made by Blender."""
    img = bpy.data.images.new(os.path.splitext(os.path.basename(path))[0], size, size)
    img.pixels = [0.5, 0.3, 0.1, 1.0] * (size * size)
    img.filepath_raw = path
    img.file_format = "PNG"
    img.save()
    bpy.data.images.remove(img)
    return path


def principled(name, colour, image=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = colour
    bsdf.inputs["Roughness"].default_value = 0.25
    if image is not None:
        tex = mat.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = bpy.data.images.load(image)
        mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def empty(name, location, **props):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.location = location
    for k, v in props.items():
        obj[k] = v
    return obj


def rigid_body(obj, kind, mass=1.0, shape="BOX"):
    activate(obj)
    bpy.ops.rigidbody.object_add(type=kind)
    obj.rigid_body.mass = mass
    obj.rigid_body.collision_shape = shape
    return obj.rigid_body


def showcase(folder, reset=True):
    """The scene of the add-on's promise: a parented, rotated, textured mesh with two materials,
    a spot light, a camera with a target, an attachment point, a data tag, and a rigid-body
    set-up with a hinge.

    World values by hand: Base stands at (1, 2, 3) turned 90° about Z; Crate, its child, at
    (2, 0, 0) turned 30° about Z, so in the world at (1, 4, 3) turned 120° about Z."""
    scene = empty_scene(reset)
    wood = write_image(os.path.join(folder, "wood.png"))

    base = empty("Base", (1.0, 2.0, 3.0))
    base.rotation_euler = (0.0, 0.0, math.radians(90))

    bpy.ops.mesh.primitive_cube_add(size=2.0)
    crate = bpy.context.active_object
    crate.name = "Crate"
    crate.data.name = "CrateMesh"
    crate.parent = base
    crate.location = (2.0, 0.0, 0.0)
    crate.rotation_euler = (0.0, 0.0, math.radians(30))
    crate.data.materials.append(principled("Paint", (0.8, 0.1, 0.1, 1.0)))
    crate.data.materials.append(principled("Wood", (0.6, 0.4, 0.2, 1.0), wood))
    crate.data.polygons[0].material_index = 1
    crate["Weight"] = 12.5

    bpy.ops.object.light_add(type="SPOT", location=(0.0, -4.0, 6.0))
    spot = bpy.context.active_object
    spot.name = "Spot"
    spot.data.spot_size = math.radians(60)
    spot.data.spot_blend = 0.25
    spot.data.energy = 500.0
    spot.data.color = (1.0, 0.5, 0.25)

    target = empty("CamTarget", (0.0, 0.0, 1.0))
    bpy.ops.object.camera_add(location=(0.0, -10.0, 1.0))
    cam = bpy.context.active_object
    cam.name = "Camera"
    cam.data.lens = 35.0
    cam.data.clip_start, cam.data.clip_end = 0.5, 200.0
    track = cam.constraints.new("TRACK_TO")
    track.target = target
    track.track_axis, track.up_axis = "TRACK_NEGATIVE_Z", "UP_Y"

    empty("Grip", (0.0, 0.0, 2.0), tarvold="attachment", Slot=2, Hand="left")
    empty("Info", (0.0, 0.0, 0.0), tarvold="dataTag", Arena="Showroom")

    bpy.ops.mesh.primitive_cube_add(size=2.0, location=(0.0, 0.0, -1.0))
    ground = bpy.context.active_object
    ground.name = "Ground"
    ground.scale = (10.0, 10.0, 1.0)
    bpy.ops.mesh.primitive_cube_add(size=1.0, location=(0.0, 3.0, 0.5))
    door = bpy.context.active_object
    door.name = "Door"
    rigid_body(ground, "PASSIVE", mass=1.0)
    rigid_body(door, "ACTIVE", mass=4.0)
    door.rigid_body.friction = 0.75
    door.rigid_body.restitution = 0.25

    hinge = empty("Hinge", (0.0, 2.5, 0.5))
    activate(hinge)
    bpy.ops.rigidbody.constraint_add(type="HINGE")
    c = hinge.rigid_body_constraint
    c.object1, c.object2 = ground, door
    c.disable_collisions = True
    c.use_limit_ang_z = True
    c.limit_ang_z_lower, c.limit_ang_z_upper = math.radians(-90), math.radians(45)
    activate(crate)
    return scene
