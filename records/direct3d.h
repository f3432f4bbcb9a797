// The Direct3D axis convention: Y and Z exchanged. Shared by the export pass and the physics
// records' own conversions.
#pragma once

#include "d3dx/d3dx8math.h"
#include "records/nodetm.h"

// Exchanges y and z; x is not used.
void SwapYZ(float& x, float& y, float& z);
inline void SwapYZ(float* v) { SwapYZ(v[0], v[1], v[2]); }

// Euler angles (radians) of the rotation in m, computed in extended precision. m[0][2] is
// clamped to -1..1 first. Near ay = +-90 degrees (|cos ay| <= 0.005) ax is 0 and az carries the
// whole rotation about the remaining axis.
void ExtractEulerAngles(D3DXMATRIX& m, float& ax, float& ay, float& az);

// Rewrites a 4x3 transform (rows X, Y, Z axes and translation) in the Direct3D convention: the
// translation's y and z exchanged and the axes rebuilt from Euler angles with Y and Z exchanged,
// the scale factors included.
void ConvertTransformToDirect3D(float tm[4][3]);
void ConvertTransformToDirect3D(ZR_NodeTM& nodeTM);
