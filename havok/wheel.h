// Wheel constraints (type 46): a wheel body on a second body (or the world) with a spin axis and
// a suspension direction with limits.
#pragma once

#include <optional>

#include "havok/constraint.h"
#include "sdk/geom.h"

struct WheelValues {
  INode* body1 = nullptr;  // the wheel; none unless the helper says it has one
  INode* body2 = nullptr;
  Point3 point;           // the pivot's world position
  Point3 spinAxis;        // the helper's x axis in world space, not normalised
  Point3 suspensionAxis;  // not normalised
  float suspensionLimits[2] = {};
  float suspensionFriction = 0;
  float angularSpeed = 0;
  float gain = 0;
};
std::optional<WheelValues> QueryWheelConstraint(INode* helperNode, TimeValue t);

class ZR_HavokWheelConstraint : public ZR_HavokConstraint {
 public:
  ZR_HavokWheelConstraint();  // for Read
  ZR_HavokWheelConstraint(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float point[3] = {};  // export units
  float spinAxis[3] = {};
  float suspensionAxis[3] = {};
  float suspensionLimits[2] = {};  // export units
  float suspensionFriction = 0;
  float angularSpeed = 0;
  float gain = 0;

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};
