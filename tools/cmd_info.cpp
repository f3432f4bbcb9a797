// tarvold info: a readable summary of a binary model file.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "tools/commands.h"
#include "tools/read_model.h"

namespace {

constexpr const char* kInfoHelp =
    "Reads a binary model file (.zrf, beginning with ZRI) and prints a summary: the model type,\n"
    "the frame range, the materials with their texture maps, and the node tree with the kind of\n"
    "every record and the vertex and face counts of the meshes. Numbers in brackets are\n"
    "positions in the file, counted from 0 (a mesh's material is the material of that number).\n"
    "\n"
    "A damaged file is refused with one message naming the byte offset and what was being read.\n"
    "\n"
    "Exit status: 0 printed, 1 the summary could not be written, 2 bad arguments or a model\n"
    "file that cannot be read.";

std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "(no name)"; }

const char* ModelTypeName(int32_t type) {
  static constexpr const char* kNames[] = {"Basic Model", "Attachment", "Arena", "Hazard"};
  return type >= 1 && type <= 4 ? kNames[type - 1] : "unknown";
}

const char* ShadingName(int32_t shading) {
  switch (shading) {
    case ZRID_CONSTANT: return "Constant";
    case ZRID_PHONG: return "Phong";
    case ZRID_METAL: return "Metal";
    case ZRID_BLINN: return "Blinn";
    case ZRID_OTHER: return "Other";
    default: return nullptr;
  }
}

const char* SlotName(int32_t slot) {
  static constexpr const char* kSlots[] = {"ambient",  "diffuse", "specular",      "shininess",  "shininess strength",
                                           "self-illumination", "opacity", "filter colour", "bump", "reflection",
                                           "refraction", "displacement", "map", "sub-map"};
  return slot >= 0 && slot <= 13 ? kSlots[slot] : "unknown slot";
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A fraction as a whole percentage, rounded half away from zero; whatever a damaged file holds
// (1e30, NaN) prints as a number or "nan", never through an int it does not fit in.
std::string Percent(float fraction) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f%%", std::round(double(fraction) * 100.0) + 0.0);  // + 0.0: no "-0%"
  return text;
}

std::string Indent(int depth) { return std::string(size_t(depth) * 2, ' '); }

void PrintTextures(const ZR_TextureList& list, int depth) {
  for (const ZR_Object* r = list.head; r; r = r->next) {
    const auto* t = static_cast<const ZR_Texture*>(r);
    std::string line = Indent(depth) + SlotName(t->slot) + ": ";
    if ((!t->name || t->name->empty()) && (!t->className || t->className->empty())) {
      std::printf("%s(empty map slot)\n", line.c_str());
      continue;
    }
    line += Quoted(t->name);
    if (t->className && !t->className->empty()) line += " (" + *t->className + ")";
    if (t->bitmap && !t->bitmap->empty()) line += ", bitmap " + *t->bitmap;
    line += ", amount " + Percent(t->amount);
    std::printf("%s\n", line.c_str());
    PrintTextures(t->textures, depth + 1);
  }
}

void PrintMaterials(const ZR_MaterialList& list, int depth) {
  int index = 0;
  for (const ZR_Object* r = list.head; r; r = r->next, ++index) {
    const auto* m = static_cast<const ZR_Material*>(r);
    std::string line = Indent(depth) + "[" + std::to_string(index) + "] " + Quoted(m->name);
    std::string kind = m->className ? *m->className : std::string();
    if (const char* shading = ShadingName(m->shading)) kind += (kind.empty() ? "" : ", ") + std::string(shading);
    if (!kind.empty()) line += " (" + kind + ")";
    if (m->subMaterials.count > 0) line += ", " + Plural(m->subMaterials.count, "sub-material", "sub-materials");
    std::printf("%s\n", line.c_str());
    PrintTextures(m->textures, depth + 2);
    PrintMaterials(m->subMaterials, depth + 2);
  }
}

// The top-level materials by position, which is what a mesh's material number means.
using MaterialTable = std::vector<const ZR_Material*>;

MaterialTable TopMaterials(const ZR_MaterialList& list) {
  MaterialTable table;
  for (const ZR_Object* r = list.head; r; r = r->next) table.push_back(static_cast<const ZR_Material*>(r));
  return table;
}

std::string MeshSummary(const ZR_Mesh& mesh, const MaterialTable& materials) {
  std::string text = Plural(mesh.vertexCount, "vertex", "vertices") + ", " + Plural(mesh.faceCount, "face", "faces");
  if (mesh.texVertexCount > 0) text += ", " + Plural(mesh.texVertexCount, "texture vertex", "texture vertices");
  if (!mesh.channels.empty()) {
    text += ", map channels";
    for (size_t i = 0; i < mesh.channels.size(); ++i) text += (i ? ", " : " ") + std::to_string(mesh.channels[i].channel);
  }
  if (mesh.colorVertexCount > 0) text += ", " + Plural(mesh.colorVertexCount, "vertex colour", "vertex colours");
  if (mesh.materialRef < 0) {
    text += ", no material";
  } else {
    text += ", material [" + std::to_string(mesh.materialRef) + "]";
    if (size_t(mesh.materialRef) < materials.size()) text += " " + Quoted(materials[size_t(mesh.materialRef)]->name);
  }
  return text;
}

std::string UserDataSummary(const ZR_UserDataNode& node) {
  if (!node.userData || node.userData->empty()) return "no user data";
  int64_t lines = 1;
  for (size_t i = 0; i + 1 < node.userData->size(); ++i)
    if ((*node.userData)[i] == '\n') ++lines;
  return Plural(lines, "line", "lines") + " of user data";
}

std::string RecordSummary(const ZR_Object& r, const MaterialTable& materials) {
  switch (r.type) {
    case ZRID_GEOMOBJECT: return MeshSummary(static_cast<const ZR_GeoObject&>(r).mesh, materials);
    case ZRID_LIGHT: {
      const auto& light = static_cast<const ZR_Light&>(r);
      static constexpr const char* kKinds[] = {"omni light", "spot light", "directional light", "ambient light"};
      std::string text = light.lightType >= 0 && light.lightType <= 3 ? kKinds[light.lightType] : "light";
      if (light.hasTarget) text += " with target " + Quoted(light.targetTM.name);
      if (!light.useLight) text += ", off";
      return text;
    }
    case ZRID_CAMERA: {
      const auto& camera = static_cast<const ZR_Camera&>(r);
      char fov[64];
      std::snprintf(fov, sizeof fov, "%.1f", double(camera.fov) * 180.0 / 3.14159265358979323846);
      std::string text = camera.hasTarget ? "target camera (target " + Quoted(camera.targetTM.name) + ")" : "free camera";
      return text + ", field of view " + fov + " degrees";
    }
    case ZRID_ATTACHMENTPT:
    case ZRID_DATA_TAG: return UserDataSummary(static_cast<const ZR_UserDataNode&>(r));
    default: return std::string();
  }
}

// The node tree: a geometry object stands under the record named as its parent when that
// record comes before it in the file (the nearest such one); every other record stands at the
// top.
struct TreeNode {
  const ZR_Object* record;
  int index;
  std::vector<size_t> children;
  bool missingParent = false;
};

std::vector<TreeNode> BuildTree(const ZR_ObjectList& objects, std::vector<size_t>& roots) {
  std::vector<TreeNode> nodes;
  std::unordered_map<std::string, size_t> latest;  // name -> the last record so far that has it
  int index = 0;
  for (const ZR_Object* r = objects.head; r; r = r->next, ++index) {
    nodes.push_back({r, index, {}});
    const size_t self = nodes.size() - 1;
    const std::optional<std::string>* parent = nullptr;
    if (r->type == ZRID_GEOMOBJECT) parent = &static_cast<const ZR_GeoObject*>(r)->parentName;
    bool placed = false;
    if (parent && *parent) {
      if (const auto found = latest.find(**parent); found != latest.end()) {
        nodes[found->second].children.push_back(self);
        placed = true;
      }
      nodes[self].missingParent = !placed;
    }
    if (!placed) roots.push_back(self);
    if (r->name) latest[*r->name] = self;
  }
  return nodes;
}

// Levels deeper than this are not indented further; their lines say their level instead.
constexpr int kMaxIndentedLevel = 32;

void PrintNode(const TreeNode& node, int level, const MaterialTable& materials) {
  std::string line = Indent(std::min(level, kMaxIndentedLevel));
  if (level > kMaxIndentedLevel) line += "(level " + std::to_string(level) + ") ";
  line += "[" + std::to_string(node.index) + "] " + ZR_TypeName(node.record->type) + " " + Quoted(node.record->name);
  const std::string summary = RecordSummary(*node.record, materials);
  if (!summary.empty()) line += ": " + summary;
  if (node.missingParent)
    line += " (parent " + Quoted(static_cast<const ZR_GeoObject*>(node.record)->parentName) + " is not in the file)";
  std::printf("%s\n", line.c_str());
}

// Depth first, each record before its children; a stack of its own, as a file may hold a
// chain of parents as long as its records.
void PrintTree(const std::vector<TreeNode>& nodes, const std::vector<size_t>& roots, const MaterialTable& materials) {
  std::vector<std::pair<size_t, int>> pending;  // node and level, the next one last
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.push_back({*root, 1});
  while (!pending.empty()) {
    const auto [at, level] = pending.back();
    pending.pop_back();
    PrintNode(nodes[at], level, materials);
    const std::vector<size_t>& children = nodes[at].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, level + 1});
  }
}

void PrintInfo(const std::string& path, const ZR_ModelFile& model) {
  std::printf("File:       %s (%lld bytes, binary form, format version %d)\n", path.c_str(),
              static_cast<long long>(model.fileSize), model.formatVersion);
  std::printf("Model type: %s (%d)\n", ModelTypeName(model.modelType), model.modelType);
  if (model.comment) std::printf("Comment:    %s\n", model.comment->c_str());
  const ZR_Scene& scene = model.scene;
  std::printf("Scene:      %s\n", scene.fileName && !scene.fileName->empty() ? scene.fileName->c_str() : "(unsaved)");
  std::printf("Frames:     %d to %d, %d frames per second, %d ticks per frame\n", scene.firstFrame, scene.lastFrame,
              scene.frameSpeed, scene.ticksPerFrame);
  std::printf("Colours:    background 0x%06x, ambient 0x%06x\n", scene.background, scene.ambient);

  std::printf("Materials:  %d\n", model.materials.count);
  PrintMaterials(model.materials, 1);

  int64_t vertices = 0, faces = 0, meshes = 0;
  for (const ZR_Object* r = model.objects.head; r; r = r->next) {
    if (r->type != ZRID_GEOMOBJECT) continue;
    const ZR_Mesh& mesh = static_cast<const ZR_GeoObject*>(r)->mesh;
    vertices += mesh.vertexCount;
    faces += mesh.faceCount;
    ++meshes;
  }
  std::printf("Objects:    %d\n", model.objects.count);
  std::vector<size_t> roots;
  const std::vector<TreeNode> nodes = BuildTree(model.objects, roots);
  PrintTree(nodes, roots, TopMaterials(model.materials));
  std::printf("Meshes:     %s, %s, %s\n", Plural(meshes, "mesh", "meshes").c_str(),
              Plural(vertices, "vertex", "vertices").c_str(), Plural(faces, "face", "faces").c_str());
}

}  // namespace

int RunInfo(int argc, char** argv) {
  CLI::App app("Summarise a binary model file.", "tarvold info");
  app.allow_windows_style_options(false);  // "/path" is a file name on Windows too
  app.footer(kInfoHelp);
  std::string input;
  app.add_option("FILE", input, "the binary model file to read")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  ZR_ModelFile model;
  std::string error;
  if (!ReadModelForCommand(input, model, error)) {
    std::fprintf(stderr, "tarvold info: %s\n", error.c_str());
    return kExitUsage;
  }
  PrintInfo(input, model);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
  std::fprintf(stderr, "tarvold info: the summary could not be written to the standard output\n");
  return kExitFailed;
}
