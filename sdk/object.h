// Scene objects, controllers and parameter blocks.
#pragma once

#include "sdk/geom.h"
#include "sdk/maxconst.h"
#include "sdk/mesh.h"

class INode;
class IParamBlock2;

class SDKAPI Animatable {
 public:
  virtual ~Animatable() = default;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual void GetClassName(TSTR& s) { s.clear(); }
  // Parameter block i, or none.
  virtual IParamBlock2* GetParamBlock(int i) { return nullptr; }
  virtual void DeleteThis() { delete this; }
};

// An animation controller of a value.
class SDKAPI Control : public Animatable {
 public:
  SClass_ID SuperClassID() override { return 0x9003; }
  Class_ID ClassID() override { return Class_ID(0x2007, 0); }
  virtual BOOL IsAnimated() = 0;
};

// Typed parameters of an object. Values are read at a time and, for tables, an index.
class SDKAPI IParamBlock2 {
 public:
  virtual ~IParamBlock2() = default;
  virtual int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
  virtual float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
  virtual Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
  virtual INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
  // Number of entries of a table parameter (1 for a plain value, 0 when absent).
  virtual int Count(ParamID id) = 0;
};

class SDKAPI Object : public Animatable {
 public:
  virtual BOOL CanConvertToType(Class_ID obtype) { return FALSE; }
  // A new object of the type (the caller deletes it with DeleteThis unless it is this object),
  // or none.
  virtual Object* ConvertToType(TimeValue t, Class_ID obtype) { return nullptr; }
};

class SDKAPI GeomObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
};

class SDKAPI HelperObject : public Object {
 public:
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
};

// The host's triangle object: a mesh.
class SDKAPI TriObject : public GeomObject {
 public:
  Mesh mesh;
  Mesh& GetMesh() { return mesh; }
  Class_ID ClassID() override { return Class_ID(TRIOBJ_CLASS_ID, 0); }
  void GetClassName(TSTR& s) override { s = "Editable Mesh"; }
  BOOL CanConvertToType(Class_ID obtype) override { return obtype == Class_ID(TRIOBJ_CLASS_ID, 0); }
  Object* ConvertToType(TimeValue t, Class_ID obtype) override { return CanConvertToType(obtype) ? this : nullptr; }
};

// What a node evaluates to at a time.
class ObjectState {
 public:
  Object* obj = nullptr;
  ObjectState() = default;
  explicit ObjectState(Object* o) : obj(o) {}
};

// Light state at a time, as EvalLightState fills it.
class LightState {
 public:
  int type = OMNI_LGT;  // OMNI_LGT, SPOT_LGT, DIRECT_LGT, AMBIENT_LGT
  Matrix3 tm;
  Color color{1.0f, 1.0f, 1.0f};
  float intens = 1.0f;
  float hotsize = 0.0f;
  float fallsize = 0.0f;
  int useNearAtten = 0;
  float nearAttenStart = 0.0f;
  float nearAttenEnd = 0.0f;
  int useAtten = 0;  // far attenuation
  float attenStart = 0.0f;
  float attenEnd = 0.0f;
  int shape = 1;  // 0 rectangle, 1 circle
  float aspect = 1.0f;
  BOOL overshoot = FALSE;
  BOOL shadow = FALSE;
  BOOL on = TRUE;
};

class SDKAPI LightObject : public Object {
 public:
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  virtual RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) = 0;
  virtual int GetShadowMethod() = 0;  // 0 none, 1 shadow map, 2 ray-traced
  virtual BOOL GetUseLight() = 0;
  virtual float GetTDist(TimeValue t, Interval& valid) = 0;
};

// The host's standard lights.
class SDKAPI GenLight : public LightObject {
 public:
  virtual int GetSpotShape() = 0;  // 0 rectangle, 1 circle
};

class CameraState {
 public:
  BOOL isOrtho = FALSE;
  float fov = 0.785398f;  // radians
  float tdist = 160.0f;
  BOOL horzLine = FALSE;
  int manualClip = 0;
  float hither = 1.0f;
  float yon = 1000.0f;
  float nearRange = 0.0f;
  float farRange = 1000.0f;
};

class SDKAPI CameraObject : public Object {
 public:
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  virtual RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) = 0;
  virtual float GetTDist(TimeValue t, Interval& valid) = 0;
};
