// The view of a picture: one of the standard views of the model in its own axes (Z up),
// framed on a box, with a parallel projection or a perspective one.
#pragma once

#include <string>

#include "render/vec.h"

namespace render {

enum class View { Front, Back, Left, Right, Top, Iso };

// "front", "back", ... as the command line names them.
const char* ViewName(View view);

struct Projected {
  float x = 0, y = 0;  // pixels, y downwards
  float key = 0;       // depth key: larger is nearer, linear across the screen
  float invW = 1;      // 1 / w for perspective-correct interpolation
  bool ok = false;     // in front of the eye and within the rasterizer's range
};

struct Camera {
  // Frames the box lo..hi: its parallel projection fills 80% of the picture's tighter side;
  // in perspective its bounding sphere fills 90% of a 40-degree field of view.
  Camera(View view, bool perspective, Vec3 lo, Vec3 hi, int width, int height);

  Projected Project(Vec3 p) const;
  // The unit vector from p towards the eye.
  Vec3 TowardsEye(Vec3 p) const;

  View view;
  bool perspective;
  Vec3 right, up, forward;  // screen axes and the viewing direction, in world axes
  Vec3 center;              // the framed box's centre
  Vec3 eye;                 // perspective only
  float scale = 1;          // pixels per unit (parallel projection)
  float focal = 1;          // pixels at distance 1 (perspective)
  float cx = 0, cy = 0;     // the picture's centre
};

}  // namespace render
