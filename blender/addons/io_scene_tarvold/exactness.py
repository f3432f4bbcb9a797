"""Float32 helpers: Blender keeps its values as 32-bit floats, the host reads the scene file into
32-bit floats, so the importer picks the Blender value whose export gives the file's value back."""

import math
import struct


def f32(x):
    """x rounded to the nearest 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def next_f32(x, steps):
    """The 32-bit float `steps` units in the last place from x (x a 32-bit float)."""
    if steps == 0 or not math.isfinite(x):
        return x
    bits = struct.unpack("<i", struct.pack("<f", x))[0]
    # Map the sign-magnitude bits onto a monotone integer line, step, map back.
    line = bits if bits >= 0 else -(bits & 0x7FFFFFFF)
    line += steps
    bits = line if line >= 0 else (-line) | -0x80000000
    return struct.unpack("<f", struct.pack("<i", bits))[0]


def neighbours(x, reach):
    """x and the 32-bit floats up to `reach` ulps on either side, nearest first."""
    x = f32(x)
    yield x
    for k in range(1, reach + 1):
        yield next_f32(x, k)
        yield next_f32(x, -k)


def solve(forward, target, guess, reach=4):
    """A 32-bit float x near guess for which f32(forward(x)) == f32(target); f32(guess) when
    none is within reach."""
    want = f32(target)
    for x in neighbours(guess, reach):
        if f32(forward(x)) == want:
            return x
    return f32(guess)
