// Scene nodes of the stand-in host: parent-relative transforms (fixed or keyed), the object
// offset, hierarchy, selection, material, target, display flags and user properties.
#pragma once

#include <string>
#include <vector>

#include "sdk/inode.h"

namespace host {

// One key of an animated transform: scale, then rotation, then translation.
struct TransformKey {
  TimeValue time = 0;
  Point3 position;
  Quat rotation;
  Point3 scale{1.0f, 1.0f, 1.0f};
};

// A node's transform relative to its parent: a fixed matrix, or keys interpolated in time
// (position and scale linearly, rotation spherically, held outside the keys).
struct Transform {
  Matrix3 matrix{1};
  std::vector<TransformKey> keys;  // sorted by time; empty for a fixed matrix
  Matrix3 At(TimeValue t) const;
  bool IsAnimated() const { return keys.size() > 1; }
};

// The matrix S(scale) * R(rotation) * T(position).
SDKAPI Matrix3 ComposeTransform(const Point3& position, const Quat& rotation, const Point3& scale);

// "key = value" lookup in user-property text: lines end in "\r\n" (or "\n"), blanks around key
// and value are dropped, keys compare without regard to case. False when the key is missing.
SDKAPI bool FindUserProp(const std::string& text, const std::string& key, std::string& value);

class SDKAPI Node : public INode {
 public:
  const char* GetName() override { return name.c_str(); }
  INode* GetParentNode() override { return parent; }
  BOOL IsRootNode() override { return isRoot ? TRUE : FALSE; }
  int NumberOfChildren() override { return int(children.size()); }
  INode* GetChildNode(int i) override;
  BOOL Selected() override { return selected ? TRUE : FALSE; }
  const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden = TRUE) override;
  Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override;
  Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override;
  Point3 GetObjOffsetPos() override { return offsetPosition; }
  Quat GetObjOffsetRot() override { return offsetRotation; }
  ScaleValue GetObjOffsetScale() override { return ScaleValue(offsetScale); }
  Mtl* GetMtl() override { return material; }
  INode* GetTarget() override { return target; }
  int GetShadeCVerts() override { return shadeVertexColors ? 1 : 0; }
  int GetCVertMode() override { return vertexColors ? 1 : 0; }
  int GetBackCull() override { return backfaceCull ? 1 : 0; }
  void GetUserPropBuffer(TSTR& buf) override { buf = userProps; }
  BOOL GetUserPropString(const TSTR& key, TSTR& string) override;
  BOOL GetUserPropInt(const TSTR& key, int& val) override;
  BOOL GetUserPropFloat(const TSTR& key, float& val) override;

  void AddChild(Node* child);

  std::string name;
  bool isRoot = false;
  Node* parent = nullptr;
  std::vector<Node*> children;
  Object* object = nullptr;
  Transform transform;
  Point3 offsetPosition;
  Quat offsetRotation;
  Point3 offsetScale{1.0f, 1.0f, 1.0f};
  Mtl* material = nullptr;
  Node* target = nullptr;
  bool selected = false;
  bool shadeVertexColors = false;
  bool vertexColors = false;
  bool backfaceCull = false;
  std::string userProps;

 private:
  ObjectState state;
};

}  // namespace host
