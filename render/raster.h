// The z-buffered triangle and line rasterizer. Triangles are filled by fixed-point edge
// functions (1/16 pixel) with a tie rule that gives each pixel centre on a shared edge to one
// triangle only; their attributes are interpolated perspective-correct. Every sum is written in
// one order, so the pixels are the same on every build.
#pragma once

#include <vector>

#include "render/image.h"
#include "render/vec.h"

namespace render {

// The colour picture and, per pixel, the depth key of the nearest surface drawn there (a key
// that grows towards the viewer and is linear across the screen; -infinity where none is).
struct Frame {
  Frame(int width, int height, Rgb background);
  bool Covered(int x, int y) const;
  float Depth(int x, int y) const { return depth[size_t(y) * size_t(image.width) + size_t(x)]; }

  Image image;
  std::vector<float> depth;
};

// A corner of a screen triangle: the position in pixels (y downwards), the depth key, 1/w
// (1 for a parallel projection), the texture coordinates and the light that reaches it.
struct Corner {
  float x = 0, y = 0, key = 0, invW = 1;
  float u = 0, v = 0;
  Vec3 light;
};

// Largest distance from the picture's centre, in pixels, of a corner the rasterizer takes;
// the caller leaves out (or clips) triangles beyond it.
constexpr float kMaxScreenCoordinate = 1 << 20;

// Fills the triangle where it is nearer than what the frame holds: the colour is the texel of
// texture (bilinear, repeating; v upwards, as the host's maps) or else color, times the light.
void FillTriangle(Frame& frame, const Corner& a, const Corner& b, const Corner& c, const Image* texture, Vec3 color);

// How a line meets the surfaces already drawn.
enum class LineDepth {
  Over,     // drawn over everything
  Visible,  // drawn where it is not behind a surface (bias: how far behind still counts as on it)
};

// A line from a to b (x, y in pixels, z the depth key), clipped to the picture.
void DrawLine(Frame& frame, Vec3 a, Vec3 b, Rgb color, LineDepth mode = LineDepth::Over, float bias = 0);

}  // namespace render
