// Small vector and transform types of the renderer. Transforms are 4x3 for row vectors, as
// the model file holds them: a point p maps to p x M (rows 0 to 2 the axes, row 3 the
// translation). Every operation is written out term by term, so that each build rounds the
// same way.
#pragma once

#include <cmath>

namespace render {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// The unit vector along a; the zero vector for a zero (or not finite) one.
inline Vec3 Normalized(Vec3 a) {
  const float length = Length(a);
  if (!(length > 0) || !std::isfinite(length)) return {};
  return a * (1.0f / length);
}
inline bool Finite(Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// Exchanges y and z: the Direct3D axes and the host's (Z up) turn into each other.
inline Vec3 SwapYZ(Vec3 a) { return {a.x, a.z, a.y}; }

struct Transform {
  float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

  Vec3 Row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  Vec3 Point(Vec3 p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
  Vec3 Vector(Vec3 v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
  }
};

inline Transform FromRows(const float tm[4][3]) {
  Transform t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = tm[i][j];
  return t;
}

// a applied first, then b.
inline Transform Then(const Transform& a, const Transform& b) {
  Transform t;
  for (int i = 0; i < 4; ++i) {
    const Vec3 r = i < 3 ? b.Vector(a.Row(i)) : b.Point(a.Row(3));
    t.m[i][0] = r.x;
    t.m[i][1] = r.y;
    t.m[i][2] = r.z;
  }
  return t;
}

// What carries normals for t: the inverse transpose of its 3x3 part up to a positive factor
// (the cofactors, times the determinant's sign), so a mirroring transform keeps a normal on
// the side its surface faces. The translation is dropped.
inline Transform NormalTransform(const Transform& t) {
  const Vec3 r0 = t.Row(0), r1 = t.Row(1), r2 = t.Row(2);
  const Vec3 c0 = Cross(r1, r2), c1 = Cross(r2, r0), c2 = Cross(r0, r1);
  const float sign = Dot(r0, c0) < 0 ? -1.0f : 1.0f;
  // n x N with N = inverse(M) transposed: N's rows are the cofactor rows of M over det.
  Transform n;
  const Vec3 rows[3] = {c0 * sign, c1 * sign, c2 * sign};
  for (int i = 0; i < 3; ++i) {
    n.m[i][0] = rows[i].x;
    n.m[i][1] = rows[i].y;
    n.m[i][2] = rows[i].z;
  }
  n.m[3][0] = n.m[3][1] = n.m[3][2] = 0;
  return n;
}

}  // namespace render
