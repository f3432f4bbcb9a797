#!/usr/bin/env python3
"""Writes examples/showroom.gltf, the glTF twin of examples/showroom.scene.json, and the PNG
copy of its crate bitmap (examples/textures/crate.png, glTF takes PNG or JPEG only).

The scene is described here as the scene file has it (Z-up, centimetres) and turned into glTF's
conventions: Y-up (host (x, y, z) is glTF (x, z, -y)) and metres. Run from the repository root:
    python3 scripts/make_showroom_gltf.py
"""
import base64
import json
import math
import struct
import zlib

CM = 0.01  # metres per centimetre


def to_gltf(p):
    """A host point or direction in glTF's axes."""
    return [p[0], p[2], -p[1]]


def pos(p):
    return [round(v * CM, 6) for v in to_gltf(p)]


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def quat_from_columns(x, y, z):
    """The unit quaternion [x, y, z, w] of the rotation whose columns are x, y, z."""
    m = [[x[0], y[0], z[0]], [x[1], y[1], z[1]], [x[2], y[2], z[2]]]
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0:
        s = math.sqrt(t + 1) * 2
        q = [(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4]
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = [s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s]
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = [(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s]
    else:
        s = math.sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = [(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s]
    return [round(c, 7) for c in q]


def look_at(eye, target):
    """glTF rotation that points a node's -Z from eye to target (host points), +Y up."""
    z = normalize([-c for c in to_gltf([t - e for t, e in zip(target, eye)])])
    x = normalize(cross([0, 1, 0], z))
    return quat_from_columns(x, cross(z, x), z)


class Buffer:
    def __init__(self):
        self.data = b''
        self.views = []
        self.accessors = []

    def add(self, values, fmt, kind, component, count, bounds=False):
        while len(self.data) % 4:
            self.data += b'\0'
        blob = struct.pack('<%d%s' % (len(values), fmt), *values)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(blob)})
        self.data += blob
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if bounds:
            n = 3
            acc["min"] = [min(values[i::n]) for i in range(n)]
            acc["max"] = [max(values[i::n]) for i in range(n)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def primitive(self, corners, material):
        """corners: [(host position cm, host normal, host uv)], three per triangle."""
        p, n, t = [], [], []
        for position, normal, uv in corners:
            p += pos(position)
            n += to_gltf(normal)
            t += [uv[0], 1 - uv[1]]  # glTF's v runs down the image
        count = len(corners)
        return {"attributes": {"POSITION": self.add(p, 'f', "VEC3", 5126, count, True),
                               "NORMAL": self.add(n, 'f', "VEC3", 5126, count),
                               "TEXCOORD_0": self.add(t, 'f', "VEC2", 5126, count)},
                "indices": self.add(list(range(count)), 'I', "SCALAR", 5125, count),
                "material": material}


def flat(triangles):
    """Corners of triangles [(a, b, c) of (position, uv)] with each face's own normal."""
    corners = []
    for tri in triangles:
        (a, _), (b, _), (c, _) = tri
        n = normalize(cross([b[i] - a[i] for i in range(3)], [c[i] - a[i] for i in range(3)]))
        corners += [(p, n, uv) for p, uv in tri]
    return corners


def quad(a, b, c, d):
    """Two triangles of a quad a b c d (counter-clockwise from outside), uv 0 to 1."""
    uv = [(0, 0), (1, 0), (1, 1), (0, 1)]
    return [((a, uv[0]), (b, uv[1]), (c, uv[2])), ((a, uv[0]), (c, uv[2]), (d, uv[3]))]


def crate_png():
    """examples/textures/crate.bmp (8 x 8, 24-bit, rows from the bottom) as a PNG."""
    bmp = open('examples/textures/crate.bmp', 'rb').read()
    offset, width, height = struct.unpack_from('<I', bmp, 10)[0], *struct.unpack_from('<ii', bmp, 18)
    stride = (width * 3 + 3) & ~3
    rows = b''
    for y in range(height - 1, -1, -1):
        row = bmp[offset + y * stride: offset + y * stride + width * 3]
        rows += b'\0' + b''.join(row[i + 2:i + 3] + row[i + 1:i + 2] + row[i:i + 1] for i in range(0, len(row), 3))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def main():
    buf = Buffer()
    # Plinth01: a pyramid; its sides of CrateWood (0), its bottom of Paint (1).
    v = [[-40, -40, 0], [40, -40, 0], [40, 40, 0], [-40, 40, 0], [0, 0, 20]]
    uv = [(0, 0), (1, 0), (1, 1), (0, 1), (0.5, 0.5)]
    tri = lambda *i: tuple((v[k], uv[k]) for k in i)
    plinth = {"name": "Plinth01", "primitives": [
        buf.primitive(flat([tri(0, 1, 4), tri(1, 2, 4), tri(2, 3, 4), tri(3, 0, 4)]), 0),
        buf.primitive(flat([tri(0, 3, 2), tri(0, 2, 1)]), 1)]}
    # Crate01: a 20 cm box standing on its node.
    h = 10
    c = [[x, y, z] for z in (0, 20) for y in (-h, h) for x in (-h, h)]
    sides = [quad(c[0], c[2], c[3], c[1]), quad(c[4], c[5], c[7], c[6]), quad(c[0], c[1], c[5], c[4]),
             quad(c[1], c[3], c[7], c[5]), quad(c[3], c[2], c[6], c[7]), quad(c[2], c[0], c[4], c[6])]
    crate = {"name": "Crate", "primitives": [buf.primitive(flat([t for s in sides for t in s]), 0)]}
    # Sign01: a 30 x 15 cm plane facing its node's +Z.
    sign = {"name": "Sign", "primitives": [
        buf.primitive(flat(quad([-15, -7.5, 0], [15, -7.5, 0], [15, 7.5, 0], [-15, 7.5, 0])), 1)]}
    # Crate01 turns a quarter about the up axis in frames 0 to 60 (2 seconds).
    s = math.sqrt(0.5)
    times = buf.add([0.0, 2.0], 'f', "SCALAR", 5126, 2)
    buf.accessors[times].update({"min": [0.0], "max": [2.0]})
    turns = buf.add([0, 0, 0, 1, 0, s, 0, s], 'f', "VEC4", 5126, 2)

    # Sign01 stands upright: 90 degrees about X.
    sign_turn = [round(math.sin(math.pi / 4), 7), 0, 0, round(math.cos(math.pi / 4), 7)]
    nodes = [
        {"name": "Plinth01", "mesh": 0},
        {"name": "Crate01", "mesh": 1, "translation": pos([0, 0, 20]),
         "extras": {"Mass": 12.5, "Proxy_Geometry": "Box"}},
        {"name": "Spot01", "translation": pos([120, -120, 160]), "rotation": look_at([120, -120, 160], [0, 0, 20]),
         "extensions": {"KHR_lights_punctual": {"light": 0}}},
        {"name": "Camera01", "camera": 0, "translation": pos([0, -250, 90]), "rotation": look_at([0, -250, 90], [0, 0, 30])},
        {"name": "Grip01", "translation": pos([0, 0, 42]),
         "extras": {"tarvold": "attachment", "Attachment": "Handle", "Slot": 2}},
        {"name": "Turntable01", "children": [6]},
        {"name": "Sign01", "mesh": 2, "translation": pos([50, 0, 0]), "rotation": sign_turn},
        {"name": "Info01", "extras": {"tarvold": "dataTag", "Arena": "Showroom", "SpawnPoints": 4}},
    ]
    aspect = 4 / 3
    gltf = {
        "asset": {"version": "2.0", "generator": "scripts/make_showroom_gltf.py"},
        "extensionsUsed": ["KHR_lights_punctual"],
        "extensions": {"KHR_lights_punctual": {"lights": [
            {"name": "Spot01", "type": "spot", "color": [1, 0.95, 0.85], "intensity": 1.2, "range": 4,
             "spot": {"innerConeAngle": round(math.radians(35 / 2), 6), "outerConeAngle": round(math.radians(50 / 2), 6)}}]}},
        "scene": 0,
        "scenes": [{"name": "Showroom", "nodes": [0, 1, 2, 3, 4, 5, 7]}],
        "nodes": nodes,
        "cameras": [{"type": "perspective", "perspective": {
            "aspectRatio": round(aspect, 6), "yfov": round(2 * math.atan(math.tan(math.radians(25)) / aspect), 6),
            "znear": 0.01, "zfar": 10}}],
        "meshes": [plinth, crate, sign],
        "materials": [
            {"name": "CrateWood", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.6, 0.4, 1], "baseColorTexture": {"index": 0},
                                                          "metallicFactor": 0, "roughnessFactor": 0.7}},
            {"name": "Paint", "doubleSided": True, "pbrMetallicRoughness": {"baseColorFactor": [0.7, 0.1, 0.1, 1],
                                                                             "metallicFactor": 0}}],
        "textures": [{"source": 0}],
        "images": [{"uri": "textures/crate.png"}],
        "animations": [{"name": "Turn", "samplers": [{"input": times, "output": turns}],
                        "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}]}],
        "buffers": [{"byteLength": len(buf.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buf.data).decode()}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    with open('examples/showroom.gltf', 'w') as f:
        json.dump(gltf, f, indent=1)
        f.write('\n')
    with open('examples/textures/crate.png', 'wb') as f:
        f.write(crate_png())


if __name__ == '__main__':
    main()
