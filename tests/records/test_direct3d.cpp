#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "d3dx/d3dx8math.h"
#include "export/export_driver.h"
#include "records/camera.h"
#include "records/direct3d.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "sdk/geom.h"

namespace {

constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kDeg = 0.0174532925199432958f;

using Rows = float[4][3];

void Copy(const Rows& from, Rows& to) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) to[r][c] = from[r][c];
}

void ExpectRows(const Rows& actual, const Rows& expected, float tolerance, const std::string& label) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << label << ": row " << r << ", column " << c;
}

void ExpectMatrix(const D3DXMATRIX& m, const float (&expected)[4][4], const std::string& label) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-6f) << label << ": " << r << "," << c;
}

}  // namespace

TEST(D3DXMatrices, RotationsScalingAndProductOrder) {
  D3DXMATRIX m;
  ExpectMatrix(*D3DXMatrixRotationX(&m, kHalfPi), {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}, "X 90");
  ExpectMatrix(*D3DXMatrixRotationY(&m, kHalfPi), {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}, "Y 90");
  ExpectMatrix(*D3DXMatrixRotationZ(&m, kHalfPi), {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "Z 90");
  ExpectMatrix(*D3DXMatrixScaling(&m, 2, 3, 4), {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}, "scale");

  // The left factor is applied first: scale (2, 3, 4) then +90 about Z takes X to 2Y.
  D3DXMATRIX s, z;
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixRotationZ(&z, kHalfPi);
  D3DXMatrixMultiply(&m, &s, &z);
  ExpectMatrix(m, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}, "S * Z");
  // The result may be one of the factors.
  D3DXMatrixMultiply(&s, &s, &z);
  ExpectMatrix(s, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}, "in place");
}

TEST(Direct3D, SwapYZExchangesYAndZOnly) {
  float v[3] = {1, 2, 3};
  SwapYZ(v);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 3.0f);
  EXPECT_EQ(v[2], 2.0f);
}

namespace {

// M = RX(x) * RY(y) * RZ(z) with the D3DX rotations.
D3DXMATRIX Rotation(float x, float y, float z) {
  D3DXMATRIX m, r;
  D3DXMatrixRotationX(&m, x);
  D3DXMatrixMultiply(&m, &m, D3DXMatrixRotationY(&r, y));
  D3DXMatrixMultiply(&m, &m, D3DXMatrixRotationZ(&r, z));
  return m;
}

struct EulerCase {
  const char* label;
  D3DXMATRIX m;
  float ax, ay, az;
  float tolerance;
};

}  // namespace

TEST(Direct3D, EulerAnglesOfRotations) {
  // For M = RX(x) RY(y) RZ(z): M[0][2] = -sin y, M[1][2] = sin x cos y, M[2][2] = cos x cos y,
  // M[0][1] = cos y sin z, M[0][0] = cos y cos z; so ay = y, ax = -x, az = -z. Near y = 90
  // degrees M[1][0] = sin(x - z) and M[1][1] = cos(x - z).
  const float nearLock = std::acos(0.004f), beforeLock = std::acos(0.006f);
  const EulerCase cases[] = {
      {"identity", Rotation(0, 0, 0), 0, 0, 0, 1e-6f},
      {"general", Rotation(0.3f, 0.2f, 0.1f), -0.3f, 0.2f, -0.1f, 1e-6f},
      {"large angles", Rotation(2.5f, -1.1f, -3.0f), -2.5f, -1.1f, 3.0f, 1e-5f},
      {"cos ay 0.006, still three angles", Rotation(0.3f, beforeLock, 0.1f), -0.3f, beforeLock, -0.1f, 1e-3f},
      {"cos ay 0.004, gimbal case", Rotation(0.3f, nearLock, 0.1f), 0.0f, nearLock, 0.2f, 1e-3f},
      {"+90 about Y then 0.4 about Z", Rotation(0, kHalfPi, 0.4f), 0.0f, kHalfPi, -0.4f, 1e-6f},
  };
  for (const EulerCase& c : cases) {
    D3DXMATRIX m = c.m;
    float ax = 9, ay = 9, az = 9;
    ExtractEulerAngles(m, ax, ay, az);
    EXPECT_NEAR(ax, c.ax, c.tolerance) << c.label;
    EXPECT_NEAR(ay, c.ay, c.tolerance) << c.label;
    EXPECT_NEAR(az, c.az, c.tolerance) << c.label;
  }
}

TEST(Direct3D, EulerAnglesClampTheSineOfAy) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m(0, 2) = 1.5f;  // beyond the range of asin: taken as 1
  float ax, ay, az;
  ExtractEulerAngles(m, ax, ay, az);
  EXPECT_EQ(m(0, 2), 1.0f);
  EXPECT_NEAR(ay, -kHalfPi, 1e-6f);
  EXPECT_EQ(ax, 0.0f);
  EXPECT_NEAR(az, 0.0f, 1e-6f);  // atan2(M[1][0], M[1][1]) = atan2(0, 1)

  m(0, 2) = -7.0f;
  ExtractEulerAngles(m, ax, ay, az);
  EXPECT_EQ(m(0, 2), -1.0f);
  EXPECT_NEAR(ay, kHalfPi, 1e-6f);
}

namespace {

struct TransformCase {
  const char* label;
  Rows in;
  Rows out;
};

}  // namespace

// Expected rows by hand from the rebuild R = S(kx, kz, ky) RX(ax) RZ(-ay) RY(az), the angles
// taken from the axes without their scale, and checked against the host transform with its Y
// and Z exchanged on both sides.
TEST(Direct3D, TransformRebuild) {
  const float c30 = 0.866025404f;
  const TransformCase cases[] = {
      {"identity with translation",
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}},
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 3, 2}}},
      // az = -90: a rotation about Y.
      {"+90 about Z", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}}},
      {"+90 about X", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}}},
      // ay = 90, |cos ay| below 0.005: ax = az = 0 and R = RZ(-90).
      {"+90 about Y (gimbal)",
       {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
       {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"scale (2, 3, 4)", {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}}, {{2, 0, 0}, {0, 4, 0}, {0, 0, 3}, {0, 0, 0}}},
      // S(2, 1, 3), +90 about X, then +90 about Z. The host's axes: X (2, 0, 0) stays under X
      // and turns to (0, 2, 0); Y (0, 1, 0) turns to (0, 0, 1) and stays; Z (0, 0, 3) turns to
      // (0, -3, 0), then to (3, 0, 0). Determinant 6, k = (2, 1, 3), unscaled axes (0, 1, 0),
      // (0, 0, 1), (1, 0, 0): M[0][2] = 0 gives ay = 0, cos ay = 1; ax = atan2(-M[1][2],
      // M[2][2]) = atan2(-1, 0) = -90; az = atan2(-M[0][1], M[0][0]) = atan2(-1, 0) = -90.
      // RX(-90) has rows (1, 0, 0), (0, 0, -1), (0, 1, 0), RY(-90) rows (0, 0, 1), (0, 1, 0),
      // (-1, 0, 0); their product has rows (0, 0, 1), (1, 0, 0), (0, 1, 0), and S(2, 3, 1) before
      // it makes them (0, 0, 2), (3, 0, 0), (0, 1, 0): the input with rows 1, 2 and columns 1, 2
      // exchanged. (Scaling after the turn, along world axes, would give (0, 0, 1), (2, 0, 0),
      // (0, 3, 0).)
      {"two rotations with scale (2, 1, 3)",
       {{0, 2, 0}, {0, 0, 1}, {3, 0, 0}, {5, 6, 7}},
       {{0, 0, 2}, {3, 0, 0}, {0, 1, 0}, {5, 7, 6}}},
      // S(2, 1, 3), +90 about X, then +30 about Z (c = cos 30, s = sin 30): X goes to 2 (c, s, 0),
      // Y to (0, 0, 1), Z to (0, -3, 0) and then -3 (-s, c, 0) = (3s, -3c, 0). Unscaled axes
      // (c, s, 0), (0, 0, 1), (s, -c, 0): ay = 0, ax = atan2(-1, 0) = -90, az = atan2(-s, c)
      // = -30. RY(-30) has rows (c, 0, s), (0, 1, 0), (-s, 0, c); RX(-90) RY(-30) has rows
      // (c, 0, s), (s, 0, -c), (0, 1, 0); S(2, 3, 1) makes them (2c, 0, 2s), (3s, 0, -3c),
      // (0, 1, 0). (The scaled axes clamped to 1 would give az = atan2(-1, 1) = -45.)
      {"turns of 90 and 30 with scale (2, 1, 3)",
       {{2 * c30, 1, 0}, {0, 0, 1}, {1.5f, -3 * c30, 0}, {0, 0, 0}},
       {{2 * c30, 0, 1}, {1.5f, 0, -3 * c30}, {0, 1, 0}, {0, 0, 0}}},
      // Uniform scale 2 and 30 degrees about Z: az = -30 from the unscaled axes (clamping the
      // scaled ones to 1 would give -45); 2 RY(-30).
      {"scale 2 and 30 about Z",
       {{2 * c30, 1, 0}, {-1, 2 * c30, 0}, {0, 0, 2}, {0, 0, 0}},
       {{2 * c30, 0, 1}, {0, 2, 0}, {-1, 0, 2 * c30}, {0, 0, 0}}},
      // Negative determinant: the mirror is kept. -1 times the axes is RX(180), and
      // S(-1, -1, -1) RX(180) is the mirror itself.
      {"mirrored X", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      // Z mirrored, then +90 about Z: -1 times the axes is RZ(-90), az = 90, -RY(90).
      {"mirrored Z and +90 about Z",
       {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 0}},
       {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 0}}},
  };
  for (const TransformCase& c : cases) {
    Rows tm;
    Copy(c.in, tm);
    ConvertTransformToDirect3D(tm);
    ExpectRows(tm, c.out, 1e-6f, c.label);
  }
}

// Any rotation, scale along the node's axes and mirror comes out as the host transform with Y
// and Z exchanged on both sides: row i of the result is row p(i) of the input with its y and z
// exchanged, where p swaps 1 and 2.
TEST(Direct3D, TransformRebuildEqualsAxisExchange) {
  const float angles[] = {0.0f, 0.4f, -1.2f, 2.5f};
  const float tilts[] = {0.0f, 0.3f, -0.9f, 1.3f};  // about Y, away from the gimbal case
  const Point3 scales[] = {{1, 1, 1}, {2, 3, 4}, {0.5f, 1, 7}, {-1, 2, 1}};
  for (float x : angles)
    for (float y : tilts)
      for (float z : angles)
        for (const Point3& k : scales) {
          Matrix3 m = ScaleMatrix(k) * RotateXMatrix(x) * RotateYMatrix(y) * RotateZMatrix(z);
          m.SetTrans(Point3(4, -5, 6));
          Rows tm, expected;
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) tm[r][c] = m[r][c];
          const int p[4] = {0, 2, 1, 3};
          for (int r = 0; r < 4; ++r) {
            const Point3 row = m[p[r]];
            expected[r][0] = row.x;
            expected[r][1] = row.z;
            expected[r][2] = row.y;
          }
          ConvertTransformToDirect3D(tm);
          ExpectRows(tm, expected, 2e-5f,
                     "x " + std::to_string(x) + " y " + std::to_string(y) + " z " + std::to_string(z) + " scale " +
                         std::to_string(k.x) + "," + std::to_string(k.y) + "," + std::to_string(k.z));
        }
}

TEST(Direct3D, NodeTransformRecordConvertsItsRows) {
  ZR_NodeTM nodeTM;
  nodeTM.SetName("Box01");
  const Rows in = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}};
  Copy(in, nodeTM.tm);
  ConvertTransformToDirect3D(nodeTM);
  const Rows out = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {1, 3, 2}};
  ExpectRows(nodeTM.tm, out, 1e-6f, "node transform");
  EXPECT_EQ(*nodeTM.name, "Box01");
}

namespace {

// A +90 rotation about Z with translation (1, 2, 3), and what the pass makes of it.
constexpr Rows kTurned = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}};
constexpr Rows kTurnedD3D = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {1, 3, 2}};

void Turn(ZR_NodeTM& nodeTM) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) nodeTM.tm[r][c] = kTurned[r][c];
}

}  // namespace

TEST(Direct3D, PassConvertsEveryRecordTypeOfItsTable) {
  ExportDriver exporter;

  auto* geo = new ZR_GeoObject();
  geo->mesh.vertexCount = 2;
  geo->mesh.vertices = {1, 2, 3, -4, 5, -6};
  geo->mesh.faceCount = 1;
  geo->mesh.faces = {0, 1, 0, 7};
  geo->mesh.texVertices = {0.25f, 0.5f, 0.75f};
  geo->mesh.texFaces = {0, 0, 0};
  // Face normal, then corners a, b, c.
  geo->mesh.normals = {0, 0, 1, 1, 2, 3, 0, 1, 0, -1, 0, 0};
  Turn(geo->nodeTM);
  exporter.AppendRecord(geo);

  auto* light = new ZR_Light();
  Turn(light->nodeTM);
  light->hasTarget = 1;
  Turn(light->targetTM);
  exporter.AppendRecord(light);

  auto* camera = new ZR_Camera();
  Turn(camera->nodeTM);
  camera->hasTarget = 1;
  Turn(camera->targetTM);
  exporter.AppendRecord(camera);

  auto* point = new ZR_AttachmentPt();
  Turn(point->nodeTM);
  exporter.AppendRecord(point);

  auto* tag = new ZR_DataTag();
  Turn(tag->nodeTM);
  exporter.AppendRecord(tag);

  // A record type without a conversion: left as it is.
  auto* other = new ZR_NodeTM();
  Turn(*other);
  exporter.AppendRecord(other);

  exporter.ConvertToDirect3D();

  const std::vector<float> vertices = {1, 3, 2, -4, -6, 5};
  EXPECT_EQ(geo->mesh.vertices, vertices);
  const std::vector<float> normals = {0, 1, 0, 1, 3, 2, 0, 0, 1, -1, 0, 0};
  EXPECT_EQ(geo->mesh.normals, normals);
  // Corner order, texture coordinates and material IDs stay.
  EXPECT_EQ(geo->mesh.faces, (std::vector<int32_t>{0, 1, 0, 7}));
  EXPECT_EQ(geo->mesh.texVertices, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  ExpectRows(geo->nodeTM.tm, kTurnedD3D, 1e-6f, "geometry object");
  ExpectRows(light->nodeTM.tm, kTurnedD3D, 1e-6f, "light");
  ExpectRows(light->targetTM.tm, kTurnedD3D, 1e-6f, "light target");
  ExpectRows(camera->nodeTM.tm, kTurnedD3D, 1e-6f, "camera");
  ExpectRows(camera->targetTM.tm, kTurnedD3D, 1e-6f, "camera target");
  ExpectRows(point->nodeTM.tm, kTurnedD3D, 1e-6f, "attachment point");
  ExpectRows(tag->nodeTM.tm, kTurnedD3D, 1e-6f, "data tag");
  ExpectRows(other->tm, kTurned, 0.0f, "record outside the table");
}

TEST(Direct3D, PassStaysWithinTheMeshArrays) {
  // Counts larger than the arrays (a record read back from a damaged file) convert what is
  // there and nothing beyond it.
  ExportDriver exporter;
  auto* geo = new ZR_GeoObject();
  geo->mesh.vertexCount = 5;
  geo->mesh.vertices = {1, 2, 3};
  geo->mesh.faceCount = 3;
  geo->mesh.normals = {0, 0, 1, 1, 2, 3, 0, 1, 0, -1, 0, 0};
  exporter.AppendRecord(geo);
  exporter.ConvertToDirect3D();
  EXPECT_EQ(geo->mesh.vertices, (std::vector<float>{1, 3, 2}));
  EXPECT_EQ(geo->mesh.normals, (std::vector<float>{0, 1, 0, 1, 3, 2, 0, 0, 1, -1, 0, 0}));
}
