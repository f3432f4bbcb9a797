"""Object transforms in double precision, in the scene file's form.

Blender keeps matrices as column vectors (a point p becomes M @ p); the scene file keeps
row vectors: its rows are the X, Y and Z axes and the translation. Both are Z-up, so a matrix
passes unchanged, only transposed. Matrices here are 4x4 lists of rows of Blender's matrix."""

import math

from .exactness import f32, neighbours, next_f32

IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]


def from_blender(m):
    return [[float(m[r][c]) for c in range(4)] for r in range(4)]


def multiply(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def inverse(m):
    """Inverse of an affine 4x4 matrix (last row 0 0 0 1); None when singular."""
    a = [row[:3] for row in m[:3]]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
           - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
           + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    if det == 0.0 or not math.isfinite(det):
        return None
    inv = [[0.0] * 3 for _ in range(3)]
    for r in range(3):
        for c in range(3):
            r1, r2 = (c + 1) % 3, (c + 2) % 3
            c1, c2 = (r + 1) % 3, (r + 2) % 3
            inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det
    t = [m[r][3] for r in range(3)]
    out = [inv[r] + [-sum(inv[r][k] * t[k] for k in range(3))] for r in range(3)]
    return out + [[0.0, 0.0, 0.0, 1.0]]


def _axis_rotation(axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    if axis == "X":
        return [[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]]
    if axis == "Y":
        return [[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]]
    return [[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]]


def _mul3(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def euler_matrix(angles, order="XYZ"):
    """Blender's Euler rotation: the first axis of the order turns first."""
    if order == "XYZ":
        # Blender's own product for its default order.
        ci, cj, ch = (math.cos(a) for a in angles)
        si, sj, sh = (math.sin(a) for a in angles)
        cc, cs, sc, ss = ci * ch, ci * sh, si * ch, si * sh
        return [[cj * ch, sj * sc - cs, sj * cc + ss],
                [cj * sh, sj * ss + cc, sj * cs - sc],
                [-sj, cj * si, cj * ci]]
    by_axis = dict(zip("XYZ", angles))
    m = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    for axis in order:
        m = _mul3(_axis_rotation(axis, by_axis[axis]), m)
    return m


def quaternion_matrix(q):
    w, x, y, z = q
    n = math.sqrt(w * w + x * x + y * y + z * z)
    if n == 0.0:
        return [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    w, x, y, z = w / n, x / n, y / n, z / n
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]


def axis_angle_matrix(aa):
    angle, x, y, z = aa
    n = math.sqrt(x * x + y * y + z * z)
    if n == 0.0:
        return [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    h = angle / 2
    s = math.sin(h) / n
    return quaternion_matrix((math.cos(h), x * s, y * s, z * s))


def rotation_of(obj):
    """The object's rotation with its delta rotation (delta first, as Blender composes them)."""
    mode = obj.rotation_mode
    if mode == "QUATERNION":
        return _mul3(quaternion_matrix(obj.delta_rotation_quaternion), quaternion_matrix(obj.rotation_quaternion))
    if mode == "AXIS_ANGLE":
        return _mul3(quaternion_matrix(obj.delta_rotation_quaternion), axis_angle_matrix(obj.rotation_axis_angle))
    return _mul3(euler_matrix(obj.delta_rotation_euler, mode), euler_matrix(obj.rotation_euler, mode))


def basis_matrix(obj):
    """matrix_basis from the values Blender shows (location, rotation, scale and their deltas)."""
    r = rotation_of(obj)
    s = [obj.scale[i] * obj.delta_scale[i] for i in range(3)]
    t = [obj.location[i] + obj.delta_location[i] for i in range(3)]
    return [[r[row][c] * s[c] for c in range(3)] + [t[row]] for row in range(3)] + [[0.0, 0.0, 0.0, 1.0]]


def rows(m):
    """The scene file's rows of a matrix: the images of the X, Y, Z axes, then the translation."""
    return [[m[0][c], m[1][c], m[2][c]] for c in range(4)]


def close(a, b, tolerance=1e-4):
    scale = max(1.0, max(abs(v) for row in a for v in row))
    return all(abs(a[r][c] - b[r][c]) <= tolerance * scale for r in range(4) for c in range(4))


# -- the importer's side: Blender values that give a file's matrix back ------------------------

def _rows_f32(m_rows):
    return [[f32(v) for v in row] for row in m_rows]


def matrix_to_eulers(r):
    """The XYZ Eulers of the rotation matrix r (rows of Blender's matrix), the smaller first,
    as Blender chooses."""
    cy = math.hypot(r[0][0], r[1][0])
    if cy > 16 * 1.1920929e-07:
        e1 = (math.atan2(r[2][1], r[2][2]), math.atan2(-r[2][0], cy), math.atan2(r[1][0], r[0][0]))
        e2 = (math.atan2(-r[2][1], -r[2][2]), math.atan2(-r[2][0], -cy), math.atan2(-r[1][0], -r[0][0]))
        return [e1, e2] if sum(map(abs, e1)) <= sum(map(abs, e2)) else [e2, e1]
    return [(math.atan2(-r[1][2], r[1][1]), math.atan2(-r[2][0], cy), 0.0)]


def decompose(m_rows):
    """Location, XYZ Euler and scale (32-bit floats) whose Blender matrix, computed as the
    exporter computes it, rounds to the file's rows exactly; exact is False when none was found
    near the decomposition (the nearest values are given)."""
    target = _rows_f32(m_rows)
    axes = target[:3]
    loc = tuple(target[3])
    scale = [math.sqrt(sum(v * v for v in axis)) for axis in axes]
    det = (axes[0][0] * (axes[1][1] * axes[2][2] - axes[1][2] * axes[2][1])
           - axes[0][1] * (axes[1][0] * axes[2][2] - axes[1][2] * axes[2][0])
           + axes[0][2] * (axes[1][0] * axes[2][1] - axes[1][1] * axes[2][0]))
    if any(v == 0.0 for v in scale):
        return loc, (0.0, 0.0, 0.0), tuple(f32(v) for v in scale), False
    # A mirror is a negative scale on one axis or on all three: each may be the one Blender has.
    signs = [(1, 1, 1)] if det >= 0 else [(-1, -1, -1), (1, 1, -1), (1, -1, 1), (-1, 1, 1)]
    nearest = None
    for sign in signs:
        signed = [v * g for v, g in zip(scale, sign)]
        # Blender's rotation matrix: columns are the unit axes.
        rot = [[axes[c][r] / signed[c] for c in range(3)] for r in range(3)]
        eulers = matrix_to_eulers(rot)
        if nearest is None:
            nearest = (tuple(f32(e) for e in eulers[0]), tuple(f32(v) for v in signed))
        for euler in eulers:
            found = _search(axes, euler, signed)
            if found is not None:
                return loc, found[0], found[1], True
    return loc, nearest[0], nearest[1], False


def _reach(x):
    """How many 32-bit floats either side of x lie within the decomposition's error (about
    3e-7 absolute for angles, as the axes are rounded to 32 bits)."""
    x = abs(f32(x))
    ulp = abs(next_f32(x, 1) - x) if x > 0 else 1.4e-45
    return max(2, min(48, int(3e-7 / ulp) + 1))


def _fits(axis, column, s):
    return all(f32(column[k] * s) == axis[k] for k in range(3))


def _search(axes, euler, scale):
    """The 32-bit XYZ Euler and scale whose matrix rounds to the axes. The X axis depends on the
    Y and Z angles only, so those are found first, then the X angle with the other two axes."""
    ex0, ey0, ez0 = euler
    for ey in neighbours(ey0, _reach(ey0)):
        cy, sy = math.cos(ey), math.sin(ey)
        for ez in neighbours(ez0, _reach(ez0)):
            cz, sz = math.cos(ez), math.sin(ez)
            column0 = (cy * cz, cy * sz, -sy)
            s0 = next((s for s in neighbours(scale[0], 3) if _fits(axes[0], column0, s)), None)
            if s0 is None:
                continue
            for ex in neighbours(ex0, _reach(ex0)):
                r = euler_matrix((ex, ey, ez))
                column1 = [r[k][1] for k in range(3)]
                s1 = next((s for s in neighbours(scale[1], 3) if _fits(axes[1], column1, s)), None)
                if s1 is None:
                    continue
                column2 = [r[k][2] for k in range(3)]
                s2 = next((s for s in neighbours(scale[2], 3) if _fits(axes[2], column2, s)), None)
                if s2 is not None:
                    return (ex, ey, ez), (s0, s1, s2)
    return None
