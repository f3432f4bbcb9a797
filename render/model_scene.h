// What a picture of a model file shows, gathered from its records: each mesh with its world
// transform and the surfaces of its faces (colour and bitmap of the material the face uses),
// the lights, and the markers (attachment points, data tags, cameras). Nothing is copied from
// the meshes' arrays: the scene points into the model, which must outlive it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "records/geoobject.h"
#include "render/image.h"
#include "render/vec.h"

namespace render {

// Where a model's bitmaps are looked for and how its numbers are to be read.
struct ModelReading {
  std::string modelPath;         // the model file; its folder is looked in first
  std::string textureSubfolder;  // looked in below the model's folder (empty: none)
  std::string textureRoot;       // looked in last (empty: none)
  bool direct3D = false;         // the file holds Direct3D axes (Y up): turned back to Z up
  bool worldSpace = false;       // the vertices are world positions already
};

struct Surface {
  Vec3 color{0.7f, 0.7f, 0.7f};   // the diffuse colour, 0 to 1
  const Image* bitmap = nullptr;  // the diffuse bitmap, when it could be read
  float uTiling = 1, vTiling = 1, uOffset = 0, vOffset = 0;
  int mapChannel = 1;
  bool twoSided = false;
};

struct MeshInstance {
  const ZR_GeoObject* record = nullptr;
  const ZR_Mesh* mesh = nullptr;
  Transform world;               // vertices to world (Z up)
  Transform normalWorld;         // the file's normals to world
  int surface = -1;              // the material's surface, -1: none (the default grey)
  std::vector<int> subSurfaces;  // a multi-material's surfaces, chosen by face material ID
  int SurfaceOfFace(int32_t materialId) const {
    if (subSurfaces.empty()) return surface;
    const int64_t n = int64_t(subSurfaces.size());
    return subSurfaces[size_t(((int64_t(materialId) % n) + n) % n)];
  }
};

enum class LightKind { Omni, Spot, Directional, Ambient };

struct SceneLight {
  std::string name;
  LightKind kind = LightKind::Omni;
  Vec3 color{1, 1, 1};  // times the multiplier
  Vec3 position;
  Vec3 direction{0, 0, -1};  // where it shines (spot, directional)
  float cosHotspot = 1, cosFalloff = 0;
  bool on = true;
};

enum class MarkerKind { AttachmentPoint, DataTag, Camera };

struct Marker {
  std::string name;
  MarkerKind kind = MarkerKind::AttachmentPoint;
  Vec3 position;
  Vec3 direction{0, 0, -1};  // a camera's view
};

struct ModelScene {
  std::vector<MeshInstance> meshes;
  std::vector<Surface> surfaces;
  std::vector<std::unique_ptr<Image>> bitmaps;
  std::vector<SceneLight> lights;
  std::vector<Marker> markers;
  bool hasAmbient = false;  // the scene record holds its ambient colour
  Vec3 ambient;
  // What the picture cannot show as the file asks: bitmaps not found or not readable.
  std::vector<std::string> notes;
};

ModelScene GatherScene(const ZR_ModelFile& model, const ModelReading& reading);

}  // namespace render
