/*
 * Walks a model's record lists once and turns them into a flat scene of meshes, surfaces, lights
 * and markers in Z-up world axes. Materials are listed first, because meshes refer to them by
 * position; then the objects are taken in file order, each leaving its transform behind for later
 * meshes that name it as parent. Surfaces and bitmaps are made when a mesh first needs them and
 * are shared afterwards. Trouble with a bitmap becomes a note in the scene, and the mesh keeps its
 * plain colour.
 */
#include "render/model_scene.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "math/trig.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/material.h"
#include "records/userdata.h"

namespace render {

namespace {

constexpr int32_t kDiffuseSlot = 1;
// An ambient value of all ones leaves hasAmbient false; any other value, black included, counts as
// an ambient colour.
constexpr uint32_t kAmbientNotExported = 0xFFFFFFFFu;
constexpr double kPi = 3.14159265358979323846;

Vec3 Unpack(uint32_t packed) {
  return {float(packed & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f, float((packed >> 16) & 0xFF) / 255.0f};
}

// Direct3D axes to the host's: y and z exchanged on the world side.
Transform FileToZUp(bool direct3D) {
  Transform t;
  if (direct3D) {
    t.m[1][1] = t.m[2][2] = 0;
    t.m[1][2] = t.m[2][1] = 1;
  }
  return t;
}

// The first map with a bitmap among map and its sub-maps, depth first.
const ZR_Texture* FirstBitmap(const ZR_Texture& map) {
  // A map's own bitmap wins over those of its sub-maps, and an empty name counts as no bitmap.
  if (map.bitmap && !map.bitmap->empty()) return &map;
  for (const ZR_Object* r = map.textures.head; r; r = r->next)
    if (const ZR_Texture* nested = FirstBitmap(static_cast<const ZR_Texture&>(*r))) return nested;
  return nullptr;
}

std::string Name(const std::optional<std::string>& name) { return name ? *name : std::string(); }

// Holds what one pass over the model must remember: the material list, the placed nodes, and the
// surfaces and bitmaps already made. It writes into the caller's scene and keeps references to its
// three arguments, so it must not outlive them.
class Gatherer {
 public:
  Gatherer(const ZR_ModelFile& model, const ModelReading& reading, ModelScene& scene)
      : model(model), reading(reading), scene(scene), toZUp(FileToZUp(reading.direct3D)) {}

  void Run() {
    const ZR_Scene& s = model.scene;
    if (s.ambient != kAmbientNotExported) {
      scene.hasAmbient = true;
      scene.ambient = Unpack(s.ambient);
    }
    for (const ZR_Object* r = model.materials.head; r; r = r->next)
      topMaterials.push_back(static_cast<const ZR_Material*>(r));
    for (const ZR_Object* r = model.objects.head; r; r = r->next) Take(*r);
  }

 private:
  // The world transform (file axes) of a node-based record, remembered under its name for the
  // geometry objects that name it as their parent (the nearest one before them in the file).
  Transform Place(const ZR_Object& record, const ZR_NodeTM& nodeTM, const std::optional<std::string>& parentName) {
    // The node's own matrix is applied first and the parent's second, so a child at x = 5 under an
    // unrotated, unscaled parent at x = 10 lands at 15. The result stays in file axes; if toZUp
    // were applied before it is stored, children would have their axes exchanged twice. A parent
    // not yet met leaves the node's matrix as it is.
    Transform world = FromRows(nodeTM.tm);
    if (parentName && !parentName->empty())
      if (const auto parent = placed.find(*parentName); parent != placed.end()) world = Then(world, parent->second);
    if (record.name) placed[*record.name] = world;
    return world;
  }

  void Take(const ZR_Object& record) {
    switch (record.type) {
      case ZRID_GEOMOBJECT: {
        const auto& geo = static_cast<const ZR_GeoObject&>(record);
        const Transform world = Then(Place(record, geo.nodeTM, geo.parentName), toZUp);
        // Place has already run, so an object without faces can still serve as the parent of later
        // ones.
        if (geo.mesh.faceCount <= 0 || geo.mesh.vertexCount <= 0) return;
        MeshInstance m;
        m.record = &geo;
        m.mesh = &geo.mesh;
        // World-space vertices need only the change of axes, but the normals go through the node's
        // transform in both cases.
        m.world = reading.worldSpace ? toZUp : world;
        m.normalWorld = NormalTransform(world);
        const int32_t ref = geo.mesh.materialRef;
        // A negative or too large reference leaves surface at -1, the default grey.
        if (ref >= 0 && size_t(ref) < topMaterials.size()) {
          const ZR_Material& material = *topMaterials[size_t(ref)];
          // The sub-surfaces keep the list's order, since SurfaceOfFace picks one by the face's ID
          // modulo their number: of three, ID 4 takes index 1 and ID -1 takes index 2.
          if (material.subMaterials.head) {
            for (const ZR_Object* sub = material.subMaterials.head; sub; sub = sub->next)
              m.subSurfaces.push_back(SurfaceOf(static_cast<const ZR_Material&>(*sub)));
          } else {
            m.surface = SurfaceOf(material);
          }
        }
        scene.meshes.push_back(std::move(m));
        return;
      }
      case ZRID_LIGHT: {
        const auto& light = static_cast<const ZR_Light&>(record);
        // No parent is looked up for a light, yet Place still remembers its name, so a mesh can
        // hang from it.
        const Transform world = Then(Place(record, light.nodeTM, std::nullopt), toZUp);
        SceneLight l;
        l.name = Name(record.name);
        l.kind = light.lightType == 1   ? LightKind::Spot
                 : light.lightType == 2 ? LightKind::Directional
                 : light.lightType == 3 ? LightKind::Ambient
                                        : LightKind::Omni;
        // An intensity that is infinite or not a number makes the light black, which keeps such
        // values out of the shading.
        l.color = Unpack(light.color) * (std::isfinite(light.intensity) ? light.intensity : 0.0f);
        l.position = world.Row(3);
        l.direction = Aim(light, world);
        l.cosHotspot = HalfAngleCosine(light.hotspot);
        l.cosFalloff = HalfAngleCosine(light.falloff);
        l.on = light.useLight != 0;
        scene.lights.push_back(l);
        return;
      }
      case ZRID_CAMERA: {
        const auto& camera = static_cast<const ZR_Camera&>(record);
        const Transform world = Then(Place(record, camera.nodeTM, std::nullopt), toZUp);
        scene.markers.push_back({Name(record.name), MarkerKind::Camera, world.Row(3), Aim(camera, world)});
        return;
      }
      case ZRID_ATTACHMENTPT:
      case ZRID_DATA_TAG: {
        const auto& node = static_cast<const ZR_UserDataNode&>(record);
        const Transform world = Then(Place(record, node.nodeTM, std::nullopt), toZUp);
        const MarkerKind kind = record.type == ZRID_DATA_TAG ? MarkerKind::DataTag : MarkerKind::AttachmentPoint;
        // The direction is only a filler here: DrawMarkers draws one for cameras alone.
        scene.markers.push_back({Name(record.name), kind, world.Row(3), {0, 0, -1}});
        return;
      }
      default:
        return;
    }
  }

  // Where a light or camera points: at its target when it has one, else along its own -Z (in
  // the Direct3D axes, -Y).
  Vec3 Aim(const ZR_TargetedNode& node, const Transform& world) const {
    if (node.hasTarget) {
      const Vec3 target = toZUp.Point(FromRows(node.targetTM.tm).Row(3));
      // A target in the same place as the node gives no direction, so the zero vector falls
      // through to the node's own axis.
      const Vec3 towards = Normalized(target - world.Row(3));
      if (towards.x != 0 || towards.y != 0 || towards.z != 0) return towards;
    }
    return Normalized(world.Vector(reading.direct3D ? Vec3{0, -1, 0} : Vec3{0, 0, -1}));
  }

  // Takes the full angle of the cone: 90 degrees is halved to 45 and gives about 0.707. Clamping
  // to 0..360 keeps the half within 0..180, where the cosine falls steadily, so a larger cosine
  // means a narrower cone. An angle that is not finite counts as zero.
  static float HalfAngleCosine(float degrees) {
    if (!std::isfinite(degrees)) return 1;
    const double half = std::min(std::max(double(degrees), 0.0), 360.0) * 0.5 * kPi / 180.0;
    return float(tmath::Cos(half));
  }

  int SurfaceOf(const ZR_Material& material) {
    // Known surfaces are found by the address of the material asked for, not of the sub-material
    // shown for it, so meshes sharing a material share one index.
    if (const auto known = surfaceOf.find(&material); known != surfaceOf.end()) return known->second;
    // A multi-material inside another shows as its first sub-material.
    const ZR_Material* shown = &material;
    // The limit of 64 steps bounds the descent however deeply the materials are nested.
    for (int depth = 0; shown->subMaterials.head && depth < 64; ++depth)
      shown = static_cast<const ZR_Material*>(shown->subMaterials.head);
    Surface s;
    s.color = Unpack(shown->diffuse);
    s.twoSided = (shown->flags & kMtlTwoSided) != 0;
    for (const ZR_Object* r = shown->textures.head; r; r = r->next) {
      const auto* slot = static_cast<const ZR_Texture*>(r);
      // Only the first diffuse slot counts: the break below ends the search even when that slot
      // has no bitmap.
      if (slot->slot != kDiffuseSlot) continue;
      if (const ZR_Texture* map = FirstBitmap(*slot)) {
        s.bitmap = Bitmap(*map->bitmap, Name(shown->name));
        // Tiling, offset and channel come from the map that holds the bitmap, which may lie below
        // the slot. Values that are not finite become 1 for tiling and 0 for offset, which leave
        // the coordinates unchanged.
        s.uTiling = std::isfinite(map->uTiling) ? map->uTiling : 1;
        s.vTiling = std::isfinite(map->vTiling) ? map->vTiling : 1;
        s.uOffset = std::isfinite(map->uOffset) ? map->uOffset : 0;
        s.vOffset = std::isfinite(map->vOffset) ? map->vOffset : 0;
        s.mapChannel = map->mapChannel;
      }
      break;
    }
    scene.surfaces.push_back(s);
    const int index = int(scene.surfaces.size() - 1);
    surfaceOf[&material] = index;
    return index;
  }

  // The picture of a bitmap named by the file, read once; none (with a note) when it is not
  // found or cannot be read.
  const Image* Bitmap(const std::string& fileName, const std::string& material) {
    if (const auto known = bitmaps.find(fileName); known != bitmaps.end()) return known->second;
    const Image* image = Load(fileName, material);
    // Failures are kept too, as null, so a missing bitmap is searched for and noted once, under
    // the first material that asked for it.
    bitmaps[fileName] = image;
    return image;
  }

  const Image* Load(const std::string& fileName, const std::string& material) {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    const fs::path modelFolder = fs::path(reading.modelPath).parent_path();
    folders.push_back(modelFolder);
    if (!reading.textureSubfolder.empty()) folders.push_back(modelFolder / reading.textureSubfolder);
    if (!reading.textureRoot.empty()) folders.push_back(reading.textureRoot);
    const std::string what = "the bitmap \"" + fileName + "\" of the material \"" + material + "\"";
    const std::string fallback = ": drawn in the material's colour";
    // The file keeps the bitmap's file name alone; anything else is not looked for.
    if (fileName.find_first_of("/\\") != std::string::npos || fileName == "." || fileName == "..") {
      scene.notes.push_back(what + " is not a plain file name" + fallback);
      return nullptr;
    }
    std::string looked;
    for (const fs::path& folder : folders) {
      const fs::path path = folder / fileName;
      std::error_code ec;
      looked += (looked.empty() ? "" : ", ") + (folder.empty() ? std::string(".") : folder.generic_string());
      // The error_code form does not throw, so a folder that is missing or cannot be read just
      // passes the search on to the next one.
      if (!fs::is_regular_file(path, ec)) continue;
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto image = std::make_unique<Image>();
      std::string why;
      // The iterators read the stream's buffer directly and leave its state alone, so this catches
      // a file that did not open. An empty file goes on to DecodeImage, which gives its own
      // reason.
      if (!in.good() && !in.eof())
        why = "it could not be read";
      else if (DecodeImage(bytes, *image, why)) {
        // Each picture has its own allocation, so the pointers held by surfaces stay valid while
        // this vector grows and when the scene is moved.
        scene.bitmaps.push_back(std::move(image));
        return scene.bitmaps.back().get();
      }
      scene.notes.push_back(what + " (" + path.generic_string() + ") cannot be read: " + why + fallback);
      // The first file found decides: one that cannot be decoded is not replaced by a namesake in
      // a later folder.
      return nullptr;
    }
    scene.notes.push_back(what + " was not found (looked in " + looked + ")" + fallback);
    return nullptr;
  }

  const ZR_ModelFile& model;
  const ModelReading& reading;
  ModelScene& scene;
  const Transform toZUp;
  std::vector<const ZR_Material*> topMaterials;
  std::unordered_map<std::string, Transform> placed;
  std::map<const ZR_Material*, int> surfaceOf;
  std::map<std::string, const Image*> bitmaps;
};

}  // namespace

ModelScene GatherScene(const ZR_ModelFile& model, const ModelReading& reading) {
  ModelScene scene;
  Gatherer(model, reading, scene).Run();
  return scene;
}

}  // namespace render
