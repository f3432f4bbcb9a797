"""An evaluated Blender mesh as the scene file's `mesh` object: triangles, material IDs,
smoothing groups or specified normals, UV maps as map channels, colours as channel 0."""

import numpy as np

SMOOTHING_ATTRIBUTE = "smoothing_groups"
MAX_CHANNEL = 99


def _bits(values):
    """The 32-bit float values' bit patterns (0.0 and -0.0 as one value, as they compare equal)."""
    return np.ascontiguousarray(np.where(values == 0, 0.0, values), dtype=np.float32).view(np.uint32)


def _shared(values, keys=None):
    """Per-corner values joined by value: (list of distinct values, index of each corner), in the
    order first met. `keys` (whole numbers, one row per corner) decide what is one value; by
    default the values' 32-bit patterns."""
    n = len(values)
    if n == 0:
        return [], np.empty(0, dtype=np.int64)
    keys = _bits(values) if keys is None else keys
    order = np.lexsort(keys.T[::-1])        # stable: a group's corners in their own order
    ordered = keys[order]
    starts = np.empty(n, dtype=bool)
    starts[0] = True
    starts[1:] = (ordered[1:] != ordered[:-1]).any(axis=1)
    group = np.empty(n, dtype=np.int64)
    group[order] = np.cumsum(starts) - 1
    first = order[starts]                   # each group's first corner
    by_first = np.argsort(first, kind="stable")
    rank = np.empty(len(first), dtype=np.int64)
    rank[by_first] = np.arange(len(first))
    return values[first[by_first]].tolist(), rank[group]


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
        rows = np.concatenate([tri_verts[:, None].astype(np.float64), corner_normals.astype(np.float64)], axis=1)
        keys = np.concatenate([tri_verts[:, None].astype(np.uint32), _bits(corner_normals)], axis=1)
        distinct, corners = _shared(rows, keys)
        vertices = positions[[int(k[0]) for k in distinct]].reshape(-1, 3)
        normals = [k[1:] for k in distinct]
        faces = corners.reshape(nt, 3)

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
