#include "records/direct3d.h"

#include <cmath>

#include "math/trig.h"
#include "sdk/geom.h"

void SwapYZ(float&, float& y, float& z) {
  const float t = y;
  y = z;
  z = t;
}

void ExtractEulerAngles(D3DXMATRIX& m, float& ax, float& ay, float& az) {
  if (m(0, 2) > 1.0f) m(0, 2) = 1.0f;
  if (m(0, 2) < -1.0f) m(0, 2) = -1.0f;
  const long double y = -tmath::Asin(static_cast<long double>(m(0, 2)));
  const long double c = tmath::Cos(y);
  long double x, z;
  if (std::fabs(c) > 0.005L) {
    x = tmath::Atan2(-m(1, 2) / c, m(2, 2) / c);
    z = tmath::Atan2(-m(0, 1) / c, m(0, 0) / c);
  } else {
    // Gimbal lock: the rotations about X and Z share one axis; Z takes all of it.
    x = 0.0L;
    z = tmath::Atan2(static_cast<long double>(m(1, 0)), static_cast<long double>(m(1, 1)));
  }
  ax = float(x);
  ay = float(y);
  az = float(z);
}

void ConvertTransformToDirect3D(float tm[4][3]) {
  const Matrix3 host(Point3(tm[0][0], tm[0][1], tm[0][2]), Point3(tm[1][0], tm[1][1], tm[1][2]),
                     Point3(tm[2][0], tm[2][1], tm[2][2]), Point3(tm[3][0], tm[3][1], tm[3][2]));
  AffineParts parts;
  decomp_affine(host, &parts);
  // A mirrored transform (f = -1) is a rotation times -1: the sign goes with the scale factors,
  // so that the angles are taken from a proper rotation and the mirror survives the rebuild.
  const float sign = parts.f < 0.0f ? -1.0f : 1.0f;
  const float kx = sign * std::fabs(parts.k.x);
  const float ky = sign * std::fabs(parts.k.y);
  const float kz = sign * std::fabs(parts.k.z);

  SwapYZ(tm[3]);

  // The angles come from the axes without their scale: scaled axes clamped to -1..1 would
  // give other angles (a node scaled by 2 and turned by 30 degrees would come out at 45).
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  for (int i = 0; i < 3; ++i) {
    const double length =
        std::sqrt(double(tm[i][0]) * tm[i][0] + double(tm[i][1]) * tm[i][1] + double(tm[i][2]) * tm[i][2]);
    for (int j = 0; j < 3; ++j) {
      const double v = length > 0.0 ? sign * tm[i][j] / length : 0.0;
      m(i, j) = float(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v));
    }
  }
  for (int j = 0; j < 3; ++j) m(3, j) = tm[3][j];

  float ax, ay, az;
  ExtractEulerAngles(m, ax, ay, az);

  // The host's angle about Z turns about Y, the one about Y turns (negated) about Z, and the Y
  // and Z scale factors trade places. The scale is applied first, along the node's own axes,
  // as the host's transform applies it.
  D3DXMATRIX r, rotation;
  D3DXMatrixScaling(&r, kx, kz, ky);
  D3DXMatrixMultiply(&r, &r, D3DXMatrixRotationX(&rotation, ax));
  D3DXMatrixMultiply(&r, &r, D3DXMatrixRotationZ(&rotation, -ay));
  D3DXMatrixMultiply(&r, &r, D3DXMatrixRotationY(&rotation, az));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tm[i][j] = r(i, j);
}

void ConvertTransformToDirect3D(ZR_NodeTM& nodeTM) { ConvertTransformToDirect3D(nodeTM.tm); }
