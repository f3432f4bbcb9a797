// Objects of the stand-in host: triangle meshes, procedural geometry, shapes, lights, cameras,
// helpers, utilities and objects of any other class, each with optional parameter blocks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/object.h"

namespace host {

// Class IDs of the stand-in host's own object classes (part A; part B is 0x7a57).
constexpr ULONG kHostClassB = 0x7a57;
constexpr Class_ID BOX_CLASS_ID(0x7a570010, kHostClassB);
constexpr Class_ID SPHERE_CLASS_ID(0x7a570011, kHostClassB);
constexpr Class_ID CYLINDER_CLASS_ID(0x7a570012, kHostClassB);
constexpr Class_ID PLANE_CLASS_ID(0x7a570013, kHostClassB);
constexpr Class_ID SHAPE_OBJ_CLASS_ID(0x7a570020, kHostClassB);
constexpr Class_ID OMNI_CLASS_ID(0x7a570030, kHostClassB);
constexpr Class_ID SPOT_CLASS_ID(0x7a570031, kHostClassB);
constexpr Class_ID DIRECT_CLASS_ID(0x7a570032, kHostClassB);
constexpr Class_ID AMBIENT_CLASS_ID(0x7a570033, kHostClassB);
constexpr Class_ID CAMERA_OBJ_CLASS_ID(0x7a570040, kHostClassB);

// One parameter: a number (served to GetInt and GetFloat), a point, a node, or a node table.
struct Param {
  enum Kind { Number, Point, NodeRef, NodeTable } kind = Number;
  double number = 0;
  Point3 point;
  std::vector<INode*> nodes;  // one entry for NodeRef
};

class SDKAPI ParamBlock : public IParamBlock2 {
 public:
  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0) override;
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0) override;
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0) override;
  INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0) override;
  int Count(ParamID id) override;
  std::map<ParamID, Param> params;

 private:
  const Param* Find(ParamID id, Param::Kind kind) const;
};

// What every host object carries besides its kind: parameter blocks and a class name.
struct ObjectExtras {
  std::map<int, std::unique_ptr<ParamBlock>> blocks;
  std::string className;
  IParamBlock2* Block(int i) const {
    auto it = blocks.find(i);
    return it == blocks.end() ? nullptr : it->second.get();
  }
};

template <class Base>
class HostObject : public Base {
 public:
  IParamBlock2* GetParamBlock(int i) override { return extras.Block(i); }
  void GetClassName(TSTR& s) override { s = extras.className; }
  ObjectExtras extras;
};

// A mesh given vertex by vertex: the host's triangle object itself.
class SDKAPI MeshObject : public HostObject<TriObject> {
 public:
  MeshObject() { extras.className = "Editable Mesh"; }
};

// What a procedural object generates (see docs/scene-files.md for each kind).
struct GeneratedMesh {
  enum Kind { Box, Sphere, Cylinder, Plane } kind = Box;
  Point3 size{25.0f, 25.0f, 25.0f};  // box: x, y, z; plane: width, length
  float radius = 25.0f, height = 25.0f;
  int segments = 1;
};
struct MeshCounts {
  int64_t vertices = 0, faces = 0, texVertices = 0;
};
// The sizes of the generated mesh, known without building it.
SDKAPI MeshCounts CountMesh(const GeneratedMesh& g);
// The least a mesh of that size takes in a model file: the record's header and counts,
// positions, faces and normals.
inline int64_t LeastMeshBytes(int64_t vertices, int64_t faces) { return 12 + 32 + 12 * vertices + 64 * faces; }
SDKAPI void BuildMesh(Mesh& mesh, const GeneratedMesh& g);

// Procedural geometry: converts to a new triangle object, which it builds then; it keeps no
// mesh of its own.
class SDKAPI ProceduralObject : public HostObject<GeomObject> {
 public:
  ProceduralObject(Class_ID cid, std::string name, const GeneratedMesh& generated) : generated(generated), cid(cid) {
    extras.className = std::move(name);
  }
  Class_ID ClassID() override { return cid; }
  BOOL CanConvertToType(Class_ID obtype) override { return obtype == Class_ID(TRIOBJ_CLASS_ID, 0); }
  Object* ConvertToType(TimeValue t, Class_ID obtype) override;
  GeneratedMesh generated;

 private:
  Class_ID cid;
};

// A spline shape: geometric-like, but no triangle object.
class SDKAPI ShapeObject : public HostObject<Object> {
 public:
  ShapeObject() { extras.className = "Line"; }
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  Class_ID ClassID() override { return SHAPE_OBJ_CLASS_ID; }
};

class SDKAPI HostLight : public HostObject<GenLight> {
 public:
  Class_ID ClassID() override;
  RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) override;
  int GetShadowMethod() override { return shadowMethod; }
  BOOL GetUseLight() override { return state.on; }
  float GetTDist(TimeValue t, Interval& valid) override { return targetDistance; }
  int GetSpotShape() override { return state.shape; }
  LightState state;  // type, colour, intensity, hotspot, falloff, attenuation, aspect, shape, on
  int shadowMethod = 0;
  float targetDistance = 240.0f;
};

class SDKAPI HostCamera : public HostObject<CameraObject> {
 public:
  HostCamera() { extras.className = "Target Camera"; }
  Class_ID ClassID() override { return CAMERA_OBJ_CLASS_ID; }
  RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) override;
  float GetTDist(TimeValue t, Interval& valid) override { return state.tdist; }
  CameraState state;
};

class SDKAPI HostHelper : public HostObject<HelperObject> {
 public:
  explicit HostHelper(Class_ID cid) : cid(cid) {}
  Class_ID ClassID() override { return cid; }
  Class_ID cid;
  // A physics collection's disabled collision pairs.
  std::vector<std::pair<INode*, INode*>> disabledPairs;
};

// An object of any super class and class; it converts to no triangle object.
class SDKAPI GenericObject : public HostObject<Object> {
 public:
  GenericObject(SClass_ID sid, Class_ID cid) : sid(sid), cid(cid) {}
  SClass_ID SuperClassID() override { return sid; }
  Class_ID ClassID() override { return cid; }
  SClass_ID sid;
  Class_ID cid;
};

// A utility of the scene, such as the physics world settings.
class SDKAPI HostUtility : public Animatable {
 public:
  explicit HostUtility(Class_ID cid) : cid(cid) {}
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return cid; }
  IParamBlock2* GetParamBlock(int i) override { return extras.Block(i); }
  void GetClassName(TSTR& s) override { s = extras.className; }
  Class_ID cid;
  ObjectExtras extras;
  int collisionGroups = 0;  // what the physics module reports as the enabled collision groups
};

// Procedural meshes (see docs/scene-files.md for what each generates).
SDKAPI void BuildBox(Mesh& mesh, const Point3& size, int segments);
SDKAPI void BuildSphere(Mesh& mesh, float radius, int segments);
SDKAPI void BuildCylinder(Mesh& mesh, float radius, float height, int segments);
SDKAPI void BuildPlane(Mesh& mesh, float width, float length, int segments);

}  // namespace host
