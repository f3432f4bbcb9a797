/*
 * Places a camera so that a bounding box fits the picture, then maps world points to pixel
 * coordinates. The constructor derives right, up and forward from the view, then sets scale for a
 * parallel view or focal and eye for a perspective one; Project uses the set that matches. In both
 * modes a larger key means a nearer point, so depth comparisons need not know the projection.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>

#include "math/trig.h"
#include "render/raster.h"

namespace render {

const char* ViewName(View view) {
  switch (view) {
    case View::Front:
      return "front";
    case View::Back:
      return "back";
    case View::Left:
      return "left";
    case View::Right:
      return "right";
    case View::Top:
      return "top";
    case View::Iso:
      return "iso";
  }
  return "iso";
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kFill = 0.8f;        // share of the picture the framed box takes (parallel)
constexpr float kSphereFill = 0.9f;  // the same for the framed sphere (perspective)
constexpr double kHalfFieldDegrees = 20;

// Where the eye looks along, for each view: front looks along +Y (from -Y), left along +X,
// top down -Z, iso from the front-right-top corner.
Vec3 Forward(View view) {
  switch (view) {
    case View::Front:
      return {0, 1, 0};
    case View::Back:
      return {0, -1, 0};
    case View::Left:
      return {1, 0, 0};
    case View::Right:
      return {-1, 0, 0};
    case View::Top:
      return {0, 0, -1};
    case View::Iso:
      break;
  }
  return Normalized({-1, 1, -1});
}

}  // namespace

Camera::Camera(View view, bool perspective, Vec3 lo, Vec3 hi, int width, int height)
    : view(view), perspective(perspective), forward(Forward(view)) {
  // The hint must not be parallel to forward, or the cross product would be zero. The top view
  // looks along -Z, so it takes +Y as its hint and gets right = +X, up = +Y.
  const Vec3 upHint = view == View::Top ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
  right = Normalized(Cross(forward, upHint));
  up = Cross(right, forward);
  center = (lo + hi) * 0.5f;
  cx = float(width) * 0.5f;
  cy = float(height) * 0.5f;
  if (!perspective) {
    float extentR = 0, extentU = 0;
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of corner choose lo or hi per axis: corner 5 is hi.x, lo.y, hi.z.
      const Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
      extentR = std::max(extentR, std::fabs(Dot(p - center, right)) * 2);
      extentU = std::max(extentU, std::fabs(Dot(p - center, up)) * 2);
    }
    if (!(extentR > 0) && !(extentU > 0)) extentR = extentU = 1;  // a point: one unit across
    // A flat direction gives infinity, so the other one decides. For a 10 by 5 extent in 800 by
    // 600 pixels, the factors are 80 and 120; scale is 0.8 * 80 = 64, and the box spans 640
    // pixels.
    const float sx = extentR > 0 ? float(width) / extentR : INFINITY;
    const float sy = extentU > 0 ? float(height) / extentU : INFINITY;
    scale = kFill * std::min(sx, sy);
    return;
  }
  const float side = float(std::min(width, height));
  float radius = Length(hi - lo) * 0.5f;
  if (!(radius > 0)) radius = 0.5f;
  const double half = kHalfFieldDegrees * kPi / 180.0;
  const double sinHalf = tmath::Sin(half), cosHalf = tmath::Cos(half);
  // Half the shorter side divided by the tangent of the half angle: a side of 600 gives about 824
  // pixels.
  focal = float(double(side) * 0.5 * cosHalf / sinHalf);
  // At radius / sin the sphere would touch the edge of the field; dividing by 0.9 moves the eye
  // further back. A radius of 1 gives about 3.25.
  const float distance = float(double(radius) / sinHalf / double(kSphereFill));
  eye = center - forward * distance;
}

Projected Camera::Project(Vec3 p) const {
  Projected out;
  if (!perspective) {
    const Vec3 d = p - center;
    out.x = cx + Dot(d, right) * scale;
    // Subtracted because pixel rows grow downwards while up points upwards.
    out.y = cy - Dot(d, up) * scale;
    out.key = -Dot(d, forward);
    out.invW = 1;
  } else {
    const Vec3 d = p - eye;
    const float z = Dot(d, forward);
    // Points behind the eye or almost level with it leave before the division; written as a
    // negation, the test also catches NaN.
    if (!(z > 1e-6f * focal)) return out;
    const float w = 1.0f / z;
    out.x = cx + Dot(d, right) * focal * w;
    out.y = cy - Dot(d, up) * focal * w;
    out.key = w;
    out.invW = w;
  }
  out.ok = std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.key) &&
           std::fabs(out.x - cx) < kMaxScreenCoordinate && std::fabs(out.y - cy) < kMaxScreenCoordinate;
  return out;
}

Vec3 Camera::TowardsEye(Vec3 p) const { return perspective ? Normalized(eye - p) : forward * -1.0f; }

}  // namespace render
