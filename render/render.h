// A picture of a model file: its meshes shaded with their materials' colours and bitmaps, lit
// by its lights (or a key light of the view's own), over a ground grid, with its attachment
// points, data tags, lights and cameras marked and named, a scale bar and the axes. The same
// scene and options give the same pixels on every platform.
#pragma once

#include <string>

#include "render/camera.h"
#include "render/image.h"
#include "render/model_scene.h"

namespace render {

struct RenderOptions {
  View view = View::Iso;
  int width = 800, height = 600;
  bool frameAll = false;           // frame the lights, cameras and markers too, not the meshes alone
  bool wireframe = false;          // the triangles' edges over the shading
  bool normals = false;            // each corner's normal as a short line
  bool perspective = false;        // a perspective camera instead of the parallel projection
  std::string unitName = "units";  // the unit of the file's lengths, for the grid and the scale bar
  std::string title;               // the first line of the caption (the model's name)
};

// Limits of --size.
constexpr int kMinPictureSide = 16, kMaxPictureSide = 8192;

Image Render(const ModelScene& scene, const RenderOptions& options);

}  // namespace render
