// Scene description files (docs/scene-files.md) into a live scene. Every error names the file
// and the JSON path of the offending value; unknown keys are errors.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

#include "host/scene/materials.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "host/loaders/json/helper_params.h"
#include "host/loaders/json/scene_json.h"

namespace host {
namespace {

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Child(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string Item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

const char* TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
  }
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Deeper hierarchies (of nodes, sub-materials or sub-maps) would exhaust the stack of every
// recursive walk of the tree.
constexpr int kMaxDepth = 1000;

// A named value of the file: what it is called and where it was first given.
template <class T>
struct Named {
  T* item;
  std::string path;
};

class Loader {
 public:
  Loader(std::string file, Scene& scene) : file(std::move(file)), scene(scene) {}
  void Load(const json& root);

 private:
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw LoadError(file + ": " + (path.empty() ? "" : path + ": ") + what);
  }
  [[noreturn]] void WrongType(const json& j, const std::string& path, const char* expected) const {
    Fail(path, std::string("expected ") + expected + ", got " + TypeName(j));
  }

  // An object with only the given keys.
  const json& Obj(const json& j, const std::string& path, std::initializer_list<const char*> keys) const {
    if (!j.is_object()) WrongType(j, path, "an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(Child(path, it.key()), "unknown key");
    }
    return j;
  }
  // When the object has the key that selects a form, no key of another form may stand beside it.
  void Alone(const json& obj, const std::string& path, const char* form, std::initializer_list<const char*> own) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool mine = it.key() == form;
      for (const char* k : own) mine = mine || it.key() == k;
      if (!mine && (it.key() == "matrix" || it.key() == "keys" || it.key() == "position" || it.key() == "rotation" ||
                    it.key() == "scale" || it.key() == "euler" || it.key() == "quat" || it.key() == "axis" || it.key() == "angle"))
        Fail(Child(path, it.key()), std::string("cannot be combined with \"") + form + "\"");
    }
  }
  static const json* Opt(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }
  const json& Req(const json& obj, const std::string& path, const char* key) const {
    const json* v = Opt(obj, key);
    if (!v) Fail(path, std::string("missing required key ") + Quoted(key));
    return *v;
  }
  const json& Arr(const json& j, const std::string& path) const {
    if (!j.is_array()) WrongType(j, path, "an array");
    return j;
  }
  double Num(const json& j, const std::string& path) const {
    if (!j.is_number()) WrongType(j, path, "a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) Fail(path, "number out of range");
    return v;
  }
  float Float(const json& j, const std::string& path) const {
    const double v = Num(j, path);
    if (std::fabs(v) > 3.4e38) Fail(path, "number out of range");
    return float(v);
  }
  // A whole number in [lo, hi].
  long long Int(const json& j, const std::string& path, long long lo, long long hi) const {
    const double v = Num(j, path);
    if (v != std::floor(v)) Fail(path, "expected a whole number, got " + j.dump());
    if (v < double(lo) || v > double(hi))
      Fail(path, j.dump() + " out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return (long long)v;
  }
  bool Bool(const json& j, const std::string& path) const {
    if (!j.is_boolean()) WrongType(j, path, "a boolean");
    return j.get<bool>();
  }
  std::string Str(const json& j, const std::string& path) const {
    if (!j.is_string()) WrongType(j, path, "a string");
    return j.get<std::string>();
  }
  Point3 Vec(const json& j, const std::string& path, size_t minCount = 3) const {
    if (!j.is_array() || j.size() < minCount || j.size() > 3)
      Fail(path, minCount == 3 ? "expected [x, y, z]" : "expected [u, v] or [u, v, w]");
    Point3 p;
    for (size_t i = 0; i < j.size(); ++i) p[int(i)] = Float(j[i], Item(path, i));
    return p;
  }
  // The common case without building paths: false sends the caller to the checking version.
  static bool FastVec(const json& j, Point3& p, size_t minCount = 3) {
    if (!j.is_array() || j.size() < minCount || j.size() > 3) return false;
    Point3 r;
    for (size_t i = 0; i < j.size(); ++i) {
      const json& c = j[i];
      if (!c.is_number()) return false;
      const double v = c.get<double>();
      if (!(std::fabs(v) <= 3.4e38)) return false;
      r[int(i)] = float(v);
    }
    p = r;
    return true;
  }
  static bool FastCorners(const json& f, size_t vertexCount, DWORD out[3]) {
    if (!f.is_array() || f.size() != 3) return false;
    for (size_t c = 0; c < 3; ++c) {
      const json& x = f[c];
      if (!x.is_number_unsigned() || x.get<unsigned long long>() >= vertexCount) return false;
      out[c] = DWORD(x.get<unsigned long long>());
    }
    return true;
  }
  // Points of a list.
  void Points(const json& arr, const std::string& path, std::vector<Point3>& out, size_t minCount = 3) const {
    Arr(arr, path);
    out.resize(arr.size());
    for (size_t i = 0; i < arr.size(); ++i)
      if (!FastVec(arr[i], out[i], minCount)) out[i] = Vec(arr[i], Item(path, i), minCount);
  }
  Color Col(const json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 3) Fail(path, "expected a colour [r, g, b]");
    return Color(Vec(j, path));
  }
  Class_ID ClassId(const json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 2) Fail(path, "expected a class ID [A, B]");
    return Class_ID(ULONG(Int(j[0], Item(path, 0), 0, 0xFFFFFFFFll)), ULONG(Int(j[1], Item(path, 1), 0, 0xFFFFFFFFll)));
  }
  // One of the names (its index), or a number when numbers are allowed.
  int Choice(const json& j, const std::string& path, std::initializer_list<const char*> names, bool numbers) const {
    if (numbers && j.is_number()) return int(Int(j, path, INT_MIN, INT_MAX));
    if (!j.is_string()) WrongType(j, path, numbers ? "a name or a number" : "a name");
    const std::string s = j.get<std::string>();
    int i = 0;
    std::string list;
    for (const char* n : names) {
      if (s == n) return i;
      list += (i ? ", " : "") + std::string(n);
      ++i;
    }
    Fail(path, "unknown value " + Quoted(s) + " (expected one of " + list + ")");
  }
  template <class F>
  void Each(const json& arr, const std::string& path, F f) const {
    Arr(arr, path);
    for (size_t i = 0; i < arr.size(); ++i) f(arr[i], Item(path, i), i);
  }

  void LoadScene(const json& j, const std::string& path);
  void LoadMap(const json& j, const std::string& path);
  void LoadMaterial(const json& j, const std::string& path);
  void LoadNode(const json& j, const std::string& path, Node* parent, int depth);
  Matrix3 LoadMatrix(const json& j, const std::string& path) const;
  void LoadTransform(const json& j, const std::string& path, Transform& t) const;
  void LoadPRS(const json& j, const std::string& path, TransformKey& key, bool keyed) const;
  Quat LoadRotation(const json& j, const std::string& path) const;
  Object* LoadObject(const json& j, const std::string& path);
  void LoadMesh(const json& j, const std::string& path, Mesh& mesh) const;
  void Corners(const json& f, const std::string& path, size_t vertexCount, DWORD out[3]) const;
  void LoadChannel(const json& j, const std::string& path, Mesh& mesh, int channel) const;
  void LoadBlocks(const json& j, const std::string& path, ObjectExtras& extras);
  void LoadUtility(const json& j, const std::string& path);
  void LoadUserProps(const json& j, const std::string& path, std::string& out) const;

  // Names resolved once everything is read.
  void NodeRef(const json& j, const std::string& path, std::function<void(Node*)> set, bool nullable);
  Texmap* MapRef(const std::string& name, const std::string& path) const;
  Mtl* MtlRef(const std::string& name, const std::string& path) const;
  // A name first given at path, or an error naming where it was given before.
  template <class T>
  void Register(std::map<std::string, Named<T>, std::less<>>& byName, const std::string& name, T* item,
                const std::string& path, const char* kind);
  // A list of names, null for an empty slot, each resolved by ref once everything is read.
  template <class T>
  void Names(const json& j, const std::string& path, std::vector<T*>& out,
             T* (Loader::*ref)(const std::string&, const std::string&) const);
  template <class T>
  void CheckNesting(const std::map<std::string, Named<T>, std::less<>>& byName, const char* kind, const char* subKey,
                    int (T::*count)(), T* (T::*sub)(int)) const;

  std::string file;
  Scene& scene;
  std::map<std::string, Named<Texmap>, std::less<>> mapsByName;
  std::map<std::string, Named<Mtl>, std::less<>> mtlsByName;
  std::map<std::string, std::string, std::less<>> nodePaths;  // name -> where given
  std::vector<std::function<void()>> pending;                 // reference resolution
};

void Loader::Load(const json& root) {
  Obj(root, "", {"version", "scene", "materials", "maps", "nodes", "utilities"});
  const json& version = Req(root, "", "version");
  if (!version.is_number()) WrongType(version, "version", "the number 1");
  if (version != 1) Fail("version", "unsupported version " + version.dump() + " (expected 1)");
  const json* sceneValues = Opt(root, "scene");
  if (const json* maps = Opt(root, "maps"))
    Each(*maps, "maps", [&](const json& m, const std::string& p, size_t) { LoadMap(m, p); });
  if (const json* mtls = Opt(root, "materials"))
    Each(*mtls, "materials", [&](const json& m, const std::string& p, size_t) { LoadMaterial(m, p); });
  if (sceneValues) LoadScene(*sceneValues, "scene");
  if (const json* nodes = Opt(root, "nodes"))
    Each(*nodes, "nodes", [&](const json& n, const std::string& p, size_t) {
      LoadNode(n, p, static_cast<Node*>(scene.GetRootNode()), 1);
    });
  if (const json* utilities = Opt(root, "utilities"))
    Each(*utilities, "utilities", [&](const json& u, const std::string& p, size_t) { LoadUtility(u, p); });
  for (auto& resolve : pending) resolve();
  CheckNesting(mtlsByName, "material", "subMaterials", &Mtl::NumSubMtls, &Mtl::GetSubMtl);
  CheckNesting(mapsByName, "map", "subMaps", &Texmap::NumSubTexmaps, &Texmap::GetSubTexmap);
}

void Loader::LoadScene(const json& j, const std::string& path) {
  Obj(j, path, {"fileName", "frameRate", "ticksPerFrame", "animationRange", "animationRangeTicks", "currentFrame",
                "background", "backgroundAnimated", "ambient", "ambientAnimated", "environmentMap", "units"});
  if (const json* v = Opt(j, "fileName")) scene.fileName = Str(*v, Child(path, "fileName"));
  if (const json* v = Opt(j, "frameRate")) scene.frameRate = int(Int(*v, Child(path, "frameRate"), 1, TIME_TICKSPERSEC));
  scene.ticksPerFrame = TIME_TICKSPERSEC / scene.frameRate;
  if (const json* v = Opt(j, "ticksPerFrame"))
    scene.ticksPerFrame = int(Int(*v, Child(path, "ticksPerFrame"), 1, TIME_TICKSPERSEC));
  const long long tpf = scene.ticksPerFrame;
  const long long maxFrame = INT_MAX / tpf;
  auto range = [&](const char* key, long long unit) {
    const json* v = Opt(j, key);
    if (!v) return;
    const std::string p = Child(path, key);
    if (!v->is_array() || v->size() != 2) Fail(p, "expected [start, end]");
    const long long lo = INT_MIN / unit, hi = INT_MAX / unit;
    const long long s = Int((*v)[0], Item(p, 0), lo, hi), e = Int((*v)[1], Item(p, 1), lo, hi);
    if (e < s) Fail(p, "the end comes before the start");
    scene.animRange = Interval(TimeValue(s * unit), TimeValue(e * unit));
  };
  scene.animRange = Interval(0, TimeValue(100 * tpf));
  if (Opt(j, "animationRange") && Opt(j, "animationRangeTicks"))
    Fail(Child(path, "animationRangeTicks"), "give animationRange or animationRangeTicks, not both");
  range("animationRange", tpf);
  range("animationRangeTicks", 1);
  if (const json* v = Opt(j, "currentFrame"))
    scene.time = TimeValue(Int(*v, Child(path, "currentFrame"), -maxFrame, maxFrame) * tpf);
  if (const json* v = Opt(j, "background")) scene.background = Col(*v, Child(path, "background"));
  if (const json* v = Opt(j, "backgroundAnimated")) scene.backgroundControl.animated = Bool(*v, Child(path, "backgroundAnimated"));
  if (const json* v = Opt(j, "ambient")) scene.ambient = Col(*v, Child(path, "ambient"));
  if (const json* v = Opt(j, "ambientAnimated")) scene.ambientControl.animated = Bool(*v, Child(path, "ambientAnimated"));
  if (const json* v = Opt(j, "environmentMap")) {
    const std::string p = Child(path, "environmentMap");
    scene.environmentMap = MapRef(Str(*v, p), p);
  }
  if (const json* v = Opt(j, "units")) {
    const std::string p = Child(path, "units");
    Obj(*v, p, {"system", "scale"});
    if (const json* s = Opt(*v, "system"))
      scene.unitSystem = Choice(*s, Child(p, "system"), {"inches", "feet", "miles", "millimeters", "centimeters", "meters"}, false);
    if (const json* s = Opt(*v, "scale")) {
      scene.unitScale = Num(*s, Child(p, "scale"));
      if (!(scene.unitScale > 0)) Fail(Child(p, "scale"), s->dump() + " out of range (must be greater than 0)");
    }
  }
}

Texmap* Loader::MapRef(const std::string& name, const std::string& path) const {
  auto it = mapsByName.find(name);
  if (it == mapsByName.end()) Fail(path, "no map named " + Quoted(name));
  return it->second.item;
}

Mtl* Loader::MtlRef(const std::string& name, const std::string& path) const {
  auto it = mtlsByName.find(name);
  if (it == mtlsByName.end()) Fail(path, "no material named " + Quoted(name));
  return it->second.item;
}

void Loader::LoadMap(const json& j, const std::string& path) {
  Obj(j, path, {"name", "class", "classId", "className", "file", "uvGen", "invert", "colorMap", "filter", "subMaps"});
  const std::string name = Str(Req(j, path, "name"), Child(path, "name"));
  const int kind = Opt(j, "class") ? Choice(j["class"], Child(path, "class"), {"bitmap", "other"}, false) : 0;
  std::vector<Texmap*>* subMaps = nullptr;
  Texmap* map = nullptr;
  if (kind == 0) {
    for (const char* key : {"classId"})
      if (Opt(j, key)) Fail(Child(path, key), "only a map of class \"other\" takes a classId");
    auto bitmap = std::make_unique<HostBitmap>();
    bitmap->name = name;
    if (const json* v = Opt(j, "className")) bitmap->className = Str(*v, Child(path, "className"));
    if (const json* v = Opt(j, "file")) bitmap->file = Str(*v, Child(path, "file"));
    if (const json* v = Opt(j, "invert")) bitmap->texout.invert = Bool(*v, Child(path, "invert"));
    if (const json* v = Opt(j, "colorMap")) bitmap->texout.colorMap = Bool(*v, Child(path, "colorMap"));
    if (const json* v = Opt(j, "filter")) bitmap->filter = Choice(*v, Child(path, "filter"), {"pyramidal", "summedArea", "none"}, false);
    if (const json* v = Opt(j, "uvGen")) {
      const std::string p = Child(path, "uvGen");
      if (v->is_null()) {
        bitmap->uvGen.reset();
      } else {
        Obj(*v, p, {"mapping", "uOffset", "vOffset", "uTiling", "vTiling", "angle", "blur", "blurOffset", "noiseAmount",
                    "noiseSize", "noiseLevels", "noisePhase", "mapChannel"});
        HostUVGen& g = *bitmap->uvGen;
        if (const json* m = Opt(*v, "mapping"))
          g.mapping = Choice(*m, Child(p, "mapping"), {"explicit", "spherical", "cylindrical", "shrinkwrap", "screen"}, false);
        const std::pair<const char*, float*> floats[] = {
            {"uOffset", &g.uOffset}, {"vOffset", &g.vOffset}, {"uTiling", &g.uTiling}, {"vTiling", &g.vTiling},
            {"angle", &g.angle}, {"blur", &g.blur}, {"blurOffset", &g.blurOffset}, {"noiseAmount", &g.noiseAmount},
            {"noiseSize", &g.noiseSize}, {"noisePhase", &g.noisePhase}};
        for (const auto& [key, out] : floats)
          if (const json* f = Opt(*v, key)) *out = Float(*f, Child(p, key));
        g.angle = DegToRad(g.angle);  // the host keeps its angles in radians
        if (const json* f = Opt(*v, "noiseLevels")) g.noiseLevels = int(Int(*f, Child(p, "noiseLevels"), 1, 10));
        if (const json* f = Opt(*v, "mapChannel")) g.mapChannel = int(Int(*f, Child(p, "mapChannel"), 1, MAX_MESHMAPS - 1));
      }
    }
    subMaps = &bitmap->subMaps;
    map = scene.Own(std::move(bitmap));
  } else {
    for (const char* key : {"file", "uvGen", "invert", "colorMap", "filter"})
      if (Opt(j, key)) Fail(Child(path, key), "only a bitmap map takes this key");
    auto other = std::make_unique<OtherMap>();
    other->name = name;
    other->classId = ClassId(Req(j, path, "classId"), Child(path, "classId"));
    // The exporter takes a map of the bitmap class for a bitmap map; another map cannot pose as one.
    if (other->classId == Class_ID(BMTEX_CLASS_ID, 0))
      Fail(Child(path, "classId"), "[576, 0] is the bitmap map's class: use \"class\": \"bitmap\"");
    other->className = Str(Req(j, path, "className"), Child(path, "className"));
    subMaps = &other->subMaps;
    map = scene.Own(std::move(other));
  }
  Register(mapsByName, name, map, path, "map");
  scene.maps.push_back(map);
  if (const json* v = Opt(j, "subMaps")) Names(*v, Child(path, "subMaps"), *subMaps, &Loader::MapRef);
}

void Loader::LoadMaterial(const json& j, const std::string& path) {
  Obj(j, path, {"name", "class", "classId", "className", "ambient", "diffuse", "specular", "shininess",
                "shininessStrength", "transparency", "wireSize", "opacityFalloff", "selfIllum", "shading", "twoSided",
                "wire", "wireUnits", "faceMap", "soften", "falloffOut", "transparencyType", "maps", "subMaterials"});
  const std::string name = Str(Req(j, path, "name"), Child(path, "name"));
  const int kind = Opt(j, "class") ? Choice(j["class"], Child(path, "class"), {"standard", "multi", "other"}, false) : 0;
  MtlValues* v = nullptr;
  Mtl* mtl = nullptr;
  if (kind == 0) {
    auto std = std::make_unique<StandardMtl>();
    v = &std->v;
    mtl = scene.Own(std::move(std));
  } else {
    auto other = std::make_unique<OtherMtl>();
    v = &other->v;
    mtl = scene.Own(std::move(other));
  }
  v->name = name;
  if (kind == 1) v->classId = Class_ID(MULTI_CLASS_ID, 0), v->className = "Multi/Sub-Object";
  if (kind == 2) {
    v->classId = ClassId(Req(j, path, "classId"), Child(path, "classId"));
    // The exporter takes a material of the standard class for a standard material.
    if (v->classId == Class_ID(DMTL_CLASS_ID, 0))
      Fail(Child(path, "classId"), "[2, 0] is the standard material's class: use \"class\": \"standard\"");
    Req(j, path, "className");
  } else if (Opt(j, "classId")) {
    Fail(Child(path, "classId"), "only a material of class \"other\" takes a classId");
  }
  if (const json* c = Opt(j, "className")) v->className = Str(*c, Child(path, "className"));
  const std::pair<const char*, Color*> colours[] = {{"ambient", &v->ambient}, {"diffuse", &v->diffuse}, {"specular", &v->specular}};
  for (const auto& [key, out] : colours)
    if (const json* c = Opt(j, key)) *out = Col(*c, Child(path, key));
  const std::pair<const char*, float*> floats[] = {
      {"shininess", &v->shininess}, {"shininessStrength", &v->shininessStrength}, {"transparency", &v->transparency},
      {"wireSize", &v->wireSize}, {"opacityFalloff", &v->opacityFalloff}, {"selfIllum", &v->selfIllum}};
  for (const auto& [key, out] : floats)
    if (const json* c = Opt(j, key)) *out = Float(*c, Child(path, key));
  const std::pair<const char*, bool*> flags[] = {{"twoSided", &v->twoSided}, {"wire", &v->wire}, {"wireUnits", &v->wireUnits},
                                                 {"faceMap", &v->faceMap},   {"soften", &v->soften}, {"falloffOut", &v->falloffOut}};
  for (const auto& [key, out] : flags)
    if (const json* c = Opt(j, key)) *out = Bool(*c, Child(path, key));
  if (const json* c = Opt(j, "shading")) v->shading = Choice(*c, Child(path, "shading"), {"constant", "phong", "metal", "blinn"}, true);
  if (const json* c = Opt(j, "transparencyType"))
    v->transparencyType = Choice(*c, Child(path, "transparencyType"), {"subtractive", "additive", "filter"}, true);
  if (const json* maps = Opt(j, "maps")) {
    static const char* const slotNames[kMapSlots] = {"ambient", "diffuse", "specular", "shininess", "shininessStrength", "selfIllum",
                                                     "opacity", "filterColor", "bump", "reflection", "refraction", "displacement"};
    const std::string mp = Child(path, "maps");
    if (!maps->is_object()) WrongType(*maps, mp, "an object");
    for (auto it = maps->begin(); it != maps->end(); ++it) {
      const std::string sp = Child(mp, it.key());
      int slot = -1;
      for (int s = 0; s < kMapSlots; ++s)
        if (it.key() == slotNames[s]) slot = s;
      if (slot < 0) Fail(sp, "unknown map slot");
      Obj(it.value(), sp, {"map", "amount", "enabled"});
      MapSlot& ms = v->slots[slot];
      const std::string np = Child(sp, "map");
      ms.map = MapRef(Str(Req(it.value(), sp, "map"), np), np);
      if (const json* a = Opt(it.value(), "amount")) ms.amount = Float(*a, Child(sp, "amount"));
      if (const json* e = Opt(it.value(), "enabled")) ms.enabled = Bool(*e, Child(sp, "enabled"));
      v->hasMaps = true;
    }
  }
  Register(mtlsByName, name, mtl, path, "material");
  scene.materials.push_back(mtl);
  if (const json* subs = Opt(j, "subMaterials"))
    Names(*subs, Child(path, "subMaterials"), v->subMaterials, &Loader::MtlRef);
}

template <class T>
void Loader::Register(std::map<std::string, Named<T>, std::less<>>& byName, const std::string& name, T* item,
                      const std::string& path, const char* kind) {
  auto [it, fresh] = byName.emplace(name, Named<T>{item, path});
  if (!fresh)
    Fail(Child(path, "name"), std::string("duplicate ") + kind + " name " + Quoted(name) + " (first at " + it->second.path + ")");
}

template <class T>
void Loader::Names(const json& j, const std::string& path, std::vector<T*>& out,
                   T* (Loader::*ref)(const std::string&, const std::string&) const) {
  Arr(j, path);
  out.assign(j.size(), nullptr);
  for (size_t i = 0; i < j.size(); ++i) {
    if (j[i].is_null()) continue;
    const std::string ip = Item(path, i), name = Str(j[i], ip);
    pending.push_back([this, &out, i, name, ip, ref] { out[i] = (this->*ref)(name, ip); });
  }
}

// A material or map that contains itself would send every reader of the tree round for ever,
// and one nested too deeply would exhaust the stack of every recursive reader.
template <class T>
void Loader::CheckNesting(const std::map<std::string, Named<T>, std::less<>>& byName, const char* kind,
                          const char* subKey, int (T::*count)(), T* (T::*sub)(int)) const {
  struct State {
    bool open = true;
    int height = 1;  // levels from this one down, once done
  };
  std::map<const T*, State> seen;
  // depth: the level of item on the path walked so far (1 for where the walk starts).
  std::function<int(T*, const std::string&, int)> visit = [&](T* item, const std::string& path, int depth) {
    auto [it, fresh] = seen.emplace(item, State{});
    if (!fresh && it->second.open) Fail(path, std::string(kind) + " " + Quoted(item->GetName()) + " would contain itself");
    if (depth - 1 + it->second.height > kMaxDepth)
      Fail(path, std::string(kind) + "s nest deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!fresh) return it->second.height;
    const std::string subs = byName.at(item->GetName()).path + "." + subKey;
    int height = 1;
    for (int i = 0; i < (item->*count)(); ++i)
      if (T* s = (item->*sub)(i)) height = std::max(height, 1 + visit(s, Item(subs, size_t(i)), depth + 1));
    it->second = State{false, height};
    return height;
  };
  for (const auto& [name, named] : byName) visit(named.item, named.path, 1);
}

void Loader::NodeRef(const json& j, const std::string& path, std::function<void(Node*)> set, bool nullable) {
  if (j.is_null() && nullable) return;
  const std::string name = Str(j, path);
  pending.push_back([this, set = std::move(set), name, path] {
    Node* n = scene.FindHostNode(name);
    if (!n) Fail(path, "no node named " + Quoted(name));
    set(n);
  });
}

void Loader::LoadNode(const json& j, const std::string& path, Node* parent, int depth) {
  if (depth > kMaxDepth) Fail(path, "nodes nest deeper than " + std::to_string(kMaxDepth) + " levels");
  Obj(j, path, {"name", "object", "transform", "objectOffset", "material", "target", "selected", "userProps",
                "shadeVertexColors", "vertexColors", "backfaceCull", "children"});
  const std::string np = Child(path, "name");
  const std::string name = Str(Req(j, path, "name"), np);
  auto [it, fresh] = nodePaths.emplace(name, path);
  if (!fresh) Fail(np, "duplicate node name " + Quoted(name) + " (first at " + it->second + ")");
  Node* node = scene.NewNode(name);
  parent->AddChild(node);
  if (const json* v = Opt(j, "transform")) LoadTransform(*v, Child(path, "transform"), node->transform);
  if (const json* v = Opt(j, "objectOffset")) {
    TransformKey k;
    LoadPRS(*v, Child(path, "objectOffset"), k, false);
    node->offsetPosition = k.position, node->offsetRotation = k.rotation, node->offsetScale = k.scale;
  }
  if (const json* v = Opt(j, "material")) {
    if (!v->is_null()) node->material = MtlRef(Str(*v, Child(path, "material")), Child(path, "material"));
  }
  if (const json* v = Opt(j, "target")) {
    const std::string tp = Child(path, "target");
    NodeRef(*v, tp, [this, node, tp](Node* n) {
      if (n == node) Fail(tp, "a node cannot be its own target");
      node->target = n;
    }, true);
  }
  const std::pair<const char*, bool*> flags[] = {{"selected", &node->selected}, {"shadeVertexColors", &node->shadeVertexColors},
                                                 {"vertexColors", &node->vertexColors}, {"backfaceCull", &node->backfaceCull}};
  for (const auto& [key, out] : flags)
    if (const json* v = Opt(j, key)) *out = Bool(*v, Child(path, key));
  if (const json* v = Opt(j, "userProps")) LoadUserProps(*v, Child(path, "userProps"), node->userProps);
  if (const json* v = Opt(j, "object")) node->object = LoadObject(*v, Child(path, "object"));
  if (const json* v = Opt(j, "children"))
    Each(*v, Child(path, "children"), [&](const json& c, const std::string& p, size_t) { LoadNode(c, p, node, depth + 1); });
}

void Loader::LoadUserProps(const json& j, const std::string& path, std::string& out) const {
  if (j.is_string()) {
    out = j.get<std::string>();
    return;
  }
  if (!j.is_object()) WrongType(j, path, "a string or an object");
  out.clear();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string p = Child(path, it.key());
    if (it.key().find_first_of("=\r\n") != std::string::npos) Fail(p, "a key cannot hold \"=\" or a line break");
    std::string value;
    if (it->is_string())
      value = it->get<std::string>();
    else if (it->is_number() || it->is_boolean())
      value = it->dump();
    else
      WrongType(*it, p, "a string, a number or a boolean");
    if (value.find_first_of("\r\n") != std::string::npos) Fail(p, "a value cannot hold a line break");
    if (!out.empty()) out += "\r\n";
    out += it.key() + " = " + value;
  }
}

Matrix3 Loader::LoadMatrix(const json& j, const std::string& path) const {
  if (!j.is_array() || j.size() != 4) Fail(path, "expected four rows [[ax, ay, az], [bx, by, bz], [cx, cy, cz], [tx, ty, tz]]");
  Matrix3 m;
  for (size_t i = 0; i < 4; ++i) m[int(i)] = Vec(j[i], Item(path, i));
  return m;
}

Quat Loader::LoadRotation(const json& j, const std::string& path) const {
  if (!j.is_object() || j.size() == 0) WrongType(j, path, "a rotation {\"axis\", \"angle\"}, {\"euler\"} or {\"quat\"}");
  if (Opt(j, "euler")) {
    Alone(j, path, "euler", {});
    Obj(j, path, {"euler"});
    const Point3 e = Vec(j["euler"], Child(path, "euler"));
    return Quat(RotateXMatrix(DegToRad(e.x)) * RotateYMatrix(DegToRad(e.y)) * RotateZMatrix(DegToRad(e.z))).Normalize();
  }
  if (Opt(j, "quat")) {
    Alone(j, path, "quat", {});
    Obj(j, path, {"quat"});
    const std::string p = Child(path, "quat");
    const json& q = j["quat"];
    if (!q.is_array() || q.size() != 4) Fail(p, "expected [x, y, z, w]");
    Quat r(Float(q[0], Item(p, 0)), Float(q[1], Item(p, 1)), Float(q[2], Item(p, 2)), Float(q[3], Item(p, 3)));
    if (r.x == 0 && r.y == 0 && r.z == 0 && r.w == 0) Fail(p, "a rotation quaternion cannot be zero");
    return r.Normalize();
  }
  Obj(j, path, {"axis", "angle"});
  const Point3 axis = Vec(Req(j, path, "axis"), Child(path, "axis"));
  if (axis.LengthSquared() == 0.0f) Fail(Child(path, "axis"), "a rotation axis cannot be zero");
  return QFromAngAxis(DegToRad(Float(Req(j, path, "angle"), Child(path, "angle"))), axis);
}

void Loader::LoadPRS(const json& j, const std::string& path, TransformKey& key, bool keyed) const {
  if (keyed)
    Obj(j, path, {"frame", "position", "rotation", "scale"});
  else
    Obj(j, path, {"position", "rotation", "scale"});
  if (const json* v = Opt(j, "position")) key.position = Vec(*v, Child(path, "position"));
  if (const json* v = Opt(j, "rotation")) key.rotation = LoadRotation(*v, Child(path, "rotation"));
  if (const json* v = Opt(j, "scale")) key.scale = Vec(*v, Child(path, "scale"));
}

void Loader::LoadTransform(const json& j, const std::string& path, Transform& t) const {
  if (!j.is_object()) WrongType(j, path, "an object");
  if (Opt(j, "matrix")) {
    Alone(j, path, "matrix", {});
    Obj(j, path, {"matrix"});
    t.matrix = LoadMatrix(j["matrix"], Child(path, "matrix"));
    return;
  }
  if (Opt(j, "keys")) {
    Alone(j, path, "keys", {});
    Obj(j, path, {"keys"});
    const std::string kp = Child(path, "keys");
    const long long maxFrame = INT_MAX / scene.ticksPerFrame;
    Each(j["keys"], kp, [&](const json& k, const std::string& p, size_t) {
      TransformKey key;
      LoadPRS(k, p, key, true);
      key.time = TimeValue(Int(Req(k, p, "frame"), Child(p, "frame"), -maxFrame, maxFrame) * scene.ticksPerFrame);
      if (!t.keys.empty() && key.time <= t.keys.back().time) Fail(Child(p, "frame"), "keys must come in increasing frame order");
      t.keys.push_back(key);
    });
    if (t.keys.empty()) Fail(kp, "an animated transform needs at least one key");
    return;
  }
  TransformKey key;
  LoadPRS(j, path, key, false);
  t.matrix = ComposeTransform(key.position, key.rotation, key.scale);
}

void Loader::Corners(const json& f, const std::string& path, size_t vertexCount, DWORD out[3]) const {
  if (!f.is_array() || f.size() != 3)
    Fail(path, "a face has 3 vertex indices, got " + (f.is_array() ? std::to_string(f.size()) : std::string(TypeName(f))));
  for (size_t c = 0; c < 3; ++c) {
    const long long idx = Int(f[c], Item(path, c), 0, 0xFFFFFFFFll);
    if (idx >= (long long)vertexCount)
      Fail(path, "vertex index " + std::to_string(idx) + " out of range (" + Count(vertexCount, "vertex", "vertices") + ")");
    out[c] = DWORD(idx);
  }
}

void Loader::LoadChannel(const json& j, const std::string& path, Mesh& mesh, int channel) const {
  Obj(j, path, {"vertices", "faces"});
  MeshMap& map = mesh.Map(channel);
  if (map.supported) Fail(path, "map channel " + std::to_string(channel) + " is given twice");
  const std::string vp = Child(path, "vertices"), fp = Child(path, "faces");
  Points(Req(j, path, "vertices"), vp, map.tv, channel == 0 ? 3 : 2);  // colours [r, g, b]; [u, v] or [u, v, w]
  const json& faces = Arr(Req(j, path, "faces"), fp);
  if (faces.size() != mesh.faces.size())
    Fail(fp, "has " + Count(faces.size(), "entry", "entries") + ", the mesh has " + Count(mesh.faces.size(), "face", "faces"));
  map.tf.resize(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
    if (!FastCorners(faces[i], map.tv.size(), map.tf[i].t)) Corners(faces[i], Item(fp, i), map.tv.size(), map.tf[i].t);
  map.supported = true;
}

void Loader::LoadMesh(const json& j, const std::string& path, Mesh& mesh) const {
  const std::string vp = Child(path, "vertices"), fp = Child(path, "faces");
  Points(Req(j, path, "vertices"), vp, mesh.verts);
  const size_t nv = mesh.verts.size();
  const json& faces = Arr(Req(j, path, "faces"), fp);
  mesh.faces.resize(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    Face& face = mesh.faces[i];
    if (!FastCorners(faces[i], nv, face.v)) Corners(faces[i], Item(fp, i), nv, face.v);
    face.smGroup = 1;
  }
  auto perFace = [&](const char* key, long long hi, const std::function<void(Face&, long long)>& set) {
    const json* v = Opt(j, key);
    if (!v) return;
    const std::string p = Child(path, key);
    Arr(*v, p);
    if (v->size() != mesh.faces.size())
      Fail(p, "has " + Count(v->size(), "entry", "entries") + ", the mesh has " + Count(mesh.faces.size(), "face", "faces"));
    for (size_t i = 0; i < v->size(); ++i) {
      const json& x = (*v)[i];
      const bool fast = x.is_number_unsigned() && x.get<unsigned long long>() <= (unsigned long long)hi;
      set(mesh.faces[i], fast ? (long long)x.get<unsigned long long>() : Int(x, Item(p, i), 0, hi));
    }
  };
  perFace("smoothingGroups", 0xFFFFFFFFll, [](Face& f, long long g) { f.smGroup = DWORD(g); });
  perFace("materialIds", 0xFFFF, [](Face& f, long long id) { f.setMatID(MtlID(id)); });
  if (const json* v = Opt(j, "uv")) LoadChannel(*v, Child(path, "uv"), mesh, 1);
  if (const json* v = Opt(j, "vertexColors")) LoadChannel(*v, Child(path, "vertexColors"), mesh, 0);
  if (const json* v = Opt(j, "mapChannels")) {
    const std::string p = Child(path, "mapChannels");
    if (!v->is_object()) WrongType(*v, p, "an object");
    for (auto it = v->begin(); it != v->end(); ++it) {
      const std::string cp = Child(p, it.key());
      int channel = -1;
      if (!it.key().empty() && it.key().size() <= 2 && it.key().find_first_not_of("0123456789") == std::string::npos)
        channel = std::stoi(it.key());
      if (channel < 0 || channel >= MAX_MESHMAPS) Fail(cp, "a map channel is a number from 0 to " + std::to_string(MAX_MESHMAPS - 1));
      LoadChannel(it.value(), cp, mesh, channel);
    }
  }
  if (const json* v = Opt(j, "specifiedNormals")) {
    const std::string p = Child(path, "specifiedNormals");
    Arr(*v, p);
    if (v->size() != nv) Fail(p, "has " + Count(v->size(), "entry", "entries") + ", the mesh has " + Count(nv, "vertex", "vertices"));
    Each(*v, p, [&](const json& n, const std::string& ip, size_t i) {
      if (!n.is_null()) mesh.setSpecifiedNormal(int(i), Vec(n, ip));
    });
  }
}

struct HelperClass {
  const char* name;
  Class_ID cid;
  const char* className;
  bool collection;
};
const HelperClass kHelpers[] = {
    {"dummy", Class_ID(DUMMY_CLASS_ID, 0), "Dummy", false},
    {"point", Class_ID(POINTHELP_CLASS_ID, 0), "Point", false},
    {"dataTag", DATATAG_CLASS_ID, "DataTag", false},
    {"grid", Class_ID(GRIDHELP_CLASS_ID, 0), "Grid", false},
    {"tape", Class_ID(TAPEHELP_CLASS_ID, 0), "Tape", false},
    {"protractor", Class_ID(PROTHELP_CLASS_ID, 0), "Protractor", false},
    {"compass", Class_ID(COMPASS_CLASS_ID, 0), "Compass", false},
    {"rigidBodyCollection", HK_RBCOLLECTION_CLASS_ID, "RBCollection", true},
    {"clothCollection", HK_CLOTHCOLLECTION_CLASS_ID, "ClothCollection", true},
    {"softBodyCollection", HK_SOFTCOLLECTION_CLASS_ID, "SoftBodyCollection", true},
    {"ropeCollection", HK_ROPECOLLECTION_CLASS_ID, "RopeCollection", true},
    {"deformableCollection", HK_DEFORMCOLLECTION_CLASS_ID, "DeformableCollection", true},
    {"constraintSolver", HK_CONSTRAINTSOLVER_CLASS_ID, "CSolver", false},
    {"wheel", HK_WHEEL_CLASS_ID, "Wheel", false},
    {"hinge", HK_HINGE_CLASS_ID, "Hinge", false},
    {"pointToPoint", HK_PTTOPT_CLASS_ID, "PointToPoint", false},
    {"prismatic", HK_PRISMATIC_CLASS_ID, "Prismatic", false},
    {"carWheel", HK_CARWHEEL_CLASS_ID, "CarWheel", false},
    {"dashpot", HK_DASHPOT_CLASS_ID, "Dashpot", false},
    {"spring", HK_SPRING_CLASS_ID, "Spring", false},
    {"plane", HK_PLANE_CLASS_ID, "Plane", false},
};

Object* Loader::LoadObject(const json& j, const std::string& path) {
  if (!j.is_object()) WrongType(j, path, "an object");
  const std::string tp = Child(path, "type");
  const int type = Choice(Req(j, path, "type"), tp,
                          {"mesh", "box", "sphere", "cylinder", "plane", "shape", "light", "camera", "helper", "generic"}, false);
  ObjectExtras* extras = nullptr;
  Object* obj = nullptr;
  // The scene owns the new object; its parameter blocks come last.
  auto keep = [&](auto made) {
    extras = &made->extras;
    obj = scene.Own(std::move(made));
  };
  auto f = [&](const char* key, float& out, bool positive = false) {
    if (const json* v = Opt(j, key)) {
      out = Float(*v, Child(path, key));
      if (positive && !(out > 0.0f)) Fail(Child(path, key), v->dump() + " out of range (must be greater than 0)");
    }
  };
  auto segments = [&](int def, int lo) {
    const json* v = Opt(j, "segments");
    return v ? int(Int(*v, Child(path, "segments"), lo, 200)) : def;
  };
  switch (type) {
    case 0: {
      Obj(j, path, {"type", "paramBlocks", "vertices", "faces", "smoothingGroups", "materialIds", "uv", "mapChannels",
                    "vertexColors", "specifiedNormals"});
      auto mesh = std::make_unique<MeshObject>();
      LoadMesh(j, path, mesh->mesh);
      keep(std::move(mesh));
      break;
    }
    case 1: {
      Obj(j, path, {"type", "paramBlocks", "size", "segments"});
      Point3 size(25.0f, 25.0f, 25.0f);
      if (const json* v = Opt(j, "size")) {
        size = Vec(*v, Child(path, "size"));
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) Fail(Child(path, "size"), "sizes must be greater than 0");
      }
      auto box = std::make_unique<ProceduralObject>(BOX_CLASS_ID, "Box");
      BuildBox(box->mesh, size, segments(1, 1));
      keep(std::move(box));
      break;
    }
    case 2: {
      Obj(j, path, {"type", "paramBlocks", "radius", "segments"});
      float radius = 25.0f;
      f("radius", radius, true);
      auto sphere = std::make_unique<ProceduralObject>(SPHERE_CLASS_ID, "Sphere");
      BuildSphere(sphere->mesh, radius, segments(16, 4));
      keep(std::move(sphere));
      break;
    }
    case 3: {
      Obj(j, path, {"type", "paramBlocks", "radius", "height", "segments"});
      float radius = 15.0f, height = 25.0f;
      f("radius", radius, true);
      f("height", height, true);
      auto cyl = std::make_unique<ProceduralObject>(CYLINDER_CLASS_ID, "Cylinder");
      BuildCylinder(cyl->mesh, radius, height, segments(18, 3));
      keep(std::move(cyl));
      break;
    }
    case 4: {
      Obj(j, path, {"type", "paramBlocks", "size", "segments"});
      float w = 50.0f, l = 50.0f;
      if (const json* v = Opt(j, "size")) {
        const std::string p = Child(path, "size");
        if (!v->is_array() || v->size() != 2) Fail(p, "expected [width, length]");
        w = Float((*v)[0], Item(p, 0)), l = Float((*v)[1], Item(p, 1));
        if (w <= 0 || l <= 0) Fail(p, "sizes must be greater than 0");
      }
      auto plane = std::make_unique<ProceduralObject>(PLANE_CLASS_ID, "Plane");
      BuildPlane(plane->mesh, w, l, segments(1, 1));
      keep(std::move(plane));
      break;
    }
    case 5: {
      Obj(j, path, {"type", "paramBlocks"});
      auto shape = std::make_unique<ShapeObject>();
      keep(std::move(shape));
      break;
    }
    case 6: {
      Obj(j, path, {"type", "paramBlocks", "kind", "color", "intensity", "hotspot", "falloff", "aspect", "farAttenuation",
                    "shadows", "on", "spotShape", "targetDistance"});
      auto light = std::make_unique<HostLight>();
      LightState& s = light->state;
      s.type = Opt(j, "kind") ? Choice(j["kind"], Child(path, "kind"), {"omni", "spot", "directional", "ambient"}, false) : OMNI_LGT;
      s.hotsize = 43.0f, s.fallsize = 45.0f;
      if (const json* v = Opt(j, "color")) s.color = Col(*v, Child(path, "color"));
      f("intensity", s.intens);
      f("hotspot", s.hotsize);
      f("falloff", s.fallsize);
      f("aspect", s.aspect);
      f("targetDistance", light->targetDistance);
      if (const json* v = Opt(j, "farAttenuation")) {
        const std::string p = Child(path, "farAttenuation");
        Obj(*v, p, {"use", "start", "end"});
        if (const json* u = Opt(*v, "use")) s.useAtten = Bool(*u, Child(p, "use"));
        if (const json* u = Opt(*v, "start")) s.attenStart = Float(*u, Child(p, "start"));
        if (const json* u = Opt(*v, "end")) s.attenEnd = Float(*u, Child(p, "end"));
      }
      if (const json* v = Opt(j, "shadows")) light->shadowMethod = Choice(*v, Child(path, "shadows"), {"none", "map", "raytraced"}, true);
      s.shadow = light->shadowMethod != 0;
      if (const json* v = Opt(j, "on")) s.on = Bool(*v, Child(path, "on"));
      if (const json* v = Opt(j, "spotShape")) s.shape = Choice(*v, Child(path, "spotShape"), {"rect", "circle"}, false);
      static const char* const names[] = {"Omni", "Target Spot", "Directional", "Ambient"};
      light->extras.className = names[s.type];
      keep(std::move(light));
      break;
    }
    case 7: {
      Obj(j, path, {"type", "paramBlocks", "fov", "manualClip", "hither", "yon", "environmentRange", "targetDistance"});
      auto camera = std::make_unique<HostCamera>();
      CameraState& s = camera->state;
      float fov = 45.0f;
      f("fov", fov);
      if (!(fov > 0.0f && fov < 180.0f)) Fail(Child(path, "fov"), json(fov).dump() + " out of range (0 to 180 degrees)");
      s.fov = DegToRad(fov);
      if (const json* v = Opt(j, "manualClip")) s.manualClip = Bool(*v, Child(path, "manualClip"));
      f("hither", s.hither);
      f("yon", s.yon);
      f("targetDistance", s.tdist);
      if (const json* v = Opt(j, "environmentRange")) {
        const std::string p = Child(path, "environmentRange");
        if (!v->is_array() || v->size() != 2) Fail(p, "expected [near, far]");
        s.nearRange = Float((*v)[0], Item(p, 0)), s.farRange = Float((*v)[1], Item(p, 1));
      }
      keep(std::move(camera));
      break;
    }
    case 8: {
      Obj(j, path, {"type", "paramBlocks", "class", "classId", "className", "disabledPairs"});
      const HelperClass* known = nullptr;
      Class_ID cid;
      if (const json* v = Opt(j, "class")) {
        const std::string p = Child(path, "class");
        const std::string name = Str(*v, p);
        for (const HelperClass& h : kHelpers)
          if (name == h.name) known = &h;
        if (!known) {
          std::string list;
          for (const HelperClass& h : kHelpers) list += (list.empty() ? "" : ", ") + std::string(h.name);
          Fail(p, "unknown helper class " + Quoted(name) + " (expected one of " + list + ")");
        }
        cid = known->cid;
        if (Opt(j, "classId")) Fail(Child(path, "classId"), "give class or classId, not both");
      } else if (const json* v = Opt(j, "classId")) {
        cid = ClassId(*v, Child(path, "classId"));
        for (const HelperClass& h : kHelpers)
          if (h.cid == cid) known = &h;
      } else {
        Fail(path, "missing required key \"class\" (or \"classId\")");
      }
      auto helper = std::make_unique<HostHelper>(cid);
      helper->extras.className = known ? known->className : "";
      if (const json* v = Opt(j, "className")) helper->extras.className = Str(*v, Child(path, "className"));
      if (const json* v = Opt(j, "disabledPairs")) {
        const std::string p = Child(path, "disabledPairs");
        if (!known || !known->collection) Fail(p, "only a physics collection takes disabledPairs");
        Arr(*v, p);
        helper->disabledPairs.assign(v->size(), {nullptr, nullptr});
        for (size_t i = 0; i < v->size(); ++i) {
          const std::string ip = Item(p, i);
          const json& pair = (*v)[i];
          if (!pair.is_array() || pair.size() != 2) Fail(ip, "expected a pair of node names [\"A\", \"B\"]");
          auto& slot = helper->disabledPairs[i];
          NodeRef(pair[0], Item(ip, 0), [&slot](Node* n) { slot.first = n; }, false);
          NodeRef(pair[1], Item(ip, 1), [&slot](Node* n) { slot.second = n; }, false);
        }
      }
      keep(std::move(helper));
      break;
    }
    default: {
      Obj(j, path, {"type", "paramBlocks", "superClass", "classId", "className"});
      const SClass_ID sid = SClass_ID(Int(Req(j, path, "superClass"), Child(path, "superClass"), 0, 0xFFFFFFFFll));
      // Objects of these super classes are lights and cameras to the exporter: they need their kinds' state.
      if (sid == LIGHT_CLASS_ID || sid == CAMERA_CLASS_ID)
        Fail(Child(path, "superClass"), std::string("a generic object cannot have the ") +
                                            (sid == LIGHT_CLASS_ID ? "light" : "camera") + " super class: use \"type\": \"" +
                                            (sid == LIGHT_CLASS_ID ? "light" : "camera") + "\"");
      const Class_ID cid = ClassId(Req(j, path, "classId"), Child(path, "classId"));
      auto generic = std::make_unique<GenericObject>(sid, cid);
      if (const json* c = Opt(j, "className")) generic->extras.className = Str(*c, Child(path, "className"));
      keep(std::move(generic));
      break;
    }
  }
  if (const json* v = Opt(j, "paramBlocks")) LoadBlocks(*v, Child(path, "paramBlocks"), *extras);
  if (type == 8) {
    if (const auto bad = CheckPhysicsHelperParams(obj->ClassID(), *extras))
      Fail(Child(Child(path, "paramBlocks"), "0." + std::to_string(bad->id)), "parameter " + std::to_string(bad->id) +
                                                                              " of this helper " + bad->message);
  }
  return obj;
}

void Loader::LoadBlocks(const json& j, const std::string& path, ObjectExtras& extras) {
  if (!j.is_object()) WrongType(j, path, "an object");
  auto number = [&](const std::string& key, const std::string& p, long long hi) {
    if (key.empty() || key.size() > 5 || key.find_first_not_of("0123456789") != std::string::npos || std::stoll(key) > hi)
      Fail(p, "expected a number from 0 to " + std::to_string(hi) + " as the key");
    return int(std::stoll(key));
  };
  for (auto b = j.begin(); b != j.end(); ++b) {
    const std::string bp = Child(path, b.key());
    const int index = number(b.key(), bp, 999);
    if (!b->is_object()) WrongType(*b, bp, "an object");
    auto& block = extras.blocks[index];
    if (block) Fail(bp, "block " + std::to_string(index) + " is given twice");
    block = std::make_unique<ParamBlock>();
    for (auto it = b->begin(); it != b->end(); ++it) {
      const std::string pp = Child(bp, it.key());
      const ParamID id = ParamID(number(it.key(), pp, 32767));
      if (block->params.count(id)) Fail(pp, "parameter " + std::to_string(id) + " is given twice");
      Param& param = block->params[id];
      const json& v = it.value();
      if (v.is_number() || v.is_boolean()) {
        param.number = v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : Num(v, pp);
        if (std::fabs(param.number) > 3.4e38) Fail(pp, "number out of range");  // GetFloat's
      } else if (v.is_array()) {
        param.kind = Param::Point;
        param.point = Vec(v, pp);
      } else if (v.is_object() && Opt(v, "node")) {
        Obj(v, pp, {"node"});
        param.kind = Param::NodeRef;
        param.nodes.assign(1, nullptr);
        NodeRef(v["node"], Child(pp, "node"), [&param](Node* n) { param.nodes[0] = n; }, true);
      } else if (v.is_object() && Opt(v, "nodes")) {
        Obj(v, pp, {"nodes"});
        param.kind = Param::NodeTable;
        const std::string np = Child(pp, "nodes");
        Arr(v["nodes"], np);
        param.nodes.assign(v["nodes"].size(), nullptr);
        for (size_t i = 0; i < param.nodes.size(); ++i)
          NodeRef(v["nodes"][i], Item(np, i), [&param, i](Node* n) { param.nodes[i] = n; }, true);
      } else {
        Fail(pp, std::string("expected a number, a point [x, y, z], {\"node\": NAME} or {\"nodes\": [...]}, got ") + TypeName(v));
      }
    }
  }
}

void Loader::LoadUtility(const json& j, const std::string& path) {
  Obj(j, path, {"class", "classId", "className", "paramBlocks", "collisionGroups"});
  Class_ID cid;
  std::string className;
  if (const json* v = Opt(j, "class")) {
    Choice(*v, Child(path, "class"), {"physicsWorld"}, false);
    if (Opt(j, "classId")) Fail(Child(path, "classId"), "give class or classId, not both");
    cid = HK_WORLD_UTILITY_CLASS_ID;
    className = "Havok World";
  } else if (const json* v = Opt(j, "classId")) {
    cid = ClassId(*v, Child(path, "classId"));
  } else {
    Fail(path, "missing required key \"class\" (or \"classId\")");
  }
  for (Animatable* u : scene.utilities)
    if (u->ClassID() == cid) Fail(path, "a scene has one utility of each class");
  auto utility = std::make_unique<HostUtility>(cid);
  utility->extras.className = className;
  if (const json* v = Opt(j, "className")) utility->extras.className = Str(*v, Child(path, "className"));
  if (const json* v = Opt(j, "collisionGroups"))
    utility->collisionGroups = int(Int(*v, Child(path, "collisionGroups"), INT_MIN, INT_MAX));
  if (const json* v = Opt(j, "paramBlocks")) LoadBlocks(*v, Child(path, "paramBlocks"), utility->extras);
  scene.utilities.push_back(scene.Own(std::move(utility)));
}

// "line 3, column 7" of a byte offset (1-based, as editors count).
std::string Where(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n')
      ++line, column = 1;
    else
      ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::unique_ptr<Scene> LoadSceneText(std::string_view text, std::string_view fileName, std::string* error) {
  const std::string file(fileName);
  auto fail = [&](const std::string& what) {
    if (error) *error = file + ": " + what;
    return nullptr;
  };
  try {
    const json root = ParseSceneJson(text);
    auto scene = std::make_unique<Scene>();
    Loader(file, *scene).Load(root);
    return scene;
  } catch (const DuplicateKey& d) {
    return fail(d.path + ": key given twice");
  } catch (const JsonError& e) {
    return fail(Where(text, e.byte > 0 ? e.byte - 1 : 0) + ": invalid JSON: " + e.what);
  } catch (const LoadError& e) {
    if (error) *error = e.what();
    return nullptr;
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to load the scene");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string* error) {
  // Names the platform's reason: a folder, for one, opens but cannot be read.
  auto fail = [&](const char* what) {
    if (error) *error = path + ": " + what + ": " + std::strerror(errno);
    return nullptr;
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return fail("cannot open the file");
  std::string text;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) text.append(buffer, n);
  if (std::ferror(in.get())) return fail("cannot read the file");
  return LoadSceneText(text, path, error);
}

}  // namespace host
