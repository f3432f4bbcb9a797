"""An evaluated Blender mesh as the scene file's `mesh` object: triangles, material IDs,
smoothing groups or specified normals, UV maps as map channels, colours as channel 0."""

import numpy as np

SMOOTHING_ATTRIBUTE = "smoothing_groups"
MAX_CHANNEL = 99


def _shared(values):
    """Per-corner values joined by value: (list of distinct values, index of each corner), in the
    order first met."""
    if len(values) == 0:
        return [], np.empty(0, dtype=np.int64)
    # 0.0 and -0.0 are one value, as they compare equal.
    values = np.where(values == 0, 0.0, values)
    distinct, first, inverse = np.unique(values, axis=0, return_index=True, return_inverse=True)
    order = np.argsort(first, kind="stable")
    rank = np.empty(len(order), dtype=np.int64)
    rank[order] = np.arange(len(order))
    return distinct[order].tolist(), rank[inverse.reshape(-1)]


def _loop_values(collection, count, width, name):
    out = np.empty(count * width, dtype=np.float32)
    collection.foreach_get(name, out)
    return out.reshape(count, width)


def mesh_entry(obj, me):
    me.calc_loop_triangles()
    tris = me.loop_triangles
    nt = len(tris)
    nv = len(me.vertices)
    positions = _loop_values(me.vertices, nv, 3, "co").astype(np.float64)
    if not np.isfinite(positions).all():
        raise ValueError(f"{obj.name}: a vertex position is not a finite number")
    tri_verts = np.empty(nt * 3, dtype=np.int64)
    tris.foreach_get("vertices", tri_verts)
    tri_loops = np.empty(nt * 3, dtype=np.int64)
    tris.foreach_get("loops", tri_loops)
    material = np.empty(nt, dtype=np.int64)
    tris.foreach_get("material_index", material)
    smooth = np.empty(nt, dtype=bool)
    tris.foreach_get("use_smooth", smooth)
    polygon = np.empty(nt, dtype=np.int64)
    tris.foreach_get("polygon_index", polygon)

    slots = max(1, len(obj.material_slots))
    material = np.clip(material, 0, slots - 1)

    faces = tri_verts.reshape(nt, 3)
    vertices = positions
    normals = None
    if me.has_custom_normals or me.use_auto_smooth:
        # Split normals as Blender shades them: one vertex per position and normal.
        me.calc_normals_split()
        loop_normals = _loop_values(me.loops, len(me.loops), 3, "normal")
        corner_normals = loop_normals[tri_loops]
        keys = np.concatenate([tri_verts[:, None].astype(np.float64), corner_normals.astype(np.float64)], axis=1)
        distinct, corners = _shared(keys)
        vertices = [positions[int(k[0])].tolist() for k in distinct]
        normals = [k[1:] for k in distinct]
        faces = corners.reshape(nt, 3)
        vertices = np.array(vertices, dtype=np.float64).reshape(-1, 3)

    entry = {"type": "mesh", "vertices": vertices.tolist(), "faces": faces.tolist()}

    groups = None
    attr = me.attributes.get(SMOOTHING_ATTRIBUTE)
    if attr is not None and attr.domain == "FACE" and attr.data_type == "INT":
        per_face = np.empty(len(me.polygons), dtype=np.int64)
        attr.data.foreach_get("value", per_face)
        groups = (per_face[polygon] & 0xFFFFFFFF)
    else:
        groups = smooth.astype(np.int64)
    if not (groups == 1).all():
        entry["smoothingGroups"] = groups.tolist()
    if (material != 0).any():
        entry["materialIds"] = material.tolist()
    if normals is not None:
        entry["specifiedNormals"] = normals

    channels = {}
    for k, layer in enumerate(me.uv_layers):
        channel = k + 1
        if channel > MAX_CHANNEL:
            break
        uv = _loop_values(layer.data, len(me.loops), 2, "uv")[tri_loops]
        distinct, corners = _shared(uv.astype(np.float64))
        channels[channel] = {"vertices": distinct, "faces": corners.reshape(nt, 3).tolist()}
    if 1 in channels:
        entry["uv"] = channels.pop(1)
    if channels:
        entry["mapChannels"] = {str(c): v for c, v in channels.items()}

    uses_colours = False
    colours = me.color_attributes.active_color if hasattr(me.color_attributes, "active_color") else None
    if colours is not None:
        n = len(colours.data)
        rgba = _loop_values(colours.data, n, 4, "color")
        if colours.domain == "POINT":
            per_corner = rgba[tri_verts]
        else:
            per_corner = rgba[tri_loops]
        distinct, corners = _shared(per_corner[:, :3].astype(np.float64))
        entry["vertexColors"] = {"vertices": distinct, "faces": corners.reshape(nt, 3).tolist()}
        uses_colours = True
    return entry, uses_colours
