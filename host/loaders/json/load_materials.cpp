// Scene files: texture maps, materials, and the check of how they nest.
#include <algorithm>

#include "host/loaders/json/loader.h"

namespace host {
namespace {

// A name first given at path, or an error naming where it was given before.
template <class T>
void Register(const Loader& loader, std::map<std::string, Named<T>, std::less<>>& byName, const std::string& name,
              T* item, const std::string& path, const char* kind) {
  // emplace leaves an existing entry as it is, so on a duplicate the iterator still leads to the
  // first item and its path, which the message names.
  auto [it, fresh] = byName.emplace(name, Named<T>{item, path});
  if (!fresh)
    loader.Fail(Child(path, "name"),
                std::string("duplicate ") + kind + " name " + Quoted(name) + " (first at " + it->second.path + ")");
}

}  // namespace

// Fills out with one pointer for each entry of the list, in its order. An entry whose flag is
// false keeps its place as a null: with the middle one of three unset, the third still lands at
// index 2.
template <class T>
void Loader::Resolve(const NameList& list, std::vector<T*>& out,
                     void (Loader::*ref)(const std::string&, const std::string&, T**)) {
  // Sized before the loop, because ref is handed the address of a slot, and growing the vector
  // later would move the slots.
  out.assign(list.names.size(), nullptr);
  for (size_t i = 0; i < list.names.size(); ++i)
    if (list.names[i].second) (this->*ref)(list.names[i].first, Item(list.path, i), &out[i]);
}

void Loader::LoadMap(JsonReader& in, const std::string& path) {
  static constexpr const char* kKeys[] = {"name",  "class",  "classId",  "className", "file",
                                          "uvGen", "invert", "colorMap", "filter",    "subMaps"};
  static constexpr const char* kBitmapKeys[] = {"file", "uvGen", "invert", "colorMap", "filter"};
  Members m(*this, in, path, kKeys);
  // The class may come last: the values are gathered, then the map is made.
  std::string name, className;
  // An index into kMapClasses; without a class key the map is a bitmap.
  int kind = 0;
  Class_ID classId;
  // Made before the class is known, so that its keys have somewhere to go and those not given keep
  // their defaults. For a map of class other it is dropped unused.
  auto bitmap = std::make_unique<HostBitmap>();
  NameList subMaps;
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("name")) {
      name = Str(in, p);
    } else if (m.Is("class")) {
      kind = Choice(in, p, kMapClasses, false);
    } else if (m.Is("classId")) {
      classId = ClassId(in, p);
    } else if (m.Is("className")) {
      className = Str(in, p);
    } else if (m.Is("file")) {
      bitmap->file = Str(in, p);
    } else if (m.Is("uvGen")) {
      // Null takes the generator away; an object changes the values it names in the one the bitmap
      // was made with.
      if (in.Peek() == JsonKind::Null) {
        in.Null();
        bitmap->uvGen.reset();
      } else {
        LoadUVGen(in, p, *bitmap->uvGen);
      }
    } else if (m.Is("invert")) {
      bitmap->texout.invert = Bool(in, p);
    } else if (m.Is("colorMap")) {
      bitmap->texout.colorMap = Bool(in, p);
    } else if (m.Is("filter")) {
      bitmap->filter = Choice(in, p, kFilters, false);
    } else {
      // The one key of kKeys left is subMaps. A key added to that list needs its own branch above,
      // or its value would be read here as a list of names.
      subMaps = Names(in, p);
    }
  }
  // Required keys and keys that do not go together are checked only after the loop, since members
  // may come in any order.
  if (!m.Has("name")) Fail(path, "missing required key \"name\"");
  Texmap* map = nullptr;
  std::vector<Texmap*>* subs = nullptr;
  if (kind == 0) {
    if (m.Has("classId")) Fail(Child(path, "classId"), "only a map of class \"other\" takes a classId");
    bitmap->name = name;
    if (m.Has("className")) bitmap->className = className;
    // The address stays good after the move into the scene: moving a unique_ptr does not move the
    // map it holds.
    subs = &bitmap->subMaps;
    map = scene.Own(std::move(bitmap));
  } else {
    // These were accepted while the class was still open, so they are refused now, whatever their
    // values.
    for (const char* key : kBitmapKeys)
      if (m.Has(key)) Fail(Child(path, key), "only a bitmap map takes this key");
    if (!m.Has("classId")) Fail(path, "missing required key \"classId\"");
    // The exporter takes a map of the bitmap class for a bitmap map; another map cannot pose as one.
    if (classId == Class_ID(BMTEX_CLASS_ID, 0))
      Fail(Child(path, "classId"), "[576, 0] is the bitmap map's class: use \"class\": \"bitmap\"");
    if (!m.Has("className")) Fail(path, "missing required key \"className\"");
    auto other = std::make_unique<OtherMap>();
    other->name = name;
    other->classId = classId;
    other->className = className;
    subs = &other->subMaps;
    map = scene.Own(std::move(other));
  }
  Register(*this, mapsByName, name, map, path, "map");
  scene.maps.push_back(map);
  Resolve(subMaps, *subs, &Loader::MapRef);
}

void Loader::LoadUVGen(JsonReader& in, const std::string& path, HostUVGen& g) const {
  static constexpr const char* kKeys[] = {"mapping",     "uOffset",    "vOffset",    "uTiling",     "vTiling",
                                          "angle",       "blur",       "blurOffset", "noiseAmount", "noiseSize",
                                          "noiseLevels", "noisePhase", "mapChannel"};
  // Keys that only store a float share this table, and the last branch of the loop looks them up
  // in it. A key added here must be in kKeys as well.
  const std::pair<const char*, float*> floats[] = {{"uOffset", &g.uOffset},       {"vOffset", &g.vOffset},
                                                   {"uTiling", &g.uTiling},       {"vTiling", &g.vTiling},
                                                   {"angle", &g.angle},           {"blur", &g.blur},
                                                   {"blurOffset", &g.blurOffset}, {"noiseAmount", &g.noiseAmount},
                                                   {"noiseSize", &g.noiseSize},   {"noisePhase", &g.noisePhase}};
  Members m(*this, in, path, kKeys);
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("mapping")) {
      g.mapping = Choice(in, p, kMappings, false);
    } else if (m.Is("noiseLevels")) {
      g.noiseLevels = int(Int(in, p, 1, 10));
    } else if (m.Is("mapChannel")) {
      // Channel 0 is refused; the highest is one below MAX_MESHMAPS.
      g.mapChannel = int(Int(in, p, 1, MAX_MESHMAPS - 1));
    } else {
      for (const auto& [key, out] : floats)
        if (m.Is(key)) *out = Float(in, p);
    }
  }
  // Runs once in each call on whatever g.angle holds: 90 becomes about 1.5708. An angle not given
  // is converted too, so g must come in with degrees, and a second call on the same g would
  // convert again.
  g.angle = DegToRad(g.angle);  // the host keeps its angles in radians
}

void Loader::LoadMaterial(JsonReader& in, const std::string& path) {
  static constexpr const char* kKeys[] = {
      "name",      "class",      "classId",           "className",    "ambient",     "diffuse",
      "specular",  "shininess",  "shininessStrength", "transparency", "wireSize",    "opacityFalloff",
      "selfIllum", "shading",    "twoSided",          "wire",         "wireUnits",   "faceMap",
      "soften",    "falloffOut", "transparencyType",  "maps",         "subMaterials"};
  Members m(*this, in, path, kKeys);
  MtlValues v;
  // The three tables point into v, so they may be used only until v is moved into the material
  // below.
  const std::pair<const char*, Color*> colours[] = {
      {"ambient", &v.ambient}, {"diffuse", &v.diffuse}, {"specular", &v.specular}};
  const std::pair<const char*, float*> floats[] = {
      {"shininess", &v.shininess}, {"shininessStrength", &v.shininessStrength}, {"transparency", &v.transparency},
      {"wireSize", &v.wireSize},   {"opacityFalloff", &v.opacityFalloff},       {"selfIllum", &v.selfIllum}};
  const std::pair<const char*, bool*> flags[] = {{"twoSided", &v.twoSided},   {"wire", &v.wire},
                                                 {"wireUnits", &v.wireUnits}, {"faceMap", &v.faceMap},
                                                 {"soften", &v.soften},       {"falloffOut", &v.falloffOut}};
  int kind = 0;
  std::string className;
  Class_ID classId;
  NameList subMaterials;
  // Map references wait here until the material is made: a slot's address inside v would be lost
  // when v is moved.
  std::vector<std::pair<int, std::pair<std::string, std::string>>> slotMaps;  // slot, name, path
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("name")) {
      v.name = Str(in, p);
    } else if (m.Is("class")) {
      kind = Choice(in, p, kMaterialClasses, false);
    } else if (m.Is("classId")) {
      classId = ClassId(in, p);
    } else if (m.Is("className")) {
      className = Str(in, p);
    } else if (m.Is("shading")) {
      v.shading = Choice(in, p, kShadings, true);
    } else if (m.Is("transparencyType")) {
      v.transparencyType = Choice(in, p, kTransparencyTypes, true);
    } else if (m.Is("maps")) {
      LoadMapSlots(in, p, v, slotMaps);
    } else if (m.Is("subMaterials")) {
      subMaterials = Names(in, p);
    } else {
      for (const auto& [key, out] : colours)
        if (m.Is(key)) *out = Col(in, p);
      for (const auto& [key, out] : floats)
        if (m.Is(key)) *out = Float(in, p);
      for (const auto& [key, out] : flags)
        if (m.Is(key)) *out = Bool(in, p);
    }
  }
  if (!m.Has("name")) Fail(path, "missing required key \"name\"");
  // Class other must give both its classId and className; the two known classes get their classId
  // below and may not give one.
  if (kind == 2) {
    if (!m.Has("classId")) Fail(path, "missing required key \"classId\"");
    // The exporter takes a material of the standard class for a standard material.
    if (classId == Class_ID(DMTL_CLASS_ID, 0))
      Fail(Child(path, "classId"), "[2, 0] is the standard material's class: use \"class\": \"standard\"");
    if (!m.Has("className")) Fail(path, "missing required key \"className\"");
  } else if (m.Has("classId")) {
    Fail(Child(path, "classId"), "only a material of class \"other\" takes a classId");
  }
  static constexpr const char* kClassNames[] = {"Standard", "Multi/Sub-Object", ""};
  v.classId = kind == 0 ? Class_ID(DMTL_CLASS_ID, 0) : kind == 1 ? Class_ID(MULTI_CLASS_ID, 0) : classId;
  // A className given in the file wins for any class. The third default is not reached, as class
  // other has failed by now without one.
  v.className = m.Has("className") ? className : kClassNames[kind];
  MtlValues* values = nullptr;
  Mtl* mtl = nullptr;
  // The scene owns the new material; its values go with it.
  auto keep = [&](auto made) {
    // From here on v is moved from, so the rest of the method goes through values.
    made->v = std::move(v);
    values = &made->v;
    mtl = scene.Own(std::move(made));
  };
  // A multi material is an OtherMtl as well; only its classId sets it apart from class other.
  if (kind == 0)
    keep(std::make_unique<StandardMtl>());
  else
    keep(std::make_unique<OtherMtl>());
  // The slots are now at their final address, so the references gathered in the loop can be tied
  // to them.
  for (const auto& [slot, ref] : slotMaps) MapRef(ref.first, ref.second, &values->slots[slot].map);
  Register(*this, mtlsByName, values->name, mtl, path, "material");
  scene.materials.push_back(mtl);
  Resolve(subMaterials, values->subMaterials, &Loader::MtlRef);
}

// Amounts and switches go straight into v, while map names are added to refs with their paths for
// the caller to resolve. An empty object leaves hasMaps as it was.
void Loader::LoadMapSlots(JsonReader& in, const std::string& path, MtlValues& v,
                          std::vector<std::pair<int, std::pair<std::string, std::string>>>& refs) {
  static constexpr const char* kSlotKeys[] = {"map", "amount", "enabled"};
  Expect(in, path, JsonKind::Object);
  uint32_t given = 0;
  in.BeginObject();
  while (in.NextKey()) {
    const std::string sp = Child(path, in.Key());
    // The keys here are slot names, so the place in kMapSlotNames gives the slot number directly:
    // bump is 8.
    const auto* at = std::find(std::begin(kMapSlotNames), std::end(kMapSlotNames), std::string_view(in.Key()));
    if (at == std::end(kMapSlotNames)) Fail(sp, "unknown map slot");
    const int slot = int(at - std::begin(kMapSlotNames));
    // One bit for each slot catches a repeated key: diffuse sets bit 1, so a second diffuse finds
    // it set. The 12 slots fit in the 32 bits.
    if (given >> slot & 1) Fail(sp, "key given twice");
    given |= 1u << slot;
    Members s(*this, in, sp, kSlotKeys);
    MapSlot& ms = v.slots[slot];
    while (s.Next()) {
      const std::string p = s.Path();
      if (s.Is("map"))
        refs.push_back({slot, {Str(in, p), p}});
      else if (s.Is("amount"))
        ms.amount = Float(in, p);
      else
        ms.enabled = Bool(in, p);
    }
    if (!s.Has("map")) Fail(sp, "missing required key \"map\"");
    // Set only after the slot has proved to name a map.
    v.hasMaps = true;
  }
}

// A material or map that contains itself would send every reader of the tree round for ever.
// The model file nests a material's sub-materials and its maps with their sub-maps, and its
// reader takes MAX_MTL_NESTING levels: no path down from a material or map may be longer.
void Loader::CheckNesting() const {
  // An item is open while the walk is below it, and meeting it again then means a cycle. Once
  // closed, its height is final and is used instead of walking it again.
  struct State {
    bool open = true;
    int height = 1;  // levels from this one down, once done
  };
  // Keyed by address, for maps and materials alike. References into a std::map survive later
  // insertions, so the pointer that enter returns stays good during the walk.
  std::map<const void*, State> seen;
  const std::string limit = " nest deeper than " + std::to_string(MAX_MTL_NESTING) + " levels";
  // depth: the level of the item on the path walked so far (1 where the walk starts).
  auto enter = [&](const void* item, const std::string& name, const char* kind, const std::string& path, int depth,
                   const std::string& what) -> State* {
    auto [it, fresh] = seen.emplace(item, State{});
    if (!fresh && it->second.open) Fail(path, std::string(kind) + " " + Quoted(name) + " would contain itself");
    // The levels above the item plus those from it down: a finished item of height 2 met at depth
    // 3 makes a path of 4. A new item counts as height 1, so this also bounds the depth of the
    // recursion.
    if (depth - 1 + it->second.height > MAX_MTL_NESTING) Fail(path, what + limit);
    return fresh ? &it->second : nullptr;
  };
  // A std::function, because the lambda has to call itself by name.
  std::function<int(Texmap*, const std::string&, int, const std::string&)> map =
      [&](Texmap* t, const std::string& path, int depth, const std::string& what) {
        State* state = enter(t, t->GetName(), "map", path, depth, what);
        if (!state) return seen[t].height;
        // The path of an error is the place that refers to the sub-map, built from where this map
        // was given. at() throws for a name not registered, so the maps walked must be in
        // mapsByName.
        const std::string subs = mapsByName.at(t->GetName()).path + ".subMaps";
        int height = 1;
        for (int i = 0; i < t->NumSubTexmaps(); ++i)
          if (Texmap* s = t->GetSubTexmap(i))
            height = std::max(height, 1 + map(s, Item(subs, size_t(i)), depth + 1, what));
        // Closes the item. Without this a map shared by two parents would be reported as
        // containing itself.
        seen[t] = State{false, height};
        return height;
      };
  // Maps count as levels below their material: a material whose sub-material has one map without
  // sub-maps has height 3.
  std::function<int(Mtl*, const std::string&, int)> mtl = [&](Mtl* m, const std::string& path, int depth) {
    State* state = enter(m, m->GetName(), "material", path, depth, "materials");
    if (!state) return seen[m].height;
    const std::string at = mtlsByName.at(m->GetName()).path;
    int height = 1;
    for (int i = 0; i < m->NumSubMtls(); ++i)
      if (Mtl* s = m->GetSubMtl(i))
        height = std::max(height, 1 + mtl(s, Item(at + ".subMaterials", size_t(i)), depth + 1));
    // Also bounded by the table of names, which is indexed for the path.
    for (int i = 0; i < m->NumSubTexmaps() && i < int(std::size(kMapSlotNames)); ++i)
      if (Texmap* t = m->GetSubTexmap(i))
        height = std::max(height,
                          1 + map(t, at + ".maps." + kMapSlotNames[i] + ".map", depth + 1, "materials and their maps"));
    seen[m] = State{false, height};
    return height;
  };
  // Starts from each material and then each map, so items that nothing refers to are checked too.
  // Those already walked return at once with their height.
  for (const auto& [name, named] : mtlsByName) mtl(named.item, named.path, 1);
  for (const auto& [name, named] : mapsByName) map(named.item, named.path, 1, "maps");
}

}  // namespace host
