// Host geometry value types. Matrices use the row-vector convention: a point p is transformed
// as p * M, and in A * B the transform A is applied first.
#pragma once

#include <cmath>
#include <type_traits>

#include "sdk/maxapi.h"

class Point3 {
 public:
  float x = 0, y = 0, z = 0;
  constexpr Point3() = default;
  // Any mix of numbers: Point3(0.5f, 1, 7.0).
  template <class X, class Y, class Z,
            class = std::enable_if_t<std::is_arithmetic_v<X> && std::is_arithmetic_v<Y> && std::is_arithmetic_v<Z>>>
  constexpr Point3(X x, Y y, Z z) : x(float(x)), y(float(y)), z(float(z)) {}
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  Point3 operator-() const { return {-x, -y, -z}; }
  Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
  Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
  Point3& operator+=(const Point3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Point3& operator-=(const Point3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Point3& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Point3& o) const { return !(*this == o); }
  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  // Cross product.
  Point3 operator^(const Point3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  // Dot product.
  float operator%(const Point3& o) const { return x * o.x + y * o.y + z * o.z; }
};
inline Point3 operator*(float f, const Point3& p) { return p * f; }
inline Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
inline float DotProd(const Point3& a, const Point3& b) { return a % b; }
inline float Length(const Point3& p) { return p.Length(); }
// Unit vector in the direction of p; the zero vector stays zero.
inline Point3 Normalize(const Point3& p) {
  float l = p.Length();
  return l != 0.0f ? p / l : p;
}

class Color {
 public:
  float r = 0, g = 0, b = 0;
  constexpr Color() = default;
  template <class R, class G, class B,
            class = std::enable_if_t<std::is_arithmetic_v<R> && std::is_arithmetic_v<G> && std::is_arithmetic_v<B>>>
  constexpr Color(R r, G g, B b) : r(float(r)), g(float(g)), b(float(b)) {}
  constexpr explicit Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
};

class Matrix3;

// Rotation quaternion. q1 * q2 rotates by q1, then by q2 (as Matrix3 products do).
class SDKAPI Quat {
 public:
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  explicit Quat(const Matrix3& m);    // the rotation of m's axes, their scale divided out
  void MakeMatrix(Matrix3& m) const;  // m = this rotation, no translation
  Quat Inverse() const;
  Quat operator*(const Quat& o) const;
  bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  void Identity() {
    x = y = z = 0;
    w = 1;
  }
  Quat& Normalize();
};
// Rotation by angle radians about axis (right-handed: +90 degrees about Z takes X to Y).
SDKAPI Quat QFromAngAxis(float angle, const Point3& axis);
// Spherical interpolation from a (u = 0) to b (u = 1).
SDKAPI Quat Slerp(const Quat& a, const Quat& b, float u);

// A scale along the axes of a rotated frame q.
struct ScaleValue {
  Point3 s{1.0f, 1.0f, 1.0f};
  Quat q;
  ScaleValue() = default;
  explicit ScaleValue(const Point3& s) : s(s) {}
  ScaleValue(const Point3& s, const Quat& q) : s(s), q(q) {}
};

class SDKAPI Matrix3 {
 public:
  Matrix3() = default;  // all zero
  explicit Matrix3(int identity) {
    if (identity) IdentityMatrix();
  }
  Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) : m{r0, r1, r2, r3} {}

  Point3& operator[](int i) { return m[i]; }
  const Point3& operator[](int i) const { return m[i]; }
  Point3 GetTrans() const { return m[3]; }
  void SetTrans(const Point3& p) { m[3] = p; }

  void IdentityMatrix();
  void NoTrans() { m[3] = Point3(); }
  // Normalises the three axis rows: removes scaling, keeps rotation, mirroring and translation.
  void NoScale();
  // this = T(p) * this: a translation applied before this transform.
  void PreTranslate(const Point3& p);

  Matrix3 operator*(const Matrix3& b) const;
  bool operator==(const Matrix3& o) const {
    return m[0] == o.m[0] && m[1] == o.m[1] && m[2] == o.m[2] && m[3] == o.m[3];
  }

 private:
  Point3 m[4];
};

// Without translation, and with it. Inline: meshes put every vertex and normal through them.
inline Point3 VectorTransform(const Matrix3& m, const Point3& v) {
  return Point3(v.x * m[0].x + v.y * m[1].x + v.z * m[2].x, v.x * m[0].y + v.y * m[1].y + v.z * m[2].y,
                v.x * m[0].z + v.y * m[1].z + v.z * m[2].z);
}
inline Point3 operator*(const Point3& p, const Matrix3& m) { return VectorTransform(m, p) + m[3]; }
SDKAPI Matrix3 Inverse(const Matrix3& m);  // of an invertible affine transform
SDKAPI Matrix3 TransMatrix(const Point3& p);
SDKAPI Matrix3 ScaleMatrix(const Point3& s);
SDKAPI Matrix3 RotateXMatrix(float angle);
SDKAPI Matrix3 RotateYMatrix(float angle);
SDKAPI Matrix3 RotateZMatrix(float angle);
// m = R(q) * m: a rotation applied before m.
SDKAPI void PreRotateMatrix(Matrix3& m, const Quat& q);
// m = S(v) * m, S scaling along the axes of v.q: a scale applied before m.
SDKAPI void ApplyScaling(Matrix3& m, const ScaleValue& v);

// Decomposition of an affine transform: M = S(k, u) * (f * R(q)) * T(t), where S scales by k
// along the axes of the stretch rotation u and f is the sign of the determinant (+1 or -1).
struct AffineParts {
  Point3 t;  // translation
  Quat q;    // rotation
  Quat u;    // stretch rotation
  Point3 k;  // scale factors
  float f;   // sign of the determinant
};
SDKAPI void decomp_affine(Matrix3 A, AffineParts* parts);

constexpr float PI = 3.14159265358979323846f;
inline float DegToRad(float d) { return d * (PI / 180.0f); }
