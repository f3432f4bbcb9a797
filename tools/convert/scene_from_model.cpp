/*
 * Rebuilds a scene document from a model file's records. Run drives it: scene settings and
 * materials first, then a walk over the objects in file order that adds nodes, with the current
 * tree path kept in open to find parents; then targets, pivots and, for a physics world without a
 * collection, a helper node. Only when the tree is complete does SolveTransforms find local
 * transforms that multiply back to the recorded ones, and only then are meshes written, as their
 * corner order depends on them. What the scene cannot express goes into notes instead of stopping
 * the conversion.
 */
#include "tools/convert/scene_from_model.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/helper.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "model/model_file.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "sdk/geom.h"
#include "tools/convert/exact.h"
#include "tools/convert/mesh_json.h"

using Json = nlohmann::ordered_json;

namespace {

// Indexed by a texture's slot, 0 to 11; Material turns away other slots before the lookup.
constexpr const char* kSlotKeys[12] = {"ambient",    "diffuse",     "specular",    "shininess", "shininessStrength",
                                       "selfIllum",  "opacity",     "filterColor", "bump",      "reflection",
                                       "refraction", "displacement"};

// Widening a float to double is exact, so narrowing the JSON number again gives the same float.
double Wide(float f) { return double(f); }

Json Vec(const float* v, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(Wide(v[i]));
  return a;
}

// A packed 0x00BBGGRR colour as [r, g, b] that packs to the same value again.
Json Colour(uint32_t packed) {
  Json c = Json::array();
  // Red is the lowest byte: 0x000080FF gives 1, then 128 / 255 or about 0.502, then 0. Each
  // quotient is rounded to float before it is widened, so the JSON holds a float's value.
  for (int shift : {0, 8, 16}) c.push_back(Wide(float(double((packed >> shift) & 0xff) / 255.0)));
  return c;
}

Matrix3 FromRecord(const float tm[4][3]) {
  Matrix3 m;
  for (int r = 0; r < 4; ++r) m[r] = Point3(tm[r][0], tm[r][1], tm[r][2]);
  return m;
}

Json MatrixJson(const Matrix3& m) {
  Json rows = Json::array();
  for (int r = 0; r < 4; ++r) rows.push_back(Json::array({Wide(m[r].x), Wide(m[r].y), Wide(m[r].z)}));
  return Json{{"matrix", rows}};
}

// Compares by SameRow, like the checks in SolveTransforms, so a transform that this comparison
// cannot tell from the identity is left out of the scene.
bool IsIdentity(const Matrix3& m) {
  const Matrix3 i(1);
  for (int r = 0; r < 4; ++r)
    if (!SameRow(m[r], i[r])) return false;
  return true;
}

std::string Label(const ZR_Object& r, int index) {
  return std::string(ZR_TypeName(r.type)) + " \"" + r.name.value_or("") + "\" (object " + std::to_string(index) + ")";
}

// "%.9g": the shortest text that reads back as the same float through atof.
std::string FloatText(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(f));
  return text;
}

// A node of the scene being built.
struct Node {
  std::string name;
  Json object;  // null: none
  // Index into Builder::nodes, -1 for a top-level node, which is then listed in Builder::top as
  // well.
  int parent = -1;
  std::vector<int> children;
  std::optional<std::string> material, target;
  std::string userProps;
  bool shadeVertexColors = false, vertexColors = false, backfaceCull = false;
  // What its transform must give: its transform relative to its parent, or its world transform.
  std::optional<Matrix3> relative, world;
  // Identity until SolveTransforms sets it. A node with neither relative nor world keeps it, such
  // as a parent made only because a record names it.
  Matrix3 local{1};
  std::string label;       // the record it comes from, for notes
  bool ownRecord = false;  // a record of the walk stands for it (so its place in the tree is fixed)
};

class Builder {
 public:
  Builder(const ZR_ModelFile& m, std::vector<std::string>& notes) : m(m), notes(notes) {}

  Json Run();

 private:
  int NodeNamed(const std::string& name) const {
    const auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
  }
  // Links the node below its parent but does not list a top-level one: after passing -1 the caller
  // adds the index to top, or the node would not reach the document.
  int AddNode(const std::string& name, int parent) {
    const int i = int(nodes.size());
    nodes.push_back(Node{});
    nodes.back().name = name;
    nodes.back().parent = parent;
    if (parent >= 0) nodes[size_t(parent)].children.push_back(i);
    // emplace keeps an existing entry, so when two nodes share a name, lookups go on finding the
    // first.
    byName.emplace(name, i);
    return i;
  }
  // A node for a record of the walk: a child of the innermost open node it may stand under.
  int WalkNode(const ZR_Object& record, int index, const std::optional<std::string>& parentName, bool parentKnown);

  void Scene(Json& doc);
  std::string Material(const ZR_Material& mat);
  std::string Map(const ZR_Texture& t);
  void Geometry(const ZR_GeoObject& g, int index);
  void Light(const ZR_Light& l, int index);
  void Camera(const ZR_Camera& c, int index);
  void Target(const ZR_NodeTM& tm, Node& owner);
  void AddTargets();  // the targets that are no node of a record
  void UserData(const ZR_UserDataNode& u, int index);
  void World(const ZR_HavokSimulation& s, Json& doc);
  void Collection(const ZR_HavokRBCollection& c);
  void Body(const ZR_HavokRigidBody& b, int parent);
  void Solver(const ZR_HavokConstraintSolver& s, int index);
  std::string Constraint(const ZR_Object& r);
  void Dashpot(const ZR_HavokDashpot& d, int index);
  void SolveTransforms();
  Matrix3 WorldOf(int i, const Matrix3& local) const;
  Json NodeJson(int i) const;

  const ZR_ModelFile& m;
  std::vector<std::string>& notes;
  std::vector<Node> nodes;
  std::map<std::string, int> byName;
  std::vector<int> open;  // the walk's path: nodes whose subtree is being written
  std::vector<int> top;   // top-level nodes in order
  Json materials = Json::array(), maps = Json::array();
  // Names already converted, entered before their sub-maps and sub-materials are visited, so one
  // name gives one entry however often it is used.
  std::set<std::string> materialNames, mapNames;
  std::vector<std::string> topMaterials;  // by position in the material list
  bool physicsWorld = false, anyCollection = false;
  std::map<std::string, int> lastNeeded;  // by node name: the last record that names it as its parent
  std::vector<const ZR_NodeTM*> targets;
  // Helpers with a pivot and the name of the dummy that may be it: the pivot is the helper's own
  // position, or that dummy's when the file has one (the scene files' habit, "NAME.Pivot").
  std::vector<std::pair<int, std::string>> pivots;
};

void Builder::Scene(Json& doc) {
  const ZR_Scene& s = m.scene;
  Json scene = Json::object();
  if (s.fileName)
    scene["fileName"] = *s.fileName;
  else
    notes.push_back("*SCENE: the file name is absent; the scene gives an empty one");
  scene["frameRate"] = s.frameSpeed;
  scene["ticksPerFrame"] = s.ticksPerFrame;
  scene["animationRange"] = Json::array({s.firstFrame, s.lastFrame});
  scene["background"] = Colour(s.background);
  // All bits set marks an animated ambient. It has to be caught before Colour, which would make
  // plain white of it.
  if (s.ambient == 0xFFFFFFFF)
    scene["ambientAnimated"] = true;
  else
    scene["ambient"] = Colour(s.ambient);
  doc["scene"] = scene;
}

// Returns the map's name, by which materials and other maps refer to it. Sub-maps are converted on
// the way, so they come before their owner in maps.
std::string Builder::Map(const ZR_Texture& t) {
  const std::string name = t.name.value_or("");
  if (!mapNames.insert(name).second) return name;  // a map used twice is one map
  Json map = Json::object();
  map["name"] = name;
  const bool bitmap = t.className && *t.className == "Bitmap";
  if (!bitmap) {
    // A sub-map takes slot 12 only below a map of class (0, 0).
    bool ownerNone = false;
    for (const ZR_Object* r = t.textures.head; r; r = r->next)
      ownerNone |= static_cast<const ZR_Texture*>(r)->slot == kSlotOwnerNone;
    map["class"] = "other";
    map["classId"] = ownerNone ? Json::array({0, 0}) : Json::array({0x7a57ffff, 0x7a57});
    map["className"] = t.className.value_or("");
  } else {
    map["file"] = t.bitmap.value_or("");
  }
  // A bitmap without a coordinate generator leaves every value 0 (the channel 1).
  const bool noGenerator = bitmap && t.mapType == 0 && t.uOffset == 0 && t.vOffset == 0 && t.uTiling == 0 &&
                           t.vTiling == 0 && t.angle == 0 && t.blur == 0 && t.blurOffset == 0 && t.noiseAmount == 0 &&
                           t.noiseSize == 0 && t.noiseLevel == 0 && t.noisePhase == 0 && t.mapChannel == 1;
  // A null uvGen is told apart from a missing one: maps that are not bitmaps get no uvGen key at
  // all.
  if (noGenerator) {
    map["uvGen"] = nullptr;
  } else if (bitmap) {
    Json uv = Json::object();
    static constexpr const char* kMappings[] = {"explicit", "spherical", "cylindrical", "shrinkwrap", "screen"};
    if (t.mapType >= 0 && t.mapType <= 4)
      uv["mapping"] = kMappings[t.mapType];
    else
      notes.push_back("map \"" + name + "\": mapping " + std::to_string(t.mapType) + " cannot be given");
    uv["uOffset"] = Wide(t.uOffset);
    uv["vOffset"] = Wide(t.vOffset);
    uv["uTiling"] = Wide(t.uTiling);
    uv["vTiling"] = Wide(t.vTiling);
    float degrees = 0;
    // The record has radians, the scene degrees. The plain conversion is only the starting guess
    // for degrees that DegToRad turns back into the recorded float; 1.5707964 starts at 90.
    if (!SolveFloat(t.angle, float(double(t.angle) * 180.0 / 3.14159265358979323846), DegToRad, degrees))
      notes.push_back("map \"" + name + "\": its angle cannot be given in degrees exactly");
    uv["angle"] = Wide(degrees);
    uv["blur"] = Wide(t.blur);
    uv["blurOffset"] = Wide(t.blurOffset);
    uv["noiseAmount"] = Wide(t.noiseAmount);
    uv["noiseSize"] = Wide(t.noiseSize);
    uv["noiseLevels"] = t.noiseLevel;
    uv["noisePhase"] = Wide(t.noisePhase);
    uv["mapChannel"] = t.mapChannel;
    map["uvGen"] = uv;
  }
  if (bitmap) {
    if (t.invert) map["invert"] = true;
    if (t.colorMapEnable) map["colorMap"] = true;
    map["filter"] = t.filter == 0 ? "pyramidal" : t.filter == 1 ? "summedArea" : "none";
  }
  Json subs = Json::array();
  for (const ZR_Object* r = t.textures.head; r; r = r->next) {
    const auto* sub = static_cast<const ZR_Texture*>(r);
    // An empty sub-map slot is a record without a name or class.
    if (sub->className && sub->className->empty() && sub->name && sub->name->empty())
      subs.push_back(nullptr);
    else
      subs.push_back(Map(*sub));
  }
  if (!subs.empty()) map["subMaps"] = subs;
  maps.push_back(map);
  return name;
}

std::string Builder::Material(const ZR_Material& mat) {
  const std::string name = mat.name.value_or("");
  if (!materialNames.insert(name).second) return name;
  Json j = Json::object();
  j["name"] = name;
  // A zero xpType is what tells a material that is not of the standard kind. The class name then
  // decides between multi and other, and the standard-only values further down are not written.
  const bool standard = mat.xpType != 0;
  const std::string cls = mat.className.value_or("");
  if (!standard) {
    if (cls == "Multi/Sub-Object") {
      j["class"] = "multi";
    } else {
      j["class"] = "other";
      j["classId"] = Json::array({0x7a57fffe, 0x7a57});
      j["className"] = cls;
    }
  } else if (cls != "Standard") {
    j["className"] = cls;
  }
  j["ambient"] = Colour(mat.ambient);
  j["diffuse"] = Colour(mat.diffuse);
  j["specular"] = Colour(mat.specular);
  j["shininess"] = Wide(mat.shine);
  j["shininessStrength"] = Wide(mat.shineStrength);
  j["transparency"] = Wide(mat.transparency);
  j["wireSize"] = Wide(mat.wireSize);
  if (standard) {
    j["opacityFalloff"] = Wide(mat.xpFalloff);
    j["selfIllum"] = Wide(mat.selfIllum);
    j["shading"] = mat.shading >= ZRID_CONSTANT && mat.shading <= ZRID_BLINN ? mat.shading - ZRID_CONSTANT : 4;
    static constexpr std::pair<int32_t, const char*> kFlags[] = {
        {kMtlTwoSided, "twoSided"}, {kMtlWire, "wire"},     {kMtlWireUnits, "wireUnits"},
        {kMtlFaceMap, "faceMap"},   {kMtlSoften, "soften"}, {kMtlFalloffOut, "falloffOut"}};
    for (const auto& [bit, key] : kFlags)
      if (mat.flags & bit) j[key] = true;
    // Record 1 filter, 2 subtractive, 3 additive; the host's 0 subtractive, 1 additive, 2 filter.
    j["transparencyType"] = mat.xpType == 1 ? 2 : mat.xpType == 2 ? 0 : mat.xpType == 3 ? 1 : 3;
  }
  Json slots = Json::object();
  for (const ZR_Object* r = mat.textures.head; r; r = r->next) {
    const auto* t = static_cast<const ZR_Texture*>(r);
    // The range test has to come before contains, which reads kSlotKeys at that slot. Of two maps
    // in one slot the first stays and the other is only noted.
    if (t->slot < 0 || t->slot > 11 || slots.contains(kSlotKeys[t->slot])) {
      notes.push_back("material \"" + name + "\": a map in slot " + std::to_string(t->slot) + " cannot be given");
      continue;
    }
    Json entry = {{"map", Map(*t)}};
    if (t->amount != 1.0f) entry["amount"] = Wide(t->amount);
    slots[kSlotKeys[t->slot]] = entry;
  }
  if (!slots.empty()) j["maps"] = slots;
  Json subs = Json::array();
  // Sub-materials go into the same flat list, each before its owner, which then holds their names
  // in order.
  for (const ZR_Object* r = mat.subMaterials.head; r; r = r->next)
    subs.push_back(Material(*static_cast<const ZR_Material*>(r)));
  if (!subs.empty()) j["subMaterials"] = subs;
  materials.push_back(j);
  return name;
}

// Finds the new record's parent, adds its node and leaves it as the last entry of open, where Run
// picks it up. With a known parent the path is cut back to that name: from A, B, C a child of B
// drops C and gives A, B, new. An absent name means top-level. If the name is not on the path, an
// earlier node of that name is used, or a bare helper is made. Without a known parent, lastNeeded
// decides how far the path is cut.
int Builder::WalkNode(const ZR_Object& record, int index, const std::optional<std::string>& parentName,
                      bool parentKnown) {
  const std::string name = record.name.value_or("");
  if (parentKnown) {
    // Its parent is on the open path (the walk is depth first); a parent without a record of its
    // own is a node that writes none.
    if (!parentName) {
      open.clear();
    } else {
      while (!open.empty() && nodes[size_t(open.back())].name != *parentName) open.pop_back();
      if (open.empty()) {
        const int p = NodeNamed(*parentName);
        // Only a top-level node without its own record may move. Each node with parent -1 is put
        // into top when it is made, so find has a hit.
        if (p >= 0 && !nodes[size_t(p)].ownRecord && nodes[size_t(p)].parent < 0) {
          // A node without a record of its own (a constraint helper, a body) stands where the
          // walk needs it: moved to this place among the top-level nodes.
          top.erase(std::find(top.begin(), top.end(), p));
          top.push_back(p);
          open.push_back(p);
        } else if (p >= 0) {
          notes.push_back(Label(record, index) + ": its parent \"" + *parentName +
                          "\" comes earlier but not on its path; it is placed under it at the end");
          open.push_back(p);
        } else {
          const int made = AddNode(*parentName, -1);
          top.push_back(made);
          nodes[size_t(made)].object = {{"type", "helper"}, {"class", "grid"}};
          open.push_back(made);
        }
      }
    }
  }
  // The node is still added; only the lookup by name stays with the first.
  if (NodeNamed(name) >= 0)
    notes.push_back(Label(record, index) + ": a second node of this name is not possible in a scene file");
  if (!parentKnown) {
    // A record that does not name its parent stands as high as the walk's order allows: below
    // the open nodes that later records name as their parents, top-level when there are none.
    while (!open.empty()) {
      const auto it = lastNeeded.find(nodes[size_t(open.back())].name);
      // If A is last named as a parent at index 7, a light at index 5 goes below A, while one at 8
      // pops it. Keeping A open matters because the geometry at 7 must still find it on the path.
      if (it != lastNeeded.end() && it->second > index) break;
      open.pop_back();
    }
  }
  const int parent = open.empty() ? -1 : open.back();
  const int i = AddNode(name, parent);
  if (parent < 0) top.push_back(i);
  open.push_back(i);
  nodes[size_t(i)].label = Label(record, index);
  nodes[size_t(i)].ownRecord = true;
  return i;
}

void Builder::Geometry(const ZR_GeoObject& g, int index) {
  const int i = WalkNode(g, index, g.parentName, true);
  Node& n = nodes[size_t(i)];
  n.relative = FromRecord(g.nodeTM.tm);
  n.shadeVertexColors = g.shadeVertexColors != 0;
  n.backfaceCull = g.mesh.backfaceCull != 0;
  const ZR_Mesh& mesh = g.mesh;
  // materialRef counts the file's top-level materials, as topMaterials does; a negative or too
  // large one leaves the node without a material.
  if (mesh.materialRef >= 0 && size_t(mesh.materialRef) < topMaterials.size())
    n.material = topMaterials[size_t(mesh.materialRef)];
  // A record with no vertices and no faces stands for a node without a mesh; as a dummy it is
  // passed over when Run writes the meshes.
  if (mesh.vertexCount == 0 && mesh.faceCount == 0) {
    n.object = {{"type", "helper"}, {"class", "dummy"}};
    return;
  }
  n.object = {{"type", "mesh"}};
  n.vertexColors = mesh.colorVertexCount != 0;
  // Filled in once the transforms are solved: the corner order follows the node's mirroring.
}

// Only remembers the target. Its node is made after the walk, when a record of the same name, if
// there is one, has its node already; made now, it could take that name first.
void Builder::Target(const ZR_NodeTM& tm, Node& owner) {
  owner.target = tm.name.value_or("");
  targets.push_back(&tm);
}

void Builder::AddTargets() {
  for (const ZR_NodeTM* tm : targets) {
    const std::string name = tm->name.value_or("");
    if (NodeNamed(name) >= 0) continue;  // a node of the file: its own record says where it is
    // AddNode also enters the name, so two owners with the same target name get one node.
    const int t = AddNode(name, -1);
    top.push_back(t);
    nodes[size_t(t)].relative = FromRecord(tm->tm);
    nodes[size_t(t)].label = "the target \"" + name + "\"";
  }
}

void Builder::Light(const ZR_Light& l, int index) {
  const int i = WalkNode(l, index, std::nullopt, false);
  nodes[size_t(i)].relative = FromRecord(l.nodeTM.tm);
  static constexpr const char* kKinds[] = {"omni", "spot", "directional", "ambient"};
  Json o = {{"type", "light"}};
  if (l.lightType >= 0 && l.lightType <= 3)
    o["kind"] = kKinds[l.lightType];
  else
    notes.push_back(Label(l, index) + ": light type " + std::to_string(l.lightType) + " cannot be given");
  o["color"] = Colour(l.color);
  o["intensity"] = Wide(l.intensity);
  o["aspect"] = Wide(l.aspect);
  if (l.lightType != 0) o["hotspot"] = Wide(l.hotspot), o["falloff"] = Wide(l.falloff);
  if (l.useFarAttenuation)
    o["farAttenuation"] = {{"use", true}, {"start", Wide(l.attenStart)}, {"end", Wide(l.attenEnd)}};
  o["shadows"] = l.shadows;
  if (!l.useLight) o["on"] = false;
  o["spotShape"] = l.spotShape ? "circle" : "rect";
  o["targetDistance"] = Wide(l.targetDistance);
  nodes[size_t(i)].object = o;
  if (l.hasTarget == 1) Target(l.targetTM, nodes[size_t(i)]);
}

void Builder::Camera(const ZR_Camera& c, int index) {
  const int i = WalkNode(c, index, std::nullopt, false);
  nodes[size_t(i)].relative = FromRecord(c.nodeTM.tm);
  Json o = {{"type", "camera"}};
  float degrees = 0;
  // As with a map's angle, the degrees are sought so that DegToRad gives back the recorded
  // radians.
  if (!SolveFloat(c.fov, float(double(c.fov) * 180.0 / 3.14159265358979323846), DegToRad, degrees))
    notes.push_back(Label(c, index) + ": its field of view cannot be given in degrees exactly");
  o["fov"] = Wide(degrees);
  if (c.manualClip) o["manualClip"] = true, o["hither"] = Wide(c.hither), o["yon"] = Wide(c.yon);
  o["environmentRange"] = Json::array({Wide(c.nearRange), Wide(c.farRange)});
  o["targetDistance"] = Wide(c.targetDistance);
  nodes[size_t(i)].object = o;
  if (c.hasTarget) Target(c.targetTM, nodes[size_t(i)]);
}

void Builder::UserData(const ZR_UserDataNode& u, int index) {
  const int i = WalkNode(u, index, std::nullopt, false);
  nodes[size_t(i)].relative = FromRecord(u.nodeTM.tm);
  // Of the two record types that Run sends here, one becomes a dataTag and the other, an
  // attachment point, a plain point helper; the record's text is carried as user properties.
  nodes[size_t(i)].object = {{"type", "helper"}, {"class", u.type == ZRID_DATA_TAG ? "dataTag" : "point"}};
  if (u.userData) nodes[size_t(i)].userProps = *u.userData;
}

void Builder::World(const ZR_HavokSimulation& s, Json& doc) {
  physicsWorld = true;
  Json block3 = {{"39", Wide(s.tolerance)},         {"41", Wide(s.worldScale)},
                 {"53", int(s.useFastSubspace)},    {"40", s.resolver},
                 {"35", int(s.includeDrag)},        {"36", Wide(s.linearDrag)},
                 {"37", Wide(s.angularDrag)},       {"47", int(s.includeDeactivator)},
                 {"48", Wide(s.shortFrequency)},    {"49", Wide(s.longFrequency)},
                 {"50", Wide(s.updatesPerTimeStep)}};
  Json utility = {{"class", "physicsWorld"},
                  {"paramBlocks", {{"1", {{"14", Vec(s.gravity, 3)}}}, {"3", block3}}},
                  {"collisionGroups", std::max(0, s.collisionPairCount)}};
  if (s.collisionPairCount < 0)
    notes.push_back(
        "*ZRID_HAVOK_SIMOBJECT: the physics module was missing at the export (-1 collision groups): "
        "export with --plugin-dir naming a folder without havokplugins.dlu to write -1 again");
  doc["utilities"] = Json::array({utility});
}

// Attaches a body to the node of its name, or makes that node below parent; -1 stands for a body
// directly in the collection. The body gives its node a world transform, which SolveTransforms
// prefers over a relative one. Child bodies recurse with this node's index as parent, but a node
// that already stands elsewhere is not moved, only noted.
void Builder::Body(const ZR_HavokRigidBody& b, int parent) {
  const std::string name = b.name.value_or("");
  int i = NodeNamed(name);
  if (i < 0) {
    i = AddNode(name, parent);
    if (parent < 0) top.push_back(i);
    nodes[size_t(i)].label = "the rigid body \"" + name + "\"";
    if (b.isPlane) nodes[size_t(i)].object = {{"type", "helper"}, {"class", "plane"}};
  } else if (parent >= 0 && nodes[size_t(i)].parent != parent) {
    notes.push_back("the rigid body \"" + name + "\" is a child body of \"" + nodes[size_t(parent)].name +
                    "\" but its node stands elsewhere");
  }
  Node& n = nodes[size_t(i)];
  n.world = FromRecord(b.nodeTM.tm);
  if (!n.relative && n.parent >= 0) n.relative.reset();
  // The physical properties are the node's user properties; defaults are left out.
  std::string props;
  auto line = [&](const char* key, const std::string& value) {
    props += (props.empty() ? "" : "\r\n") + std::string(key) + " = " + value;
  };
  // A value equal to its default gives no line: mass 10 and friction 0.5 with the rest at their
  // defaults give "Mass = 10" and "Friction = 0.5", joined by a carriage return and a line feed.
  if (b.mass != 0.0f) line("Mass", FloatText(b.mass));
  if (b.elasticity != 0.3f) line("Ellasticity", FloatText(b.elasticity));
  if (b.friction != 0.3f) line("Friction", FloatText(b.friction));
  if (b.optimizationLevel != 0.5f) line("Optimization_Level", FloatText(b.optimizationLevel));
  if (b.unyielding != 0) line("Unyielding", std::to_string(b.unyielding));
  if (b.simulationGeometry != 2) line("Simulation_Geometry", std::to_string(b.simulationGeometry));
  if (b.geometryProxy) line("Proxy_Geometry", *b.geometryProxy);
  if (b.useDisplayProxy) line("Use_Display_Proxy", "1");
  if (b.disableCollisions) line("Disable_Collisions", "1");
  if (b.inactive) line("Inactive", "1");
  if (b.displayProxy) line("Display_Proxy", *b.displayProxy);
  if (!props.empty()) {
    if (!n.userProps.empty() && n.userProps != props)
      notes.push_back("the rigid body \"" + name + "\": its node's user properties hold other text too");
    else
      n.userProps = props;
  }
  for (const ZR_Object* r = b.children.head; r; r = r->next) Body(*static_cast<const ZR_HavokRigidBody*>(r), i);
  if (int(n.children.size()) != b.numberOfChildren)
    notes.push_back("the rigid body \"" + name + "\": " + std::to_string(b.numberOfChildren) +
                    " children in the file, " + std::to_string(n.children.size()) + " in the scene");
}

void Builder::Collection(const ZR_HavokRBCollection& c) {
  anyCollection = true;
  const std::string name = c.name.value_or("");
  // Added without WalkNode: the open path stays as it was, so records after the collection can
  // still hang below the nodes before it.
  const int i = AddNode(name, -1);
  top.push_back(i);
  Json bodies = Json::array();
  for (const ZR_Object* r = c.rigidBodies.head; r; r = r->next) {
    const auto* b = static_cast<const ZR_HavokRigidBody*>(r);
    bodies.push_back(b->name.value_or(""));
    Body(*b, -1);
  }
  // The exporter writes the host's solver type 2 as 0 and 3 as 1.
  const int solver = c.solverType == 0 ? 2 : c.solverType == 1 ? 3 : c.solverType;
  Json o = {{"type", "helper"},
            {"class", "rigidBodyCollection"},
            {"paramBlocks", {{"0", {{"0", {{"nodes", bodies}}}}}, {"1", {{"1", solver}}}}}};
  Json pairs = Json::array();
  for (const ZR_Object* r = c.disabledPairs.head; r; r = r->next) {
    const auto* p = static_cast<const ZR_HavokCollisionPair*>(r);
    pairs.push_back(Json::array({p->firstName.value_or(""), p->secondName.value_or("")}));
  }
  if (!pairs.empty()) o["disabledPairs"] = pairs;
  if (c.pairCount < 0) notes.push_back("collection \"" + name + "\": the physics module was missing at the export");
  nodes[size_t(i)].object = o;
}

// Makes the helper for one joint and returns its name for the solver's table. The record type
// picks the class and the parameter keys, which differ between classes: the flag for a second body
// is key 8 for a hinge and 16 for the point-to-point kinds, while the wheel's key 14 tells of body
// 1.
std::string Builder::Constraint(const ZR_Object& r) {
  const auto& j = static_cast<const ZR_HavokJoint&>(r);
  const std::string name = j.name.value_or("");
  int i = NodeNamed(name);
  if (i >= 0) return name;  // the same helper in several solvers
  i = AddNode(name, -1);
  top.push_back(i);
  Node& n = nodes[size_t(i)];
  n.relative = FromRecord(j.nodeTM.tm);
  n.label = std::string(ZR_TypeName(r.type)) + " \"" + name + "\"";
  // A body without a name is written as a null node, not left out, so the key is there in either
  // case.
  auto node = [](const std::optional<std::string>& body) {
    return body ? Json{{"node", *body}} : Json{{"node", nullptr}};
  };
  Json block = Json::object();
  const char* cls = "pointToPoint";
  switch (r.type) {
    case ZRID_HAVOK_HINGE_CONSTRAINT: {
      const auto& h = static_cast<const ZR_HavokHingeConstraint&>(r);
      cls = "hinge";
      block = {{"0", node(j.body1Name)},
               {"1", node(j.body2Name)},
               {"8", j.body2Name ? 1 : 0},
               {"2", int(h.isLimited)},
               {"4", Wide(h.friction)},
               {"9", Wide(h.angleLimits[0] / kHavokDegToRad)},
               {"10", Wide(h.angleLimits[1] / kHavokDegToRad)}};
      break;
    }
    case ZRID_HAVOK_WHEEL_CONSTRAINT: {
      const auto& w = static_cast<const ZR_HavokWheelConstraint&>(r);
      cls = "wheel";
      block = {{"0", node(j.body1Name)},           {"14", j.body1Name ? 1 : 0},
               {"1", node(j.body2Name)},           {"5", Wide(w.suspensionLimits[0])},
               {"6", Wide(w.suspensionLimits[1])}, {"7", Wide(w.suspensionFriction)},
               {"8", Wide(w.angularSpeed)},        {"9", Wide(w.gain)}};
      break;
    }
    case ZRID_HAVOK_LIMITEDPTTOPT: {
      const auto& p = static_cast<const ZR_HavokLimitedPtToPt&>(r);
      block = {{"7", 1}, {"0", node(j.body1Name)}, {"1", node(j.body2Name)}, {"16", j.body2Name ? 1 : 0}};
      const float* limits[3] = {p.twistLimits, p.parallelLimits, p.perpendicularLimits};
      // Six limits go to keys 8 to 13 in pairs: k = 3 takes limits[1][1], the second parallel
      // limit, to key 11. The division turns the record's radians into degrees.
      for (int k = 0; k < 6; ++k) block[std::to_string(8 + k)] = Wide(limits[k / 2][k % 2] / kHavokDegToRad);
      break;
    }
    default:
      block = {{"7", 0}, {"0", node(j.body1Name)}, {"1", node(j.body2Name)}, {"16", j.body2Name ? 1 : 0}};
      break;
  }
  n.object = {{"type", "helper"}, {"class", cls}, {"paramBlocks", {{"0", block}}}};
  // A hinge must stay out: Run puts the pivot under key 2, which in a hinge's block holds
  // isLimited.
  if (r.type != ZRID_HAVOK_HINGE_CONSTRAINT) pivots.emplace_back(i, name + ".Pivot");
  return name;
}

void Builder::Solver(const ZR_HavokConstraintSolver& s, int index) {
  const int i = WalkNode(s, index, std::nullopt, false);
  nodes[size_t(i)].relative = Matrix3(1);
  Json table = Json::array();
  // Constraint nodes are top-level, not children of the solver. The table ties them to it by name,
  // and a helper shared by several solvers appears in each table.
  for (const ZR_Object* r = s.constraints.head; r; r = r->next) table.push_back(Constraint(*r));
  Json block = {{"0", s.collectionName ? Json{{"node", *s.collectionName}} : Json{{"node", nullptr}}},
                {"1", {{"nodes", table}}},
                {"7", Wide(s.threshold)}};
  nodes[size_t(i)].object = {{"type", "helper"}, {"class", "constraintSolver"}, {"paramBlocks", {{"0", block}}}};
}

void Builder::Dashpot(const ZR_HavokDashpot& d, int index) {
  const int i = WalkNode(d, index, std::nullopt, false);
  nodes[size_t(i)].relative = FromRecord(d.nodeTM.tm);
  auto node = [](const std::optional<std::string>& body) {
    return body ? Json{{"node", *body}} : Json{{"node", nullptr}};
  };
  Json block = {{"5", d.type == ZRID_HAVOK_LINEAR_DASHPOT ? 0 : 1},
                {"0", node(d.body1Name)},
                {"1", node(d.body2Name)},
                {"6", d.body2Name ? 1 : 0},
                {"3", Wide(d.strength)},
                {"4", Wide(d.damping)},
                {"10", int(d.allowInterpenetrations)}};
  // Whether the pivot dummy exists is known only after the walk, so its name is kept here and
  // looked up in Run.
  pivots.emplace_back(i, d.name.value_or("") + ".Pivot");
  nodes[size_t(i)].object = {{"type", "helper"}, {"class", "dashpot"}, {"paramBlocks", {{"0", block}}}};
}

// The host's world transform of node i with the given local transform: its own, then each
// ancestor's (Node::GetNodeTM).
Matrix3 Builder::WorldOf(int i, const Matrix3& local) const {
  // local is a parameter so that the solving can try candidates before one is stored. The
  // ancestors' local transforms must be final by then, and the order of the products has to stay,
  // since float products taken in another order can round differently.
  Matrix3 world(1);
  world = world * local;
  for (int p = nodes[size_t(i)].parent; p >= 0; p = nodes[size_t(p)].parent) world = world * nodes[size_t(p)].local;
  return world;
}

// Turns each node's recorded transforms into the local one that the scene gives. Because float
// products round, inverting and multiplying is only a first guess; SolveRows is handed the
// function that must reproduce the record and returns how many rows it missed.
void Builder::SolveTransforms() {
  // Parents before children: the order of the nodes' depth-first walk.
  std::vector<int> order, stack(top.rbegin(), top.rend());
  // Children are pushed in reverse so that the first comes off the stack first. A node's parent
  // thus has its final local transform before the node's own world transform is computed.
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    order.push_back(i);
    const auto& c = nodes[size_t(i)].children;
    stack.insert(stack.end(), c.rbegin(), c.rend());
  }
  for (int i : order) {
    Node& n = nodes[size_t(i)];
    const int p = n.parent;
    // For a top-level node this is the inverse of the identity. With a parent moved by x = 10 and
    // a body at world x = 15, the product with it starts the solving at x = 5.
    const Matrix3 toParent = Inverse(p >= 0 ? WorldOf(p, nodes[size_t(p)].local) : Matrix3(1));
    if (n.world) {
      // The host computes the relative transform from the world one: a node with both is made
      // to give its world transform, and the relative one is checked.
      auto world = [&](const Matrix3& L) { return WorldOf(i, L); };
      const int missed = SolveRows(*n.world, *n.world * toParent, world, n.local, toParent);
      if (missed)
        notes.push_back(n.label + ": " + std::to_string(missed) +
                        " rows of its world transform cannot be given exactly");
      auto agree = [&](const Matrix3& L) {
        const Matrix3 r = WorldOf(i, L) * toParent, w = WorldOf(i, L);
        for (int row = 0; row < 4; ++row)
          if (!SameRow(r[row], (*n.relative)[row]) || !SameRow(w[row], (*n.world)[row])) return false;
        return true;
      };
      if (n.relative && !agree(n.local)) {
        // In the text form the two are rounded apart: the relative one solved may give both.
        Matrix3 other;
        SolveRows(
            *n.relative, *n.relative, [&](const Matrix3& L) { return WorldOf(i, L) * toParent; }, other);
        // other replaces local only when both transforms then hold; otherwise the world solution
        // stays and the mismatch is noted.
        if (agree(other))
          n.local = other;
        else
          notes.push_back(n.label + ": its transform and its world transform as a rigid body do not agree");
      }
    } else if (n.relative) {
      auto relative = [&](const Matrix3& L) { return WorldOf(i, L) * toParent; };
      // The local transform is what the relative one is, up to the products' rounding.
      const int missed = SolveRows(*n.relative, *n.relative, relative, n.local);
      if (missed)
        notes.push_back(n.label + ": " + std::to_string(missed) + " rows of its transform cannot be given exactly");
    }
  }
}

// Writes node i and, by recursion, its subtree. Values that a new node has anyway are left out,
// the identity transform among them. It has to run after SolveTransforms, since local is the
// identity until then.
Json Builder::NodeJson(int i) const {
  const Node& n = nodes[size_t(i)];
  Json j = Json::object();
  j["name"] = n.name;
  if (!n.object.is_null()) j["object"] = n.object;
  if (!IsIdentity(n.local)) j["transform"] = MatrixJson(n.local);
  if (n.material) j["material"] = *n.material;
  if (n.target) j["target"] = *n.target;
  if (!n.userProps.empty()) j["userProps"] = n.userProps;
  if (n.shadeVertexColors) j["shadeVertexColors"] = true;
  if (n.vertexColors) j["vertexColors"] = true;
  if (n.backfaceCull) j["backfaceCull"] = true;
  if (!n.children.empty()) {
    Json children = Json::array();
    for (int c : n.children) children.push_back(NodeJson(c));
    j["children"] = children;
  }
  return j;
}

Json Builder::Run() {
  Json doc = Json::object();
  doc["version"] = 1;
  Scene(doc);
  // Before the objects, because Geometry looks its material up by position in this list.
  for (const ZR_Object* r = m.materials.head; r; r = r->next)
    topMaterials.push_back(Material(*static_cast<const ZR_Material*>(r)));
  int index = 0;
  // A first pass for lastNeeded alone. index counts records of every type, as in the walk below,
  // or the two could not be compared. Later entries overwrite earlier ones, so the index of the
  // last child remains.
  for (const ZR_Object* r = m.objects.head; r; r = r->next, ++index)
    if (r->type == ZRID_GEOMOBJECT)
      if (const auto& p = static_cast<const ZR_GeoObject*>(r)->parentName) lastNeeded[*p] = index;
  index = 0;
  std::vector<std::pair<int, const ZR_GeoObject*>> meshes;
  for (const ZR_Object* r = m.objects.head; r; r = r->next, ++index) {
    switch (r->type) {
      case ZRID_GEOMOBJECT:
        Geometry(*static_cast<const ZR_GeoObject*>(r), index);
        meshes.emplace_back(open.back(), static_cast<const ZR_GeoObject*>(r));
        break;
      case ZRID_LIGHT:
        Light(*static_cast<const ZR_Light*>(r), index);
        break;
      case ZRID_CAMERA:
        Camera(*static_cast<const ZR_Camera*>(r), index);
        break;
      case ZRID_ATTACHMENTPT:
      case ZRID_DATA_TAG:
        UserData(*static_cast<const ZR_UserDataNode*>(r), index);
        break;
      case ZRID_HAVOK_SIMOBJECT:
        World(*static_cast<const ZR_HavokSimulation*>(r), doc);
        break;
      case ZRID_HAVOK_RBCOLLECTION:
        Collection(*static_cast<const ZR_HavokRBCollection*>(r));
        break;
      case ZRID_HAVOK_CONSTRAINTSOLVER:
        Solver(*static_cast<const ZR_HavokConstraintSolver*>(r), index);
        break;
      case ZRID_HAVOK_LINEAR_DASHPOT:
      case ZRID_HAVOK_ANGULAR_DASHPOT:
        Dashpot(*static_cast<const ZR_HavokDashpot*>(r), index);
        break;
      default:
        notes.push_back(Label(*r, index) + ": records of this type cannot be given in a scene file");
        break;
    }
  }
  // The order matters from here on: targets must be nodes before pivots are looked up by name and
  // before the transforms are solved.
  AddTargets();
  for (const auto& [i, pivot] : pivots)
    if (NodeNamed(pivot) >= 0) nodes[size_t(i)].object["paramBlocks"]["0"]["2"] = {{"node", pivot}};
  // A world record needs a physics collection in the scene.
  if (physicsWorld && !anyCollection) {
    const int i = AddNode("Physics World", -1);
    top.push_back(i);
    nodes[size_t(i)].object = {{"type", "helper"}, {"class", "clothCollection"}};
  }
  SolveTransforms();
  // Done late, because mirroring depends on the solved transforms of the node and its ancestors.
  // Dummies made of empty meshes are passed over.
  for (const auto& [i, g] : meshes) {
    if (nodes[size_t(i)].object.value("type", "") != "mesh") continue;
    // The exporter takes a mirrored node's corners backwards.
    const Matrix3 w = WorldOf(i, nodes[size_t(i)].local);
    // The triple product of the three axis rows has the determinant's sign. Scaled by -1 in x, the
    // cross product of (-1, 0, 0) and (0, 1, 0) is (0, 0, -1), and its product with (0, 0, 1) is
    // -1, so the corners are reversed.
    const bool mirrored = DotProd(w[2], CrossProd(w[0], w[1])) < 0.0f;
    std::string problem;
    nodes[size_t(i)].object = MeshJson(g->mesh, mirrored, problem);
    if (!problem.empty()) notes.push_back(nodes[size_t(i)].label + ": " + problem);
  }
  if (!materials.empty()) doc["materials"] = materials;
  if (!maps.empty()) doc["maps"] = maps;
  Json list = Json::array();
  for (int i : top) list.push_back(NodeJson(i));
  doc["nodes"] = list;
  // The JSON type keeps keys in insertion order, and World set this one during the walk; taking it
  // out and adding it again puts it after nodes. The copy is needed because erase destroys the
  // value.
  if (doc.contains("utilities")) {
    // Keep the top-level keys in the order the docs give them.
    Json utilities = doc["utilities"];
    doc.erase("utilities");
    doc["utilities"] = utilities;
  }
  return doc;
}

}  // namespace

Json SceneFromModel(const ZR_ModelFile& model, std::vector<std::string>& notes) {
  // Named, so that it lives until Run has returned; an unnamed temporary would end with this
  // statement.
  const TextComparison text(model.textForm);
  Builder builder(model, notes);
  return builder.Run();
}
