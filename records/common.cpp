#include "records/common.h"

#include <cmath>

namespace {
uint32_t Channel(float c) {
  // trunc(c * 255 + 0.5) as the format defines it, clamped so that an over-bright or negative
  // component gives full or no intensity instead of wrapping around.
  double v = std::trunc(double(c) * 255.0 + 0.5);
  if (!(v > 0.0)) return 0;  // also NaN
  if (v > 255.0) return 255;
  return uint32_t(v);
}
}  // namespace

uint32_t PackColor(const Color& c) { return Channel(c.r) | (Channel(c.g) << 8) | (Channel(c.b) << 16); }
uint32_t PackColor(const Point3& c) { return PackColor(Color(c)); }
