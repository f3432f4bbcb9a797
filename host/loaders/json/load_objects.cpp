// Scene files: the objects of nodes, their parameter blocks, and the scene's utilities.
#include <algorithm>
#include <climits>
#include <cmath>

#include "host/loaders/json/helper_params.h"
#include "host/loaders/json/loader.h"

namespace host {
namespace {

// The keys of each object type, in ObjectType order.
constexpr const char* kMeshKeys[] = {"type",        "paramBlocks", "vertices",    "faces",        "smoothingGroups",
                                     "materialIds", "uv",          "mapChannels", "vertexColors", "specifiedNormals"};
constexpr const char* kBoxKeys[] = {"type", "paramBlocks", "size", "segments"};
constexpr const char* kSphereKeys[] = {"type", "paramBlocks", "radius", "segments"};
constexpr const char* kCylinderKeys[] = {"type", "paramBlocks", "radius", "height", "segments"};
constexpr const char* kPlaneKeys[] = {"type", "paramBlocks", "size", "segments"};
constexpr const char* kShapeKeys[] = {"type", "paramBlocks"};
constexpr const char* kLightKeys[] = {"type",    "paramBlocks", "kind",          "color",          "intensity",
                                      "hotspot", "falloff",     "aspect",        "farAttenuation", "shadows",
                                      "on",      "spotShape",   "targetDistance"};
constexpr const char* kCameraKeys[] = {"type", "paramBlocks",      "fov",           "manualClip", "hither",
                                       "yon",  "environmentRange", "targetDistance"};
constexpr const char* kHelperKeys[] = {"type", "paramBlocks", "class", "classId", "className", "disabledPairs"};
constexpr const char* kGenericKeys[] = {"type", "paramBlocks", "superClass", "classId", "className"};
// Member indexes this table with the type, so a row must sit at the place of its ObjectType value:
// the third row, the sphere's, serves the type numbered 2. A new object type needs its row at the
// matching place, or its keys are judged by another type's list.
constexpr NameTable kTypeKeys[] = {kMeshKeys,  kBoxKeys,   kSphereKeys, kCylinderKeys, kPlaneKeys,
                                   kShapeKeys, kLightKeys, kCameraKeys, kHelperKeys,   kGenericKeys};

}  // namespace

// One object: its type decides which keys it takes and what they mean. Members given before
// the type are kept as text and read once the type is known.
class ObjectLoader {
 public:
  // The calls go in a fixed order: Type once, then Member for each key, the type's own included,
  // and Finish last. The path is copied, while the loader is held by reference and must outlive
  // this object.
  ObjectLoader(Loader& loader, const std::string& path) : L(loader), path(path) {}

  // Makes the empty object of the chosen type, or sets the procedural defaults, before any other
  // member is read. Members then overwrite what is set here, so a second call would throw away
  // what had been read; LoadObject refuses a second type before calling.
  void Type(JsonReader& in, const std::string& p) {
    type = L.Choice(in, p, kObjectTypes, false);
    switch (type) {
      case kMeshType:
        mesh = std::make_unique<MeshObject>();
        break;
      case kShapeType:
        shape = std::make_unique<ShapeObject>();
        break;
      case kLightType:
        light = std::make_unique<HostLight>();
        // Both angles are set here, so a light whose file leaves out hotspot and falloff has 43
        // and 45. Either key replaces its own value and leaves the other.
        light->state.hotsize = 43.0f, light->state.fallsize = 45.0f;
        break;
      case kCameraType:
        camera = std::make_unique<HostCamera>();
        break;
      case kHelperType:
        // The class id is a placeholder: class and classId may come later and in any order, so
        // FinishHelper sets the real one.
        helper = std::make_unique<HostHelper>(Class_ID());
        break;
      case kGenericType:
        break;
      // The procedural kinds' defaults.
      case kBoxType:
        procedural.size = Point3(25.0f, 25.0f, 25.0f), procedural.segments = 1;
        break;
      case kSphereType:
        procedural.radius = 25.0f, procedural.segments = 16;
        break;
      case kCylinderType:
        procedural.radius = 15.0f, procedural.height = 25.0f, procedural.segments = 18;
        break;
      case kPlaneType:
        procedural.size = Point3(50.0f, 50.0f, 0.0f), procedural.segments = 1;
        break;
    }
  }
  bool Typed() const { return type >= 0; }

  // Needs the type to be known, as it picks the row of allowed keys; with type still -1 the table
  // would be read before its start. Whatever is not common to all types is handed to the reader of
  // that type.
  void Member(JsonReader& in, const std::string& key) {
    const std::string p = Child(path, key);
    const NameTable allowed = kTypeKeys[type];
    // Compares key text, not pointers, against the row of this type. The type readers rely on this
    // check: their last else branch takes whatever key is left without testing its name.
    if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return key == k; }) == allowed.end())
      L.Fail(p, "unknown key");
    if (std::find(given.begin(), given.end(), key) != given.end()) L.Fail(p, "key given twice");
    // Noted before the value is read. The list serves the duplicate check above and has(), which
    // tells a key left out from one given with its default value.
    given.push_back(key);
    if (key == "type") return;  // read by Type
    if (key == "paramBlocks") {
      L.LoadBlocks(in, p, extras);
      return;
    }
    // A shape has no case here, because its two keys, type and paramBlocks, have both been dealt
    // with above.
    switch (type) {
      case kMeshType:
        return L.LoadMesh(in, path, key, mesh->mesh, meshState);
      case kBoxType:
      case kSphereType:
      case kCylinderType:
      case kPlaneType:
        return Procedural(in, key, p);
      case kLightType:
        return Light(in, key, p);
      case kCameraType:
        return Camera(in, key, p);
      case kHelperType:
        return Helper(in, key, p);
      case kGenericType:
        return Generic(in, key, p);
    }
  }

  // Makes the checks that need the whole object, then gives it to the scene and returns a plain
  // pointer to it. The members are moved from on the way, so this can be called once.
  Object* Finish() {
    // Type is still -1 when the key was missing. Without this stop, the switch would go to its
    // default case and index the procedural names with a negative number.
    if (type < 0) L.Fail(path, "missing required key \"type\"");
    ObjectExtras* objectExtras = nullptr;
    Object* obj = nullptr;
    // The scene owns the new object; its parameter blocks come with it.
    auto keep = [&](auto made) {
      // The address of the extras is taken before the move, since made is empty afterwards. The
      // object itself stays where it is on the heap, so the pointer still holds once the scene
      // owns it.
      objectExtras = &made->extras;
      obj = L.scene.Own(std::move(made));
    };
    switch (type) {
      case kMeshType:
        L.FinishMesh(path, mesh->mesh, meshState);
        // A mesh from the file adds to the running total but is not refused for it, as the last
        // argument is false. Its bytes still count against procedural objects loaded later.
        L.CountGeometry(path, LeastMeshBytes(mesh->mesh.getNumVerts(), mesh->mesh.getNumFaces()), false);
        keep(std::move(mesh));
        break;
      case kShapeType:
        keep(std::move(shape));
        break;
      case kLightType: {
        LightState& s = light->state;
        // The shadow flag is not a key of its own: it follows from the shadow method, where 0
        // means no shadow. It is set here so that it holds whether or not the key was given.
        s.shadow = light->shadowMethod != 0;
        light->extras.className = LightClassName(s.type);
        keep(std::move(light));
        break;
      }
      case kCameraType:
        // Written as a negated range so that a NaN is refused too. Both ends are excluded: 0 and
        // 180 fail, 179.9 passes. A file without fov passes with the 45 degrees the field starts
        // with.
        if (!(fov > 0.0f && fov < 180.0f))
          L.Fail(Child(path, "fov"), DumpDouble(fov) + " out of range (0 to 180 degrees)");
        camera->state.fov = DegToRad(fov);
        keep(std::move(camera));
        break;
      case kHelperType:
        keep(FinishHelper());
        break;
      case kGenericType: {
        // Tested by key and not by value, since 0 is a super class the file may give.
        if (!has("superClass")) L.Fail(path, "missing required key \"superClass\"");
        if (!has("classId")) L.Fail(path, "missing required key \"classId\"");
        auto generic = std::make_unique<GenericObject>(superClass, classId);
        generic->extras.className = className;
        keep(std::move(generic));
        break;
      }
      default: {
        static constexpr const char* kNames[] = {"Box", "Sphere", "Cylinder", "Plane"};
        static constexpr Class_ID kIds[] = {BOX_CLASS_ID, SPHERE_CLASS_ID, CYLINDER_CLASS_ID, PLANE_CLASS_ID};
        // Turns the type into an index from 0, counted from the box. A cylinder gives 2, which
        // picks "Cylinder" and its class id, so the four procedural types must stay together and
        // in this order in ObjectType, in GeneratedMesh::Kind and in both tables.
        const int i = type - kBoxType;
        procedural.kind = GeneratedMesh::Kind(i);
        // Refused before anything is built: the generated meshes must fit a model file.
        const MeshCounts counts = CountMesh(procedural);
        L.CountGeometry(path, LeastMeshBytes(counts.vertices, counts.faces), true);
        keep(std::make_unique<ProceduralObject>(kIds[i], kNames[i], procedural));
      }
    }
    // Just the blocks are moved over: assigning the whole extras would wipe the class name set in
    // the cases above. The check below reads the blocks, so it must come after this line.
    objectExtras->blocks = std::move(extras.blocks);
    // The physics helpers' parameters that the exporter reads must be of the kind it reads.
    if (type == kHelperType)
      if (const auto bad = CheckPhysicsHelperParams(obj->ClassID(), *objectExtras))
        L.Fail(Child(Child(path, "paramBlocks"), "0." + std::to_string(bad->id)),
               "parameter " + std::to_string(bad->id) + " of this helper " + bad->message);
    return obj;
  }

 private:
  bool has(const char* key) const { return std::find(given.begin(), given.end(), key) != given.end(); }

  void Procedural(JsonReader& in, const std::string& key, const std::string& p) {
    if (key == "segments") {
      // The least number of segments depends on the type: 4 for a sphere, 3 for a cylinder, 1 for
      // a box or plane. The upper limit of 200 is the same for all four.
      procedural.segments = int(L.Int(in, p, type == kSphereType ? 4 : type == kCylinderType ? 3 : 1, 200));
    } else if (key == "radius") {
      procedural.radius = L.Positive(in, p);
    } else if (key == "height") {
      procedural.height = L.Positive(in, p);
    } else if (type == kBoxType) {
      procedural.size = L.Vec(in, p);
      if (procedural.size.x <= 0 || procedural.size.y <= 0 || procedural.size.z <= 0)
        L.Fail(p, "sizes must be greater than 0");
    } else {
      // A plane's size has two numbers, unlike the box's three. They are gathered here first, as
      // both must be checked before they become a point whose third number is 0.
      float wl[2];
      L.Tuple(in, p, 2, 2, "expected [width, length]",
              [&](JsonReader& r, const std::string& ip, size_t i) { wl[i] = L.Float(r, ip); });
      if (wl[0] <= 0 || wl[1] <= 0) L.Fail(p, "sizes must be greater than 0");
      procedural.size = Point3(wl[0], wl[1], 0.0f);
    }
  }

  void Light(JsonReader& in, const std::string& key, const std::string& p) {
    LightState& s = light->state;
    // Pairs each plain float key with the place it is stored. The pointers go into the light made
    // by Type, so the table is built anew on each call.
    const std::pair<const char*, float*> floats[] = {{"intensity", &s.intens},
                                                     {"hotspot", &s.hotsize},
                                                     {"falloff", &s.fallsize},
                                                     {"aspect", &s.aspect},
                                                     {"targetDistance", &light->targetDistance}};
    if (key == "kind") {
      s.type = L.Choice(in, p, kLightKinds, false);
    } else if (key == "color") {
      s.color = L.Col(in, p);
    } else if (key == "farAttenuation") {
      static constexpr const char* kKeys[] = {"use", "start", "end"};
      Members m(L, in, p, kKeys);
      while (m.Next()) {
        if (m.Is("use"))
          s.useAtten = L.Bool(in, m.Path());
        else if (m.Is("start"))
          s.attenStart = L.Float(in, m.Path());
        else
          s.attenEnd = L.Float(in, m.Path());
      }
    } else if (key == "shadows") {
      light->shadowMethod = L.Choice(in, p, kShadowMethods, true);
    } else if (key == "on") {
      s.on = L.Bool(in, p);
    } else if (key == "spotShape") {
      s.shape = L.Choice(in, p, kSpotShapes, false);
    } else {
      // Reached by the five keys of the table, the other light keys having been taken above. A
      // float key added to kLightKeys but not to the table would match nothing here, and its value
      // would be left unread.
      for (const auto& [k, out] : floats)
        if (key == k) *out = L.Float(in, p);
    }
  }

  void Camera(JsonReader& in, const std::string& key, const std::string& p) {
    CameraState& s = camera->state;
    if (key == "fov") {
      // Kept in degrees in this class until Finish, which checks the range and stores radians in
      // the camera's state.
      fov = L.Float(in, p);
    } else if (key == "manualClip") {
      s.manualClip = L.Bool(in, p);
    } else if (key == "environmentRange") {
      L.Tuple(in, p, 2, 2, "expected [near, far]",
              [&](JsonReader& r, const std::string& ip, size_t i) { (i ? s.farRange : s.nearRange) = L.Float(r, ip); });
    } else {
      (key == "hither" ? s.hither : key == "yon" ? s.yon : s.tdist) = L.Float(in, p);
    }
  }

  void Helper(JsonReader& in, const std::string& key, const std::string& p) {
    if (key == "class") {
      const std::string name = L.Str(in, p);
      // Both the lookup and the error's list of names come from kHelpers, so a name added there is
      // accepted and shown in the message.
      for (const HelperName& h : kHelpers)
        if (name == h.name) known = &HelperClassOf(h.kind);
      if (!known) {
        std::string list;
        for (const HelperName& h : kHelpers) list += (list.empty() ? "" : ", ") + std::string(h.name);
        L.Fail(p, "unknown helper class " + Quoted(name) + " (expected one of " + list + ")");
      }
    } else if (key == "classId") {
      classId = L.ClassId(in, p);
    } else if (key == "className") {
      className = L.Str(in, p);
    } else {
      HostHelper* h = helper.get();
      L.Each(in, p, [&](JsonReader& r, const std::string& ip, size_t i) {
        // The pair is added empty before its names are read, so that element i exists for the
        // callbacks below. They hold the helper's address and the index, not a pointer to the
        // pair, because later pairs may make the vector move its elements.
        h->disabledPairs.push_back({nullptr, nullptr});
        L.Tuple(r, ip, 2, 2, "expected a pair of node names [\"A\", \"B\"]",
                [&](JsonReader& e, const std::string& ep, size_t side) {
                  L.NodeRef(
                      e, ep,
                      [h, i, side](Node* n) { (side ? h->disabledPairs[i].second : h->disabledPairs[i].first) = n; },
                      false);
                });
      });
    }
  }

  // Settles the class once all keys are in, as they come in any order. A class name gives the id;
  // a class id is looked up and may be unknown, which leaves known null and the helper still
  // valid.
  std::unique_ptr<HostHelper> FinishHelper() {
    if (known) {
      if (has("classId")) L.Fail(Child(path, "classId"), "give class or classId, not both");
      classId = known->cid;
    } else if (has("classId")) {
      known = HelperClassOf(classId);
    } else {
      L.Fail(path, "missing required key \"class\" (or \"classId\")");
    }
    helper->cid = classId;
    // A className in the file wins, then the known class's name, then an empty one.
    helper->extras.className = has("className") ? className : known ? known->className : "";
    if (has("disabledPairs") && (!known || !known->collection))
      L.Fail(Child(path, "disabledPairs"), "only a physics collection takes disabledPairs");
    // The move must be written out: helper is a member, not a local variable, and a unique_ptr
    // cannot be copied.
    return std::move(helper);
  }

  void Generic(JsonReader& in, const std::string& key, const std::string& p) {
    if (key == "superClass") {
      superClass = SClass_ID(L.Int(in, p, 0, 0xFFFFFFFFll));
      // Objects of these super classes are lights and cameras to the exporter: they need their kinds' state.
      if (superClass == LIGHT_CLASS_ID || superClass == CAMERA_CLASS_ID) {
        const char* kind = superClass == LIGHT_CLASS_ID ? "light" : "camera";
        L.Fail(p, std::string("a generic object cannot have the ") + kind + " super class: use \"type\": \"" + kind +
                      "\"");
      }
    } else if (key == "classId") {
      classId = L.ClassId(in, p);
    } else {
      className = L.Str(in, p);
    }
  }

  Loader& L;
  const std::string path;
  // Stays -1 until Type has run; Typed and Finish test for that.
  int type = -1;
  std::vector<std::string> given;  // keys, in file order
  // Collects the parameter blocks apart from the object, so that one path serves every type;
  // Finish moves them in.
  ObjectExtras extras;
  std::unique_ptr<MeshObject> mesh;
  MeshState meshState;
  GeneratedMesh procedural;
  std::unique_ptr<ShapeObject> shape;
  std::unique_ptr<HostLight> light;
  std::unique_ptr<HostCamera> camera;
  float fov = 45.0f;
  std::unique_ptr<HostHelper> helper;
  const HelperClass* known = nullptr;
  SClass_ID superClass = 0;
  Class_ID classId;
  std::string className;
};

Object* Loader::LoadObject(JsonReader& in, const std::string& path) {
  Expect(in, path, JsonKind::Object);
  ObjectLoader object(*this, path);
  std::vector<std::pair<std::string, std::string>> early;  // members before the type: key, text
  in.BeginObject();
  while (in.NextKey()) {
    const std::string key = in.Key();
    if (key != "type" && !object.Typed()) {
      // The value has to be taken out of the stream now, though its meaning is unknown. An unknown
      // or repeated key among these is therefore reported when it is replayed, after the type has
      // been read.
      early.emplace_back(key, in.Capture());
      continue;
    }
    if (key == "type") {
      if (object.Typed()) Fail(Child(path, key), "key given twice");
      object.Type(in, Child(path, key));
      object.Member(in, key);  // counts the key, reads nothing more
      // Replayed in file order and after Type, so that given values replace the defaults. With a
      // radius of 3 written before a sphere's type, Type sets 25 and the replay then sets 3.
      for (const auto& [k, text] : early) {
        JsonTextSource source(text);
        JsonReader r(source);
        object.Member(r, k);
      }
      early.clear();
      continue;
    }
    object.Member(in, key);
  }
  return object.Finish();
}

void Loader::LoadBlocks(JsonReader& in, const std::string& path, ObjectExtras& extras) {
  auto number = [&](const std::string& key, const std::string& p, long long hi) {
    // The length test comes before stoll, so a long run of digits cannot overflow it. Five digits
    // are enough for the larger limit, 32767; "99999" passes the length test and fails the
    // comparison.
    if (key.empty() || key.size() > 5 || key.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(key) > hi)
      Fail(p, "expected a number from 0 to " + std::to_string(hi) + " as the key");
    return int(std::stoll(key));
  };
  EachMember(in, path, [&](const std::string& key, const std::string& bp) {
    const int index = number(key, bp, 999);
    Expect(in, bp, JsonKind::Object);
    auto& block = extras.blocks[index];
    // Keys that differ as text can name one block: "7" and "007" both give 7. So the test is on
    // the number, and the parameters below are tested the same way.
    if (block) Fail(bp, "block " + std::to_string(index) + " is given twice");
    block = std::make_unique<ParamBlock>();
    EachMember(in, bp, [&](const std::string& pkey, const std::string& pp) {
      const ParamID id = ParamID(number(pkey, pp, 32767));
      if (block->params.count(id)) Fail(pp, "parameter " + std::to_string(id) + " is given twice");
      LoadParam(in, pp, block->params[id]);
    });
  });
}

void Loader::LoadParam(JsonReader& in, const std::string& path, Param& param) {
  const JsonKind kind = in.Peek();
  auto wrong = [&] {
    Fail(path, std::string("expected a number, a point [x, y, z], {\"node\": NAME} or {\"nodes\": [...]}, got ") +
                   TypeName(kind));
  };
  if (kind == JsonKind::Number || kind == JsonKind::Boolean) {
    // A boolean is stored as 1 or 0. The kind is not set for either form, so a new Param's
    // starting kind has to be the one for numbers.
    param.number = kind == JsonKind::Boolean ? (in.Boolean() ? 1.0 : 0.0) : Num(in, path);
    if (std::fabs(param.number) > 3.4e38) Fail(path, "number out of range");  // GetFloat's
    return;
  }
  if (kind == JsonKind::Array) {
    param.kind = Param::Point;
    param.point = Vec(in, path);
    return;
  }
  if (kind != JsonKind::Object) wrong();
  // Which form the object is depends on all its keys: it is read once to find them.
  const std::string text = in.Capture();
  bool node = false, nodes = false;
  {
    JsonTextSource source(text);
    JsonReader r(source);
    r.BeginObject();
    while (r.NextKey()) {
      node = node || r.Key() == "node";
      nodes = nodes || r.Key() == "nodes";
      // Each value must be passed over to reach the next key.
      r.Skip();
    }
  }
  if (!node && !nodes) wrong();
  JsonTextSource source(text);
  JsonReader r(source);
  static constexpr const char* kNode[] = {"node"};
  static constexpr const char* kNodes[] = {"nodes"};
  // With both keys present, node decides the form, and the list of accepted keys then holds node
  // alone.
  Members m(*this, r, path, node ? kNode : kNodes, 1, "an object");
  while (m.Next()) {
    const std::string p = m.Path();
    if (node) {
      param.kind = Param::NodeRef;
      // The slot is made before the reference is read, as the callback writes to element 0.
      param.nodes.assign(1, nullptr);
      NodeRef(
          r, p, [&param](Node* n) { param.nodes[0] = n; }, true);
    } else {
      param.kind = Param::NodeTable;
      Each(r, p, [&](JsonReader& e, const std::string& ip, size_t i) {
        // Each entry gets its null slot first, and the callback finds it by index, since adding
        // more entries may move the vector's storage.
        param.nodes.push_back(nullptr);
        NodeRef(
            e, ip, [&param, i](Node* n) { param.nodes[i] = n; }, true);
      });
    }
  }
}

void Loader::LoadUtility(JsonReader& in, const std::string& path) {
  static constexpr const char* kKeys[] = {"class", "classId", "className", "paramBlocks", "collisionGroups"};
  // Built once from kUtilities and in its order, so the index that Choice returns for a name also
  // picks the matching entry of kUtilities.
  static const std::vector<const char*> kNames = [] {
    std::vector<const char*> names;
    for (const UtilityName& u : kUtilities) names.push_back(u.name);
    return names;
  }();
  Members m(*this, in, path, kKeys);
  const UtilityClass* known = nullptr;
  Class_ID cid;
  std::string className;
  int groups = 0;
  ObjectExtras extras;
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("class"))
      known = &UtilityClasses()[size_t(kUtilities[size_t(Choice(in, p, kNames, false))].kind)];
    else if (m.Is("classId"))
      cid = ClassId(in, p);
    else if (m.Is("className"))
      className = Str(in, p);
    else if (m.Is("collisionGroups"))
      groups = int(Int(in, p, INT_MIN, INT_MAX));
    else
      LoadBlocks(in, p, extras);
  }
  if (known) {
    if (m.Has("classId")) Fail(Child(path, "classId"), "give class or classId, not both");
    cid = known->cid;
  } else if (!m.Has("classId")) {
    Fail(path, "missing required key \"class\" (or \"classId\")");
  }
  // Compared by class id, so a utility named by class and another given by the same classId count
  // as duplicates.
  for (Animatable* u : scene.utilities)
    if (u->ClassID() == cid) Fail(path, "a scene has one utility of each class");
  auto utility = std::make_unique<HostUtility>(cid);
  utility->extras.className = m.Has("className") ? className : known ? known->className : "";
  utility->extras.blocks = std::move(extras.blocks);
  utility->collisionGroups = groups;
  // The scene's ownership and its list are separate: Own takes the utility and returns the pointer
  // that the list keeps.
  scene.utilities.push_back(scene.Own(std::move(utility)));
}

void Loader::CountGeometry(const std::string& path, int64_t bytes, bool generated) {
  // The total runs over all objects loaded so far and is raised before the test, so the message
  // includes the present object. A total of exactly INT32_MAX still passes.
  geometryBytes += bytes;
  if (generated && geometryBytes > INT32_MAX)
    Fail(path, "the generated geometry does not fit a model file: with this object the scene's meshes need at least " +
                   std::to_string(geometryBytes) + " bytes, more than the " + std::to_string(INT32_MAX) +
                   " a model file's object list holds");
}

}  // namespace host
