/*
 * Matrix and quaternion arithmetic for row vectors: a point is multiplied from the left, so a
 * product applies its left factor first. Rows 0 to 2 of a Matrix3 are the images of the axes and
 * row 3 is the translation. Quaternions follow the same left-to-right order and convert to and
 * from the rotation rows, which lets PreRotateMatrix and ApplyScaling build their effect as plain
 * matrix products.
 */
#include "sdk/geom.h"

#include <algorithm>

#include "math/trig.h"

namespace {
// Fills the two rows that the rotation changes. A positive angle about axis 2 turns x towards y:
// at a quarter turn row 0 becomes (0, 1, 0).
Matrix3 RotationRows(float a, int axis) {
  const float c = tmath::Cos(a), s = tmath::Sin(a);
  Matrix3 m(1);
  switch (axis) {
    case 0:
      m[1] = Point3(0.0f, c, s);
      m[2] = Point3(0.0f, -s, c);
      break;
    case 1:
      m[0] = Point3(c, 0.0f, -s);
      m[2] = Point3(s, 0.0f, c);
      break;
    default:
      m[0] = Point3(c, s, 0.0f);
      m[1] = Point3(-s, c, 0.0f);
      break;
  }
  return m;
}
}  // namespace

void Matrix3::IdentityMatrix() {
  m[0] = Point3(1.0f, 0.0f, 0.0f);
  m[1] = Point3(0.0f, 1.0f, 0.0f);
  m[2] = Point3(0.0f, 0.0f, 1.0f);
  m[3] = Point3();
}

void Matrix3::NoScale() {
  // Sets each axis row to unit length and leaves the translation alone. The rows are not made
  // perpendicular, and a mirroring stays.
  for (int i = 0; i < 3; ++i) m[i] = Normalize(m[i]);
}

// Moves along the matrix's own axes: p passes through the 3x3 part before it is added, the same as
// TransMatrix(p) * *this.
void Matrix3::PreTranslate(const Point3& p) { m[3] += VectorTransform(*this, p); }
Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 r;
  // The axis rows are directions and skip b's translation; row 3 is a point and takes it.
  for (int i = 0; i < 3; ++i) r.m[i] = VectorTransform(b, m[i]);
  r.m[3] = m[3] * b;
  return r;
}

Matrix3 Inverse(const Matrix3& a) {
  // Inverse of the 3x3 part by cofactors, in double precision; then the translation.
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
  // The cofactors of row 0 serve twice: they give the determinant and, divided by it, the first
  // column of the inverse.
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // A singular matrix is not reported: the divisions still run, and the entries can come out huge.
  if (det == 0.0) det = 1e-30;
  const double inv[3][3] = {
      {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
      {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
      {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}};
  Matrix3 r;
  for (int i = 0; i < 3; ++i) r[i] = Point3(inv[i][0], inv[i][1], inv[i][2]);
  const Point3 t = a[3];
  // Undoing p * M + t means subtracting t first, so the new translation is -t through the inverse.
  // A scale by 2 with t = (6, 0, 0) gives (-3, 0, 0).
  r[3] = Point3(-(t.x * inv[0][0] + t.y * inv[1][0] + t.z * inv[2][0]),
                -(t.x * inv[0][1] + t.y * inv[1][1] + t.z * inv[2][1]),
                -(t.x * inv[0][2] + t.y * inv[1][2] + t.z * inv[2][2]));
  return r;
}

Matrix3 TransMatrix(const Point3& p) {
  Matrix3 m(1);
  m[3] = p;
  return m;
}

Matrix3 ScaleMatrix(const Point3& s) {
  Matrix3 m;
  m[0] = Point3(s.x, 0.0f, 0.0f);
  m[1] = Point3(0.0f, s.y, 0.0f);
  m[2] = Point3(0.0f, 0.0f, s.z);
  return m;
}

Matrix3 RotateXMatrix(float angle) { return RotationRows(angle, 0); }
Matrix3 RotateYMatrix(float angle) { return RotationRows(angle, 1); }
Matrix3 RotateZMatrix(float angle) { return RotationRows(angle, 2); }

void PreRotateMatrix(Matrix3& m, const Quat& q) {
  Matrix3 r;
  q.MakeMatrix(r);
  // r stands on the left, so the rotation happens before m and m's translation is kept.
  m = r * m;
}

void ApplyScaling(Matrix3& m, const ScaleValue& v) {
  Matrix3 axes;
  v.q.MakeMatrix(axes);
  // Read from left to right: turn into the axes of v.q, scale along them, turn back, then apply m.
  // With m outermost, the scaling acts in m's local space.
  m = Inverse(axes) * ScaleMatrix(v.s) * axes * m;
}

// Quaternions: (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2); the rotation of a row
// vector p is p * M with M the transpose of the usual column-vector matrix.
Quat::Quat(const Matrix3& scaled) {
  // The rotation of the axes: a scale in the rows is divided out first.
  Matrix3 m = scaled;
  m.NoScale();
  // Column-vector matrix R = transpose of the rows: R[i][j] = m[j][i].
  const double r00 = m[0].x, r11 = m[1].y, r22 = m[2].z;
  // For a rotation the trace is 4w² - 1. Each branch below divides by s, four times the component
  // it takes from the diagonal, and the choice keeps that one away from zero. A half turn about z
  // has trace -1 and reaches the last branch with s = 4, so z = 1 and w = 0.
  const double trace = r00 + r11 + r22;
  double qx, qy, qz, qw;
  if (trace > 0.0) {
    double s = std::sqrt(trace + 1.0) * 2.0;
    qw = 0.25 * s;
    qx = (m[1].z - m[2].y) / s;
    qy = (m[2].x - m[0].z) / s;
    qz = (m[0].y - m[1].x) / s;
  } else if (r00 > r11 && r00 > r22) {
    double s = std::sqrt(1.0 + r00 - r11 - r22) * 2.0;
    qw = (m[1].z - m[2].y) / s;
    qx = 0.25 * s;
    qy = (m[1].x + m[0].y) / s;
    qz = (m[2].x + m[0].z) / s;
  } else if (r11 > r22) {
    double s = std::sqrt(1.0 + r11 - r00 - r22) * 2.0;
    qw = (m[2].x - m[0].z) / s;
    qx = (m[1].x + m[0].y) / s;
    qy = 0.25 * s;
    qz = (m[2].y + m[1].z) / s;
  } else {
    double s = std::sqrt(1.0 + r22 - r00 - r11) * 2.0;
    qw = (m[0].y - m[1].x) / s;
    qx = (m[2].x + m[0].z) / s;
    qy = (m[2].y + m[1].z) / s;
    qz = 0.25 * s;
  }
  x = float(qx), y = float(qy), z = float(qz), w = float(qw);
}

// Expects a unit quaternion, as nothing here divides by the length. With z = w = 0.7071, row 0 is
// (0, 1, 0), the same quarter turn that RotationRows gives.
void Quat::MakeMatrix(Matrix3& m) const {
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
  // Rows are the images of the axes: row i = column i of the column-vector matrix.
  m[0] = Point3(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy));
  m[1] = Point3(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx));
  m[2] = Point3(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy));
  m[3] = Point3();
}

Quat Quat::Inverse() const {
  const float n = x * x + y * y + z * z + w * w;
  // Dividing by the squared length makes this the true inverse for quaternions that are not of
  // unit length too; zero has none and yields a default Quat.
  return n > 0.0f ? Quat(-x / n, -y / n, -z / n, w / n) : Quat();
}

// The factors are exchanged so that a * b composes in the same order as the product of their
// matrices.
Quat Quat::operator*(const Quat& o) const {
  // Hamilton product o * this: this rotation first, then o.
  const Quat& a = o;
  const Quat& b = *this;
  return Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

Quat& Quat::Normalize() {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero quaternion has no direction and is left unchanged.
  if (n > 0.0f) x /= n, y /= n, z /= n, w /= n;
  return *this;
}

Quat QFromAngAxis(float angle, const Point3& axis) {
  // The half-angle form needs a unit axis, so the caller may pass one of another length.
  const Point3 a = Normalize(axis);
  const float s = tmath::Sin(angle * 0.5f);
  return Quat(a.x * s, a.y * s, a.z * s, tmath::Cos(angle * 0.5f));
}

Quat Slerp(const Quat& a, const Quat& b0, float u) {
  Quat b = b0;
  double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
  // q and -q are the same rotation; negating one end when the dot product is negative makes the
  // blend take the shorter way round.
  if (d < 0.0) b = Quat(-b.x, -b.y, -b.z, -b.w), d = -d;
  double wa = 1.0 - u, wb = u;
  // Nearly equal ends, under about 1.8 degrees apart as 4D vectors, keep the linear weights,
  // because Sin(th) is too close to zero to divide by. Otherwise the weights follow the arc: ends
  // 90 degrees apart at u = 0.5 get 0.7071 each.
  if (d < 0.9995) {
    const double th = tmath::Acos(std::min(d, 1.0));
    wa = tmath::Sin((1.0 - u) * th) / tmath::Sin(th);
    wb = tmath::Sin(u * th) / tmath::Sin(th);
  }
  Quat r(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
         float(wa * a.w + wb * b.w));
  // Linear weights cut the chord and shorten the result slightly, so it is brought back to unit
  // length.
  return r.Normalize();
}
