/*
 * Turns screen-space triangles and lines into pixels of a Frame, whose image and depth array share
 * one row-major pixel index. A triangle's corners are snapped to a 1/16-pixel grid, three integer
 * edge functions decide which pixel centres lie inside, and their values become the weights that
 * blend depth, texture coordinates and light. Triangles both test and write depth, while lines at
 * most test it, so lines should follow the triangles that may hide them. Integer coverage makes
 * meeting triangles leave neither gaps nor doubly filled pixels along a shared edge.
 */
#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace render {

// Minus infinity lies below any finite key, so the first triangle to reach a pixel passes the
// depth test there.
Frame::Frame(int width, int height, Rgb background)
    : image(width, height, background),
      depth(size_t(width) * size_t(height), -std::numeric_limits<float>::infinity()) {}

// True once FillTriangle has stored a key here; DrawLine leaves depth alone, so a pixel touched by
// lines alone stays uncovered.
bool Frame::Covered(int x, int y) const { return Depth(x, y) > -std::numeric_limits<float>::infinity(); }

namespace {

constexpr int kSubBits = 4;
constexpr int64_t kSub = 1 << kSubBits;

// Rounds to the nearest 1/16 pixel: 2.53 gives 40, which is 2.5 pixels. floor, not a plain cast,
// keeps the rounding uniform across zero: -0.1 gives -2, where truncation would give -1.
int64_t Fixed(float v) { return int64_t(std::floor(v * float(kSub) + 0.5f)); }

uint8_t Channel(float v) {
  // The negated test also sends NaN to 0, which must not reach the integer conversion below.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(int(v * 255.0f + 0.5f));
}

float Fraction(float v) {
  if (!std::isfinite(v)) return 0;
  const float f = v - std::floor(v);
  // For a tiny negative v the subtraction rounds up to exactly 1, so that case wraps to 0 and the
  // result stays in [0, 1).
  return f < 1 ? f : 0;
}

// The texel at (u, v), bilinear between the four nearest, the picture repeating.
Vec3 Sample(const Image& t, float u, float v) {
  // Texel centres lie at half coordinates, hence the shift by 0.5. With a width of 4, u = 0 gives
  // tx = -0.5, so x0 wraps to 3, x1 is 0 and fx is 0.5: an equal blend across the seam.
  const float tx = Fraction(u) * float(t.width) - 0.5f;
  const float ty = (1.0f - Fraction(v)) * float(t.height) - 0.5f;
  const float fx0 = std::floor(tx), fy0 = std::floor(ty);
  const float fx = tx - fx0, fy = ty - fy0;
  const int x0 = (int(fx0) + t.width) % t.width, y0 = (int(fy0) + t.height) % t.height;
  const int x1 = (x0 + 1) % t.width, y1 = (y0 + 1) % t.height;
  const uint8_t* p00 = &t.pixels[(size_t(y0) * size_t(t.width) + size_t(x0)) * 3];
  const uint8_t* p10 = &t.pixels[(size_t(y0) * size_t(t.width) + size_t(x1)) * 3];
  const uint8_t* p01 = &t.pixels[(size_t(y1) * size_t(t.width) + size_t(x0)) * 3];
  const uint8_t* p11 = &t.pixels[(size_t(y1) * size_t(t.width) + size_t(x1)) * 3];
  float c[3];
  for (int i = 0; i < 3; ++i) {
    const float top = float(p00[i]) + (float(p10[i]) - float(p00[i])) * fx;
    const float bottom = float(p01[i]) + (float(p11[i]) - float(p01[i])) * fx;
    c[i] = (top + (bottom - top) * fy) * (1.0f / 255.0f);
  }
  return {c[0], c[1], c[2]};
}

// One edge a -> b: E(p) = A px + B py + C in 1/16 pixels, positive inside; bias 0 or -1 so that
// a pixel centre exactly on the edge belongs to one of the two triangles that share it.
struct Edge {
  int64_t A, B, C;
  int64_t bias;
  Edge(int64_t ax, int64_t ay, int64_t bx, int64_t by) : A(ay - by), B(bx - ax), C(by * ax - bx * ay) {
    // Two triangles of the same winding walk their shared edge in opposite directions, which
    // negates A and B, so this holds for exactly one of them. E is an integer, so a bias of -1
    // demands E >= 1 and drops the centres on the line itself.
    const bool owns = A > 0 || (A == 0 && B < 0);
    bias = owns ? 0 : -1;
  }
  int64_t At(int64_t px, int64_t py) const { return A * px + B * py + C; }
};

}  // namespace

void FillTriangle(Frame& frame, const Corner& a0, const Corner& b0, const Corner& c0, const Image* texture,
                  Vec3 color) {
  const Corner* v[3] = {&a0, &b0, &c0};
  int64_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = Fixed(v[i]->x);
    y[i] = Fixed(v[i]->y);
  }
  // Twice the signed area in squared 1/16 pixels. Corners within kMaxScreenCoordinate stay near
  // 2^24 units, so these products fit easily in 64 bits.
  int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  if (area == 0) return;
  // Either winding is filled. The corner pointers are swapped along with the coordinates so that
  // each weight still belongs to its own attributes.
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
    area = -area;
  }
  const int width = frame.image.width, height = frame.image.height;
  // The centre of pixel n is at 16n + 8, so subtracting 8 and shifting by 4 turns a coordinate
  // into a pixel: 40 gives 2, whose centre is 40. The lower bound may take in one pixel too many,
  // which the edge test rejects.
  const int64_t minX = std::max<int64_t>(0, (std::min({x[0], x[1], x[2]}) - kSub / 2) >> kSubBits);
  const int64_t maxX = std::min<int64_t>(width - 1, (std::max({x[0], x[1], x[2]}) - kSub / 2) >> kSubBits);
  const int64_t minY = std::max<int64_t>(0, (std::min({y[0], y[1], y[2]}) - kSub / 2) >> kSubBits);
  const int64_t maxY = std::min<int64_t>(height - 1, (std::max({y[0], y[1], y[2]}) - kSub / 2) >> kSubBits);
  if (minX > maxX || minY > maxY) return;

  // Edge i lies opposite corner i; its value over the area is corner i's weight.
  const Edge edges[3] = {Edge(x[1], y[1], x[2], y[2]), Edge(x[2], y[2], x[0], y[0]), Edge(x[0], y[0], x[1], y[1])};
  const float invArea = 1.0f / float(area);
  // Attributes divided by w are linear across the screen, so they are blended in that form and
  // divided by the blended 1/w at each pixel. The key is already linear and is blended as it is.
  float key[3], iw[3], u[3], vv[3], lr[3], lg[3], lb[3];
  for (int i = 0; i < 3; ++i) {
    key[i] = v[i]->key;
    iw[i] = v[i]->invW;
    u[i] = v[i]->u * iw[i];
    vv[i] = v[i]->v * iw[i];
    lr[i] = v[i]->light.x * iw[i];
    lg[i] = v[i]->light.y * iw[i];
    lb[i] = v[i]->light.z * iw[i];
  }

  const int64_t startX = minX * kSub + kSub / 2, startY = minY * kSub + kSub / 2;
  int64_t rowE[3];
  for (int i = 0; i < 3; ++i) rowE[i] = edges[i].At(startX, startY);
  for (int64_t py = minY; py <= maxY; ++py) {
    int64_t e[3] = {rowE[0], rowE[1], rowE[2]};
    float* depthRow = &frame.depth[size_t(py) * size_t(width)];
    uint8_t* colorRow = &frame.image.pixels[size_t(py) * size_t(width) * 3];
    for (int64_t px = minX; px <= maxX; ++px) {
      if (e[0] + edges[0].bias >= 0 && e[1] + edges[1].bias >= 0 && e[2] + edges[2].bias >= 0) {
        // The weights use the unbiased edge values, which add up to the area, so the weights add
        // up to 1 apart from rounding.
        const float w0 = float(e[0]) * invArea, w1 = float(e[1]) * invArea, w2 = float(e[2]) * invArea;
        const float z = key[0] * w0 + key[1] * w1 + key[2] * w2;
        // A strict comparison: at equal depth the surface drawn first stays.
        if (z > depthRow[px]) {
          const float q = 1.0f / (iw[0] * w0 + iw[1] * w1 + iw[2] * w2);
          Vec3 base = color;
          if (texture)
            base =
                Sample(*texture, (u[0] * w0 + u[1] * w1 + u[2] * w2) * q, (vv[0] * w0 + vv[1] * w1 + vv[2] * w2) * q);
          const float r = (lr[0] * w0 + lr[1] * w1 + lr[2] * w2) * q;
          const float g = (lg[0] * w0 + lg[1] * w1 + lg[2] * w2) * q;
          const float b = (lb[0] * w0 + lb[1] * w1 + lb[2] * w2) * q;
          depthRow[px] = z;
          uint8_t* p = colorRow + px * 3;
          p[0] = Channel(base.x * r);
          p[1] = Channel(base.y * g);
          p[2] = Channel(base.z * b);
        }
      }
      // One pixel to the right adds 16 A to each edge value, and one row down adds 16 B; in
      // integers these steps gather no rounding error.
      for (int i = 0; i < 3; ++i) e[i] += edges[i].A * kSub;
    }
    for (int i = 0; i < 3; ++i) rowE[i] += edges[i].B * kSub;
  }
}

namespace {

// Cuts the segment a + t (b - a) to the part inside [lo, hi] on one axis (Liang-Barsky).
bool ClipAxis(float from, float delta, float lo, float hi, float& t0, float& t1) {
  // A segment parallel to the limits has no crossing to divide for: it is wholly in or out on this
  // axis.
  if (delta == 0) return from >= lo && from <= hi;
  float ta = (lo - from) / delta, tb = (hi - from) / delta;
  if (ta > tb) std::swap(ta, tb);
  t0 = std::max(t0, ta);
  t1 = std::min(t1, tb);
  return t0 <= t1;
}

}  // namespace

void DrawLine(Frame& frame, Vec3 a, Vec3 b, Rgb color, LineDepth mode, float bias) {
  if (!Finite(a) || !Finite(b)) return;
  const int width = frame.image.width, height = frame.image.height;
  float t0 = 0, t1 = 1;
  // The small margin makes a point on the far limit floor to the last column rather than to width.
  if (!ClipAxis(a.x, b.x - a.x, 0, float(width) - 0.001f, t0, t1)) return;
  if (!ClipAxis(a.y, b.y - a.y, 0, float(height) - 0.001f, t0, t1)) return;
  const Vec3 p = a + (b - a) * t0, q = a + (b - a) * t1;
  const float span = std::max(std::fabs(q.x - p.x), std::fabs(q.y - p.y));
  // Samples lie at most about one pixel apart on the longer axis, so the line has no gaps: a span
  // of 3.2 takes 4 steps. The minimum of 1 keeps the division below defined for a single point.
  const int steps = std::max(1, int(std::ceil(span)));
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const Vec3 at = p + (q - p) * t;
    const int x = int(std::floor(at.x)), y = int(std::floor(at.y));
    // Rounding in the clipped end points can still land a sample just outside the picture.
    if (x < 0 || x >= width || y < 0 || y >= height) continue;
    // Larger keys are nearer, so bias lifts the line towards the viewer; uncovered pixels hold
    // -infinity and let it through.
    if (mode == LineDepth::Visible && at.z + bias < frame.Depth(x, y)) continue;
    frame.image.Set(x, y, color);
  }
}

}  // namespace render
