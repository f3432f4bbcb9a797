// What a picture shows besides the meshes: the ground grid (or the ground line in the side
// views), the markers of attachment points, data tags, lights and cameras with their names,
// the scale bar, the axes and the caption.
#pragma once

#include <string>
#include <vector>

#include "render/camera.h"
#include "render/model_scene.h"
#include "render/raster.h"

namespace render {

// A length of 1, 2 or 5 times a power of ten, with its decimal text ("0.05", "200").
struct RoundLength {
  double value = 1;
  std::string text = "1";
};
// The smallest such length not below length (1 for none, 0 or not a number).
RoundLength RoundUp(double length);

struct Palette {
  static constexpr Rgb kBackground{46, 50, 58};
  static constexpr Rgb kGrid{72, 78, 90};
  static constexpr Rgb kAxisX{150, 72, 72}, kAxisY{72, 140, 72};
  static constexpr Rgb kText{235, 235, 235};
};

// The grid on the ground (z = 0) over the box lo..hi, its lines step apart; in a view along the
// ground, the ground's line with a tick every step. Drawn before the meshes, which cover it.
void DrawGround(Frame& frame, const Camera& camera, Vec3 lo, Vec3 hi, double step);
// Attachment points, data tags, lights and cameras, each as a small glyph with its name.
void DrawMarkers(Frame& frame, const Camera& camera, const ModelScene& scene, int textScale);
// A bar of a round length in the bottom right corner, with the length and the unit.
void DrawScaleBar(Image& image, const Camera& camera, const std::string& unit, int textScale);
// The world axes as seen, in the bottom left corner.
void DrawAxes(Image& image, const Camera& camera, int textScale);
// Lines of text in the top left corner.
void DrawCaption(Image& image, const std::vector<std::string>& lines, int textScale);

}  // namespace render
