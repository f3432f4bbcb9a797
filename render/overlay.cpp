/*
 * Draws everything around the meshes, straight into the picture's pixels. The ground grid goes
 * through DrawLine with depth keys, while markers, scale bar, axes and caption are flat 2D lines
 * and labels that cover whatever is already there. World positions pass through Camera::Project,
 * and a point that is not ok is left out. The drawing helpers share Line2D, which clips pixel by
 * pixel, so callers may place glyphs partly outside the picture.
 */
#include "render/overlay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "math/trig.h"
#include "render/font.h"

namespace render {

namespace {

constexpr int kMargin = 10;
// A step that is tiny against the box would ask for a vast number of lines; at this many or more,
// the grid or the ticks are left out.
constexpr int kMaxGridLines = 400;

Vec3 Screen(const Projected& p) { return {p.x, p.y, p.key}; }

void Line2D(Image& image, float x0, float y0, float x1, float y1, Rgb color) {
  // One step per pixel along the longer axis leaves no gaps: (0, 0) to (10, 4) takes 10 steps and
  // sets 11 pixels, both ends included. At least one step is taken, so a line of no length does
  // not divide by zero.
  const float span = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
  const int steps = std::max(1, int(std::ceil(span)));
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const int x = int(std::floor(x0 + (x1 - x0) * t)), y = int(std::floor(y0 + (y1 - y0) * t));
    // Image::Set checks no bounds, so every pixel must be tested here.
    if (x >= 0 && x < image.width && y >= 0 && y < image.height) image.Set(x, y, color);
  }
}

// The unit circle in 24 steps, from the project's own trigonometry.
const std::vector<Vec3>& CirclePoints() {
  // Built on first use and then shared. It holds 25 points, the last back at the first one's
  // angle, so that joining neighbours closes the circle.
  static const std::vector<Vec3> points = [] {
    std::vector<Vec3> p;
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i <= 24; ++i) {
      const double a = 2 * kPi * i / 24;
      p.push_back({float(tmath::Cos(a)), float(tmath::Sin(a)), 0});
    }
    return p;
  }();
  return points;
}

// A glyph: segments {x0, y0, x1, y1} in pixels around (x, y).
struct Segment {
  float x0, y0, x1, y1;
};
void Glyph(Image& image, float x, float y, std::initializer_list<Segment> segments, Rgb color) {
  for (const Segment& s : segments) Line2D(image, x + s.x0, y + s.y0, x + s.x1, y + s.y1, color);
}

void Circle(Image& image, float x, float y, float radius, Rgb color) {
  const std::vector<Vec3>& p = CirclePoints();
  for (size_t i = 0; i + 1 < p.size(); ++i)
    Line2D(image, x + p[i].x * radius, y + p[i].y * radius, x + p[i + 1].x * radius, y + p[i + 1].y * radius, color);
}

// Scales the strongest channel to full, so that a dim light still shows its hue, and lifts every
// channel to at least 40 for non-negative colours: {0.5, 0.25, 0} becomes {255, 148, 40}. A black
// light has no hue and gets a fixed pale yellow.
Rgb Brightened(Vec3 c) {
  const float top = std::max({c.x, c.y, c.z});
  if (!(top > 0)) return {255, 230, 120};
  const float k = 1.0f / top;
  auto ch = [&](float v) { return uint8_t(int(std::min(1.0f, v * k) * 215.0f + 40.5f)); };
  return {ch(c.x), ch(c.y), ch(c.z)};
}

// The screen direction of a world direction at p, scaled to length pixels (none when it
// points at the viewer).
bool ScreenDirection(const Camera& camera, Vec3 p, Vec3 d, float length, float& dx, float& dy) {
  // In a parallel projection the direction looks the same everywhere, so p is not needed; up is
  // negated because pixel rows run downwards.
  if (!camera.perspective) {
    dx = Dot(d, camera.right);
    dy = -Dot(d, camera.up);
  } else {
    // In perspective the direction is measured between p and a second point, 5% of the eye's
    // distance further along d, so the probe keeps its proportion at any model size.
    const Projected a = camera.Project(p), b = camera.Project(p + d * (Length(p - camera.eye) * 0.05f));
    if (!a.ok || !b.ok) return false;
    dx = b.x - a.x;
    dy = b.y - a.y;
  }
  const float n = std::sqrt(dx * dx + dy * dy);
  // Too short to have a direction on the screen. Callers must use dx and dy only after a true
  // result.
  if (!(n > 1e-3f)) return false;
  dx = dx / n * length;
  dy = dy / n * length;
  return true;
}

}  // namespace

RoundLength RoundUp(double length) {
  static constexpr int kMantissas[3] = {1, 2, 5};
  RoundLength best;
  if (!(length > 0) || !std::isfinite(length)) return best;
  // Candidates are tried in rising order, 1, 2 and 5 at each power, so the first one not below
  // length is the smallest: 34 passes 10 and 20 and returns 50.
  for (int exponent = -30; exponent <= 30; ++exponent) {
    double power = 1;
    for (int i = 0; i < std::abs(exponent); ++i) power *= 10;
    if (exponent < 0) power = 1 / power;
    for (int m : kMantissas) {
      const double value = m * power;
      // The candidates end at 1e30, which is returned for everything above 5e29.
      if (value < length && exponent < 30) continue;
      std::string text;
      if (exponent >= 0) {
        text = std::to_string(m) + std::string(size_t(exponent), '0');
      } else {
        // For exponent -2 and digit 5 this writes one zero after the point: "0.05".
        text = "0." + std::string(size_t(-exponent - 1), '0') + std::to_string(m);
      }
      return {value, text};
    }
  }
  return best;
}

void DrawGround(Frame& frame, const Camera& camera, Vec3 lo, Vec3 hi, double step) {
  if (!(step > 0)) return;
  Image& image = frame.image;
  // Seen nearly edge-on, the grid would collapse into a single line, so that line is drawn
  // instead.
  const bool alongGround = std::fabs(camera.forward.z) < 0.05f;
  if (alongGround) {
    const Projected origin = camera.Project({camera.center.x, camera.center.y, 0});
    if (!origin.ok) return;
    const float y = std::floor(origin.y);
    Line2D(image, 0, y, float(image.width), y, Palette::kGrid);
    // A tick at every step along the ground's axis across the view.
    const Vec3 across = std::fabs(camera.right.x) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const double from = Dot(lo, across), to = Dot(hi, across);
    const double span = to - from;
    // The ticks reach one box width beyond each side: a box from 0 to 10 with step 2 runs k from
    // -5 to 10, which is -10 to 20.
    const double first = std::floor((from - span) / step), last = std::ceil((to + span) / step);
    // Written as a negated comparison so that a count that is not a number also stops here.
    if (!(last - first < kMaxGridLines)) return;
    for (double k = first; k <= last; ++k) {
      // Replaces the centre's coordinate along the axis with k * step and keeps the other, so the
      // ticks stand at multiples of the step wherever the box lies.
      const Vec3 at =
          Vec3{camera.center.x, camera.center.y, 0} + across * float(k * step - double(Dot(camera.center, across)));
      const Projected p = camera.Project(at);
      if (!p.ok) continue;
      const float x = std::floor(p.x);
      Line2D(image, x, y - 4, x, y + 4, Palette::kGrid);
    }
    return;
  }
  const double spanX = double(hi.x) - double(lo.x), spanY = double(hi.y) - double(lo.y);
  const double margin = std::max({spanX, spanY, step}) * 0.25;
  // The bounds are whole numbers of steps, so lines fall on multiples of step and index 0 is
  // exactly the axis. A box from 0 to 10 on both sides with step 2 has margin 2.5, giving indices
  // -2 to 7, or -4 to 14.
  const double x0 = std::floor((double(lo.x) - margin) / step), x1 = std::ceil((double(hi.x) + margin) / step);
  const double y0 = std::floor((double(lo.y) - margin) / step), y1 = std::ceil((double(hi.y) + margin) / step);
  if (!(x1 - x0 < kMaxGridLines && y1 - y0 < kMaxGridLines)) return;
  const float fx0 = float(x0 * step), fx1 = float(x1 * step), fy0 = float(y0 * step), fy1 = float(y1 * step);
  auto segment = [&](Vec3 a, Vec3 b, Rgb color) {
    const Projected pa = camera.Project(a), pb = camera.Project(b);
    // A line with either end not ok is dropped whole, not cut.
    if (pa.ok && pb.ok) DrawLine(frame, Screen(pa), Screen(pb), color);
  };
  for (double i = x0; i <= x1; ++i) {
    const float x = float(i * step);
    segment({x, fy0, 0}, {x, fy1, 0}, i == 0 ? Palette::kAxisY : Palette::kGrid);
  }
  for (double j = y0; j <= y1; ++j) {
    const float y = float(j * step);
    segment({fx0, y, 0}, {fx1, y, 0}, j == 0 ? Palette::kAxisX : Palette::kGrid);
  }
  // The axes over the other lines where they cross them.
  if (x0 <= 0 && x1 >= 0) segment({0, fy0, 0}, {0, fy1, 0}, Palette::kAxisY);
  if (y0 <= 0 && y1 >= 0) segment({fx0, 0, 0}, {fx1, 0, 0}, Palette::kAxisX);
}

void DrawMarkers(Frame& frame, const Camera& camera, const ModelScene& scene, int textScale) {
  Image& image = frame.image;
  // Each name to the right of its glyph, moved down below the names already placed that it
  // would cover.
  struct Box {
    int x0, y0, x1, y1;
  };
  // Lights are labelled before the other markers, so earlier names keep their places and later
  // ones give way.
  std::vector<Box> placed;
  auto label = [&](float x, float y, const std::string& name, Rgb color) {
    const int width = TextWidth(name, textScale), height = TextHeight(textScale);
    Box box{int(std::floor(x)) + 8, int(std::floor(y)) - height / 2, 0, 0};
    for (int tries = 0; tries < 16; ++tries) {
      // The two extra pixels leave room for the outline DrawLabel adds on both sides.
      box.x1 = box.x0 + width + 2;
      box.y1 = box.y0 + height + 2;
      bool clear = true;
      for (const Box& b : placed)
        if (box.x0 < b.x1 && b.x0 < box.x1 && box.y0 < b.y1 && b.y0 < box.y1) {
          // Moves only downwards, to just below the name in the way, and then checks all boxes
          // again, since the new place may hit another. After 16 tries the name is drawn where it
          // stands.
          box.y0 = b.y1;
          clear = false;
          break;
        }
      if (clear) break;
    }
    placed.push_back(box);
    DrawLabel(image, box.x0, box.y0, name, color, textScale);
  };
  for (const SceneLight& light : scene.lights) {
    if (light.kind == LightKind::Ambient) continue;
    const Projected p = camera.Project(light.position);
    if (!p.ok) continue;
    const Rgb color = Brightened(light.color);
    Circle(image, p.x, p.y, 4, color);
    for (int i = 0; i < 8; ++i) {
      // Every third of the 24 circle steps gives eight rays, 45 degrees apart.
      const Vec3 d = CirclePoints()[size_t(i * 3)];
      Line2D(image, p.x + d.x * 6, p.y + d.y * 6, p.x + d.x * 9, p.y + d.y * 9, color);
    }
    float dx, dy;
    // An omni light has no direction to show, and the order of the test ensures dx and dy are read
    // only once set.
    if (light.kind != LightKind::Omni && ScreenDirection(camera, light.position, light.direction, 24, dx, dy))
      Line2D(image, p.x, p.y, p.x + dx, p.y + dy, color);
    label(p.x + 4, p.y, light.name, color);
  }
  for (const Marker& marker : scene.markers) {
    const Projected p = camera.Project(marker.position);
    if (!p.ok) continue;
    switch (marker.kind) {
      case MarkerKind::AttachmentPoint: {
        const Rgb color{250, 206, 60};
        Glyph(image, p.x, p.y,
              {{-5, 0, 0, -5}, {0, -5, 5, 0}, {5, 0, 0, 5}, {0, 5, -5, 0}, {-2, 0, 2, 0}, {0, -2, 0, 2}}, color);
        label(p.x, p.y, marker.name, color);
        break;
      }
      case MarkerKind::DataTag: {
        const Rgb color{90, 214, 232};
        Glyph(image, p.x, p.y,
              {{-4, -4, 4, -4}, {4, -4, 4, 4}, {4, 4, -4, 4}, {-4, 4, -4, -4}, {-2, -1, 2, -1}, {-2, 1, 2, 1}}, color);
        label(p.x, p.y, marker.name, color);
        break;
      }
      case MarkerKind::Camera: {
        const Rgb color{222, 222, 222};
        Glyph(image, p.x, p.y,
              {{-6, -4, 4, -4},
               {4, -4, 4, 4},
               {4, 4, -6, 4},
               {-6, 4, -6, -4},
               {4, 0, 8, -3},
               {8, -3, 8, 3},
               {8, 3, 4, 0}},
              color);
        float dx, dy;
        if (ScreenDirection(camera, marker.position, marker.direction, 20, dx, dy))
          Line2D(image, p.x, p.y, p.x + dx, p.y + dy, {150, 150, 150});
        label(p.x + 2, p.y, marker.name, color);
        break;
      }
    }
  }
}

void DrawScaleBar(Image& image, const Camera& camera, const std::string& unit, int textScale) {
  // In perspective the pixels per unit change with distance, so no one bar would be true.
  if (camera.perspective || !(camera.scale > 0)) return;
  // Aims at a sixth of the width and rounds up: at 1200 pixels and 4 pixels a unit, 200 pixels are
  // 50 units, already round. Rounding lengthens a bar by less than 2.5 times, so it normally stays
  // below half the width.
  const RoundLength length = RoundUp(double(image.width) / 6.0 / double(camera.scale));
  const float pixels = float(length.value) * camera.scale;
  // Catches a bar that vanishes or overruns the picture, as can happen at the ends of RoundUp's
  // range.
  if (!(pixels >= 1) || pixels > float(image.width)) return;
  const float right = float(image.width - kMargin), left = right - pixels;
  const float y = float(image.height - kMargin - 2);
  const Rgb color = Palette::kText;
  for (int t = 0; t < 2; ++t) Line2D(image, left, y - float(t), right, y - float(t), color);
  Line2D(image, left, y - 6, left, y + 1, color);
  Line2D(image, right - 1, y - 6, right - 1, y + 1, color);
  const std::string text = length.text + " " + unit;
  const int width = TextWidth(text, textScale);
  DrawLabel(image, int(std::floor((left + right) * 0.5f)) - width / 2, int(y) - 8 - TextHeight(textScale), text, color,
            textScale);
}

void DrawAxes(Image& image, const Camera& camera, int textScale) {
  const float length = float(16 + 6 * textScale);
  // The origin stands a full axis length and 4 pixels inside the margin, so an axis pointing left
  // or down still fits. At textScale 2 the length is 28 and the origin lies 42 pixels from both
  // edges.
  const float ox = float(kMargin) + length + 4, oy = float(image.height - kMargin) - length - 4;
  const struct {
    Vec3 axis;
    const char* name;
    Rgb color;
  } axes[3] = {{{1, 0, 0}, "X", {232, 86, 86}}, {{0, 1, 0}, "Y", {96, 206, 96}}, {{0, 0, 1}, "Z", {100, 150, 245}}};
  for (const auto& a : axes) {
    const float dx = Dot(a.axis, camera.right) * length, dy = -Dot(a.axis, camera.up) * length;
    Line2D(image, ox, oy, ox + dx, oy + dy, a.color);
    if (std::sqrt(dx * dx + dy * dy) < 4) continue;  // pointing at the viewer
    // The letter is centred 30% beyond the tip, clear of the line.
    const float tx = ox + dx * 1.3f, ty = oy + dy * 1.3f;
    DrawLabel(image, int(std::floor(tx)) - TextWidth(a.name, textScale) / 2,
              int(std::floor(ty)) - TextHeight(textScale) / 2, a.name, a.color, textScale);
  }
}

void DrawCaption(Image& image, const std::vector<std::string>& lines, int textScale) {
  int y = kMargin;
  for (const std::string& line : lines) {
    DrawLabel(image, kMargin, y, line, Palette::kText, textScale);
    // At textScale 2 a line takes 18 pixels of text and 8 of gap, so the next starts 26 lower.
    y += TextHeight(textScale) + 4 * textScale;
  }
}

}  // namespace render
