#!/usr/bin/env python3
"""Writes a glTF 2 grid of W x H quads (2 x W x H triangles) with normals and texture
coordinates: grid.gltf and its buffer grid.bin in the given folder.
   make_grid_gltf.py FOLDER [W H]   (default 1000 x 500: 10^6 faces)"""
import json, os, struct, sys, math, array

folder = sys.argv[1]
w = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
h = int(sys.argv[3]) if len(sys.argv) > 3 else 500
nx, ny = w + 1, h + 1
pos = array.array('f')
nrm = array.array('f')
uv = array.array('f')
for j in range(ny):
    for i in range(nx):
        x, y = i / w, j / h
        z = 0.05 * math.sin(6.28318 * x * 4) * math.cos(6.28318 * y * 4)
        pos.extend((x * 10, z, y * 5))
        nrm.extend((0.0, 1.0, 0.0))
        uv.extend((x, y))
idx = array.array('I')
for j in range(h):
    for i in range(w):
        a = j * nx + i
        b, c, d = a + 1, a + nx, a + nx + 1
        idx.extend((a, c, b, b, c, d))
blobs = [pos.tobytes(), nrm.tobytes(), uv.tobytes(), idx.tobytes()]
offsets, data = [], b''
for b in blobs:
    offsets.append(len(data))
    data += b
with open(os.path.join(folder, 'grid.bin'), 'wb') as f:
    f.write(data)
count = nx * ny
gltf = {
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Grid", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
    "materials": [{"name": "Ground", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.6, 0.4, 1]}}],
    "buffers": [{"uri": "grid.bin", "byteLength": len(data)}],
    "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": len(b)} for o, b in zip(offsets, blobs)],
    "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": [0, -0.05, 0], "max": [10, 0.05, 5]},
        {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5125, "count": len(idx), "type": "SCALAR"}],
}
with open(os.path.join(folder, 'grid.gltf'), 'w') as f:
    json.dump(gltf, f)
