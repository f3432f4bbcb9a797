// Scene nodes.
#pragma once

#include "sdk/geom.h"
#include "sdk/object.h"

class Mtl;

class SDKAPI INode {
 public:
  virtual ~INode() = default;
  virtual const char* GetName() = 0;
  virtual INode* GetParentNode() = 0;  // the scene root for top-level nodes; none for the root
  virtual BOOL IsRootNode() = 0;
  virtual int NumberOfChildren() = 0;
  virtual INode* GetChildNode(int i) = 0;
  virtual BOOL Selected() = 0;
  // The object at the top of the node's pipeline at t (hidden nodes too when evalHidden).
  virtual const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden = TRUE) = 0;
  // Node (pivot) to world at t.
  virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) = 0;
  // Object to world at t: the object offset followed by the node transform.
  virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
  virtual Point3 GetObjOffsetPos() = 0;
  virtual Quat GetObjOffsetRot() = 0;
  virtual ScaleValue GetObjOffsetScale() = 0;
  virtual Mtl* GetMtl() = 0;
  virtual INode* GetTarget() = 0;
  // Display flags.
  virtual int GetShadeCVerts() = 0;
  virtual int GetCVertMode() = 0;
  virtual int GetBackCull() = 0;
  // User-defined properties: the whole text, or one "key = value" line (keys compared without
  // regard to case). A missing key returns FALSE and leaves the value as it was.
  virtual void GetUserPropBuffer(TSTR& buf) = 0;
  virtual BOOL GetUserPropString(const TSTR& key, TSTR& string) = 0;
  virtual BOOL GetUserPropInt(const TSTR& key, int& val) = 0;
  virtual BOOL GetUserPropFloat(const TSTR& key, float& val) = 0;
};
