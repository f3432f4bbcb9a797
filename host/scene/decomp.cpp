// decomp_affine: M = S(k, u) * (f * R(q)) * T(t) for an affine transform M.
#include <cmath>

#include "sdk/geom.h"

namespace {
using M3 = double[3][3];

double Det(const M3& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Transpose of the inverse of a (det != 0).
void InverseTranspose(const M3& a, M3& out) {
  const double d = Det(a);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      out[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / d;  // cofactor (i, j) / det
    }
}

// Orthogonal polar factor Q of a (a = S * Q with S symmetric), by Newton iteration.
void PolarRotation(const M3& a, M3& q) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q[i][j] = a[i][j];
  for (int iter = 0; iter < 100; ++iter) {
    M3 it;
    InverseTranspose(q, it);
    double change = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double next = 0.5 * (q[i][j] + it[i][j]);
        change = std::fmax(change, std::fabs(next - q[i][j]));
        q[i][j] = next;
      }
    if (change < 1e-12) break;
  }
}

// Eigen-decomposition of a symmetric s by Jacobi rotations: s = V diag(k) V^T, V's columns the
// eigenvectors. A diagonal s is left as it is (k in axis order, V the identity).
void Jacobi(M3& s, M3& v, double k[3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = std::fabs(s[0][1]) + std::fabs(s[0][2]) + std::fabs(s[1][2]);
    if (off < 1e-15) break;
    for (int p = 0; p < 2; ++p)
      for (int r = p + 1; r < 3; ++r) {
        if (std::fabs(s[p][r]) < 1e-300) continue;
        const double theta = (s[r][r] - s[p][p]) / (2.0 * s[p][r]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
        for (int i = 0; i < 3; ++i) {  // s = s * J
          const double sp = s[i][p], sr = s[i][r];
          s[i][p] = c * sp - sn * sr;
          s[i][r] = sn * sp + c * sr;
        }
        for (int i = 0; i < 3; ++i) {  // s = J^T * s
          const double sp = s[p][i], sr = s[r][i];
          s[p][i] = c * sp - sn * sr;
          s[r][i] = sn * sp + c * sr;
        }
        for (int i = 0; i < 3; ++i) {  // v = v * J
          const double vp = v[i][p], vr = v[i][r];
          v[i][p] = c * vp - sn * vr;
          v[i][r] = sn * vp + c * vr;
        }
      }
  }
  for (int i = 0; i < 3; ++i) k[i] = s[i][i];
}

Matrix3 ToMatrix(const M3& a) {
  return Matrix3(Point3(a[0][0], a[0][1], a[0][2]), Point3(a[1][0], a[1][1], a[1][2]),
                 Point3(a[2][0], a[2][1], a[2][2]), Point3());
}
}  // namespace

void decomp_affine(Matrix3 A, AffineParts* parts) {
  if (!parts) return;
  parts->t = A.GetTrans();
  M3 a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = A[i][j];
  const double det = Det(a);
  parts->f = det < 0.0 ? -1.0f : 1.0f;
  if (std::fabs(det) < 1e-30) {
    // A flattened transform has no rotation to find: keep the axis lengths as the scale.
    parts->q.Identity();
    parts->u.Identity();
    parts->k = Point3(A[0].Length(), A[1].Length(), A[2].Length());
    return;
  }
  for (auto& row : a)
    for (double& x : row) x *= parts->f;
  M3 q;
  PolarRotation(a, q);
  // Stretch s = a * q^T (symmetric).
  M3 s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = a[i][0] * q[j][0] + a[i][1] * q[j][1] + a[i][2] * q[j][2];
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
  M3 v;
  double k[3];
  Jacobi(s, v, k);
  // s = U^T K U with U = V^T, a proper rotation.
  M3 u;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i][j] = v[j][i];
  if (Det(u) < 0.0) {
    for (int j = 0; j < 3; ++j) u[2][j] = -u[2][j];
  }
  parts->q = Quat(ToMatrix(q));
  parts->u = Quat(ToMatrix(u));
  parts->k = Point3(k[0], k[1], k[2]);
}
