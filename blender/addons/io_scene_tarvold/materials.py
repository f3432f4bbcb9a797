"""Blender materials as standard materials, their image textures as bitmap maps."""

import os
import re
import shutil

import bpy

FORMAT_EXTENSIONS = {"PNG": ".png", "JPEG": ".jpg", "BMP": ".bmp", "TARGA": ".tga", "TARGA_RAW": ".tga",
                     "TIFF": ".tif", "OPEN_EXR": ".exr", "HDR": ".hdr", "WEBP": ".webp"}


def _principled(mat):
    if not mat.use_nodes or mat.node_tree is None:
        return None
    nodes = mat.node_tree.nodes
    outputs = [n for n in nodes if n.type == "OUTPUT_MATERIAL"]
    outputs.sort(key=lambda n: not n.is_active_output)
    for out in outputs:
        surface = out.inputs.get("Surface")
        if surface is not None and surface.is_linked:
            node = _through_reroutes(surface.links[0].from_node)
            if node.type == "BSDF_PRINCIPLED":
                return node
    for n in nodes:
        if n.type == "BSDF_PRINCIPLED":
            return n
    return None


def _through_reroutes(node):
    while node.type == "REROUTE" and node.inputs[0].is_linked:
        node = node.inputs[0].links[0].from_node
    return node


def _linked(socket):
    if socket is None or not socket.is_linked:
        return None
    return _through_reroutes(socket.links[0].from_node)


def _image_node(socket):
    node = _linked(socket)
    if node is not None and node.type == "TEX_IMAGE" and node.image is not None:
        return node
    return None


def _channel(tex_node, obj, writer):
    """The map channel of an image node: 1 + the index of its UV map on the object's mesh."""
    node = _linked(tex_node.inputs.get("Vector"))
    if node is not None and node.type == "MAPPING":
        writer._note("Mapping nodes' transforms of image textures (not exported)", tex_node.id_data.name)
        node = _linked(node.inputs.get("Vector"))
    if node is None or node.type != "UVMAP" or not node.uv_map:
        return 1
    mesh = obj.data
    layers = getattr(mesh, "uv_layers", None)
    if layers is None:
        return 1
    names = [l.name for l in layers]
    return names.index(node.uv_map) + 1 if node.uv_map in names else 1


def _slot(writer, tex_node, obj, amount=None):
    slot = {"map": writer.map_for(tex_node.image, _channel(tex_node, obj, writer), tex_node.name)}
    if amount is not None and amount != 1.0:
        slot["amount"] = amount
    return slot


def material_entry(mat, name, obj, writer):
    entry = {"name": name}
    bsdf = _principled(mat)
    maps = {}
    if bsdf is not None:
        inputs = bsdf.inputs
        base = list(inputs["Base Color"].default_value)[:3]
        specular = inputs["Specular"].default_value
        tint = inputs["Specular Tint"].default_value
        roughness = inputs["Roughness"].default_value
        alpha = inputs["Alpha"].default_value
        emission = list(inputs["Emission"].default_value)[:3]
        strength = inputs["Emission Strength"].default_value if "Emission Strength" in inputs else 1.0
        tex = _image_node(inputs["Base Color"])
        if tex is not None:
            maps["diffuse"] = _slot(writer, tex, obj)
        tex = _image_node(inputs["Alpha"])
        if tex is not None:
            maps["opacity"] = _slot(writer, tex, obj)
        normal = _linked(inputs["Normal"])
        if normal is not None and normal.type == "NORMAL_MAP":
            tex = _image_node(normal.inputs["Color"])
            if tex is not None:
                maps["bump"] = _slot(writer, tex, obj, normal.inputs["Strength"].default_value)
        elif normal is not None and normal.type == "BUMP":
            tex = _image_node(normal.inputs["Height"])
            if tex is not None:
                maps["bump"] = _slot(writer, tex, obj, normal.inputs["Strength"].default_value)
    else:
        base = list(mat.diffuse_color)[:3]
        specular, tint, roughness, alpha = mat.specular_intensity, 0.0, mat.roughness, mat.diffuse_color[3]
        emission, strength = [0.0, 0.0, 0.0], 0.0
    entry["ambient"] = base
    entry["diffuse"] = base
    entry["specular"] = [1.0 + (b - 1.0) * tint for b in base] if tint else [1.0, 1.0, 1.0]
    entry["shininess"] = 1.0 - roughness
    entry["shininessStrength"] = specular
    entry["transparency"] = 1.0 - alpha
    glow = max(emission) * strength
    if glow > 0:
        entry["selfIllum"] = min(1.0, glow)
    if not mat.use_backface_culling:
        entry["twoSided"] = True
    if maps:
        entry["maps"] = maps
    return entry


def _safe_file_name(name):
    name = re.sub(r"[^A-Za-z0-9._ -]", "_", os.path.basename(name.replace("\\", "/"))).strip() or "image"
    return name[:200]


def image_file(image, writer):
    """The bitmap file of an image: its own file, or, for a packed or generated image, a file
    written for this export."""
    if image in writer.images_written:
        return writer.images_written[image]
    path = None
    if image.packed_file is None and image.source in {"FILE", "SEQUENCE", "MOVIE"} and image.filepath:
        path = os.path.normpath(bpy.path.abspath(image.filepath, library=image.library))
    else:
        base = _safe_file_name(image.filepath or image.name)
        stem, ext = os.path.splitext(base)
        if not ext:
            ext = FORMAT_EXTENSIONS.get(image.file_format, ".png")
        taken = {os.path.basename(p).lower() for p in writer.image_files}
        candidate, n = stem + ext, 2
        while candidate.lower() in taken:
            candidate = f"{stem}_{n}{ext}"
            n += 1
        path = os.path.join(writer.image_folder, candidate)
        if image.packed_file is not None:
            with open(path, "wb") as f:
                f.write(image.packed_file.data)
        else:
            image.save_render(path)
        writer.image_files.append(path)
        writer.reports.append(("INFO", f"Image {image.name} ({'packed' if image.packed_file else 'generated'}) "
                                       f"is written out as {candidate}"))
    writer.images_written[image] = path
    return path


def place_beside(paths, folder):
    """Copies written-out images into the model's folder (each whole, or not at all)."""
    os.makedirs(folder, exist_ok=True)
    placed = []
    for src in paths:
        target = os.path.join(folder, os.path.basename(src))
        tmp = target + ".tarvold-tmp"
        shutil.copyfile(src, tmp)
        os.replace(tmp, target)
        placed.append(target)
    return placed
