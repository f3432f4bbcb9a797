// Hinge constraints (type 47): two bodies joined about one axis, optionally within angle limits
// and with friction.
#pragma once

#include <optional>

#include "havok/constraint.h"
#include "sdk/geom.h"

struct HingeValues {
  INode* body1 = nullptr;
  INode* body2 = nullptr;  // none unless the helper says it has one
  Point3 point;            // the helper's world position
  Point3 spinAxis;         // the helper's z axis in world space, not normalised
  bool isLimited = false;
  float friction = 0;
  float angleLimits[2] = {};  // radians
};
std::optional<HingeValues> QueryHingeConstraint(INode* helperNode, TimeValue t);

class ZR_HavokHingeConstraint : public ZR_HavokConstraint {
 public:
  ZR_HavokHingeConstraint();  // for Read
  ZR_HavokHingeConstraint(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float point[3] = {};  // export units
  float spinAxis[3] = {};
  uint8_t isLimited = 0;
  float friction = 0;
  float angleLimits[2] = {};

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};
