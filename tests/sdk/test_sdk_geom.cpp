// Matrix and quaternion math in the row-vector convention (p * M; in A * B, A applies first),
// and the host's affine decomposition.
#include <gtest/gtest.h>

#include <cmath>

#include "sdk/geom.h"
#include "tests/support/test_support.h"

namespace {

constexpr float kRight = PI / 2;

// q and -q are the same rotation.
void ExpectSameRotation(const Quat& a, const Quat& b, float eps = 1e-5f) {
  // A negative dot product means that the two have opposite signs, so b is flipped first. For (0,
  // 0, h, h) and (0, 0, -h, -h) the product is -1 and the parts then agree.
  const float s = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, s * b.x, eps);
  EXPECT_NEAR(a.y, s * b.y, eps);
  EXPECT_NEAR(a.z, s * b.z, eps);
  EXPECT_NEAR(a.w, s * b.w, eps);
}

TEST(SdkGeom, ProductsApplyTheLeftMatrixFirst) {
  const Matrix3 turn = RotateZMatrix(kRight);  // X -> Y
  const Matrix3 move = TransMatrix(Point3(1, 0, 0));
  const Matrix3 grow = ScaleMatrix(Point3(2, 3, 4));
  // Swapping the factors has to change the result. Move then turn takes (1, 0, 0) to (2, 0, 0) and
  // then (0, 2, 0); grow then turn takes (1, 1, 1) to (2, 3, 4) and then (-3, 2, 4).
  struct Case {
    const char* what;
    Matrix3 m;
    Point3 p, expected;
  } cases[] = {
      {"turn then move", turn * move, {1, 0, 0}, {1, 1, 0}},
      {"move then turn", move * turn, {1, 0, 0}, {0, 2, 0}},
      {"grow then turn", grow * turn, {1, 1, 1}, {-3, 2, 4}},
      {"turn then grow", turn * grow, {1, 1, 1}, {-2, 3, 4}},
      {"rotate X", RotateXMatrix(kRight), {0, 1, 0}, {0, 0, 1}},
      {"rotate Y", RotateYMatrix(kRight), {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(c.p * c.m, c.expected);
  }
  // Vectors ignore the translation.
  ExpectNear(VectorTransform(turn * move, Point3(1, 0, 0)), Point3(0, 1, 0));
  EXPECT_EQ(CrossProd(Point3(1, 0, 0), Point3(0, 1, 0)), Point3(0, 0, 1));
}

TEST(SdkGeom, InverseUndoesTheTransform) {
  const Matrix3 m = ScaleMatrix(Point3(2, 4, 8)) * RotateZMatrix(kRight) * TransMatrix(Point3(1, 2, 3));
  ExpectNear(m * Inverse(m), Matrix3(1));
  ExpectNear(Inverse(m) * m, Matrix3(1));
  // (1, 1, 1) -> (2, 4, 8) -> (-4, 2, 8) -> (-3, 4, 11).
  ExpectNear(Point3(1, 1, 1) * m, Point3(-3, 4, 11));
  ExpectNear(Point3(-3, 4, 11) * Inverse(m), Point3(1, 1, 1));
  ExpectNear(Inverse(TransMatrix(Point3(1, 2, 3))), TransMatrix(Point3(-1, -2, -3)));
  ExpectNear(Inverse(ScaleMatrix(Point3(2, 4, 8))), ScaleMatrix(Point3(0.5f, 0.25f, 0.125f)));
}

TEST(SdkGeom, BuildingSteps) {
  // identity -> PreTranslate -> PreRotateMatrix -> ApplyScaling builds S * R * T.
  Matrix3 m(1);
  // Each step multiplies from the left, so the step called last acts on a point first. Calling
  // them in another order would scale or turn the translation.
  m.PreTranslate(Point3(1, 2, 3));
  PreRotateMatrix(m, QFromAngAxis(kRight, Point3(0, 0, 1)));
  ApplyScaling(m, ScaleValue(Point3(2, 2, 2)));
  ExpectNear(m, ScaleMatrix(Point3(2, 2, 2)) * RotateZMatrix(kRight) * TransMatrix(Point3(1, 2, 3)));

  Matrix3 n = ScaleMatrix(Point3(3, 4, 5)) * RotateXMatrix(0.3f);
  n.SetTrans(Point3(7, 8, 9));
  // In S * R the scale multiplies the rows of R, so bringing each row back to length 1 leaves R,
  // even with three different factors. The translation must stay as it was set.
  n.NoScale();
  ExpectNear(n, RotateXMatrix(0.3f) * TransMatrix(Point3(7, 8, 9)));
  n.NoTrans();
  ExpectNear(n, RotateXMatrix(0.3f));
}

TEST(SdkGeom, QuaternionsComposeLikeMatrices) {
  const Quat z = QFromAngAxis(kRight, Point3(0, 0, 1));
  const Quat x = QFromAngAxis(kRight, Point3(1, 0, 0));
  const float h = std::sqrt(0.5f);
  ExpectSameRotation(z, Quat(0, 0, h, h));
  Matrix3 m;
  (z * x).MakeMatrix(m);
  ExpectNear(m, RotateZMatrix(kRight) * RotateXMatrix(kRight));
  ExpectNear(Point3(1, 0, 0) * m, Point3(0, 0, 1));  // X -> Y -> Z
  ExpectSameRotation(Quat(m), z * x);
  // A scaled transform gives the rotation of its axes.
  ExpectSameRotation(Quat(ScaleMatrix(Point3(2, 3, 0.5f)) * m), z * x);
  ExpectSameRotation(z * z.Inverse(), Quat());
}

// M = S(k, u) * (f * R(q)) * T(t), rebuilt from the parts.
Matrix3 Rebuild(const AffineParts& p) {
  Matrix3 u, r;
  p.u.MakeMatrix(u);
  p.q.MakeMatrix(r);
  // Inverse(u) turns the stretch axes onto X, Y and Z, the scale works there, and u turns them
  // back. The uniform factor f can stand anywhere in the product. The translation is set last so
  // that nothing scales or turns it.
  Matrix3 stretch = Inverse(u) * ScaleMatrix(p.k) * u;
  Matrix3 m = stretch * r * ScaleMatrix(Point3(p.f, p.f, p.f));
  m.SetTrans(p.t);
  return m;
}

TEST(SdkGeom, DecompAffine) {
  const Quat turn = QFromAngAxis(kRight, Point3(0, 0, 1));
  // Used by the mirror case: (-2, 3, 4) is -1 * (2, 3, 4) * (1, -1, -1), and the signs (1, -1, -1)
  // are a half turn about X.
  const Quat flip = QFromAngAxis(PI, Point3(1, 0, 0));
  Matrix3 skewStretch;  // stretch by 2 along an axis 30 degrees off X
  {
    const Matrix3 axes = RotateZMatrix(PI / 6);
    skewStretch = Inverse(axes) * ScaleMatrix(Point3(2, 1, 1)) * axes;
  }
  struct Case {
    const char* what;
    Matrix3 m;
    float f;
    Point3 k;
    Quat q;
    // False where the order of the factors in k and the matching u are not checked; the rebuilt
    // matrix then stands in for both.
    bool checkK;
  } cases[] = {
      {"pure scale keeps the axis order",
       ScaleMatrix(Point3(2, 3, 4)) * TransMatrix(Point3(5, 6, 7)),
       1,
       {2, 3, 4},
       Quat(),
       true},
      {"rotation after scale",
       ScaleMatrix(Point3(2, 3, 4)) * RotateZMatrix(kRight) * TransMatrix(Point3(5, 6, 7)),
       1,
       {2, 3, 4},
       turn,
       true},
      // -S(2, 3, 4) * R: the mirror goes to f, the rest is a half turn about X after the turn.
      {"mirror", ScaleMatrix(Point3(-2, 3, 4)) * RotateZMatrix(kRight), -1, {2, 3, 4}, flip * turn, true},
      {"stretch off the axes", skewStretch, 1, {}, Quat(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineParts parts;
    decomp_affine(c.m, &parts);
    EXPECT_EQ(parts.f, c.f);
    ExpectNear(parts.t, c.m.GetTrans());
    if (c.checkK) {
      ExpectNear(parts.k, c.k);
      ExpectSameRotation(parts.u, Quat());
    }
    ExpectSameRotation(parts.q, c.q);
    // The rebuild multiplies several rounded matrices, hence the wider tolerance.
    ExpectNear(Rebuild(parts), c.m, 1e-4f);
  }
}

TEST(SdkGeom, DecompAffineOfAFlatTransformStaysFinite) {
  AffineParts parts;
  // A factor of 0 makes the matrix singular, so a method that divides by the determinant would end
  // in infinities or NaN. The 0 must stay in its place in k.
  decomp_affine(ScaleMatrix(Point3(2, 0, 3)), &parts);
  ExpectNear(parts.k, Point3(2, 0, 3));
  EXPECT_TRUE(std::isfinite(parts.q.w));
}

}  // namespace
