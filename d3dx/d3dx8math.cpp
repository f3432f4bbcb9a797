#include "d3dx/d3dx8math.h"

#include <cmath>

#include "math/trig.h"

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
  return out;
}

namespace {
// A rotation that turns axis a towards axis b: rows a and b hold (c, s) and (-s, c).
D3DXMATRIX* Rotation(D3DXMATRIX* out, float angle, int a, int b) {
  const float c = tmath::Cos(angle), s = tmath::Sin(angle);
  D3DXMatrixIdentity(out);
  out->m[a][a] = c;
  out->m[a][b] = s;
  out->m[b][a] = -s;
  out->m[b][b] = c;
  return out;
}
}  // namespace

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) { return Rotation(out, angle, 1, 2); }
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) { return Rotation(out, angle, 2, 0); }
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) { return Rotation(out, angle, 0, 1); }

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->m[0][0] = sx;
  out->m[1][1] = sy;
  out->m[2][2] = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  // Computed into a temporary: out may be one of the factors.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m1->m[i][k] * m2->m[k][j];
      r.m[i][j] = sum;
    }
  *out = r;
  return out;
}
