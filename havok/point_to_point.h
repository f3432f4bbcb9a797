// Point-to-point constraints: two bodies pinned together at one pivot (type 53), and the limited
// kind with a constraint frame in each body and three pairs of angle limits (type 45). One helper
// class serves both, told apart by its int parameter 7 (0 plain, 1 limited).
#pragma once

#include <optional>

#include "havok/constraint.h"
#include "sdk/geom.h"

struct PointToPointValues {
  INode* body1 = nullptr;  // none: the world
  INode* body2 = nullptr;  // none: the world
  Point3 point1;           // the pivot in body 1's space
  Point3 point2;           // the pivot in body 2's space
};
// The plain constraint's values at t, or none when the helper is not one.
std::optional<PointToPointValues> QueryPointToPoint(INode* helperNode, TimeValue t);

struct LimitedPointToPointValues {
  INode* body1 = nullptr;
  INode* body2 = nullptr;
  Matrix3 endTransform1;  // rows 0 to 2 the helper's rotation in body 1's space, row 3 the pivot
  Matrix3 endTransform2;
  float twistLimits[2] = {};  // radians
  float parallelLimits[2] = {};
  float perpendicularLimits[2] = {};
};
std::optional<LimitedPointToPointValues> QueryLimitedPointToPoint(INode* helperNode, TimeValue t);

class ZR_HavokPtToPt : public ZR_HavokConstraint {
 public:
  ZR_HavokPtToPt();  // for Read
  ZR_HavokPtToPt(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float point1[3] = {};  // export units
  float point2[3] = {};

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};

class ZR_HavokLimitedPtToPt : public ZR_HavokConstraint {
 public:
  ZR_HavokLimitedPtToPt();  // for Read
  ZR_HavokLimitedPtToPt(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float endTransform1[4][3] = {};  // row 3 in export units
  float endTransform2[4][3] = {};
  float twistLimits[2] = {};
  float parallelLimits[2] = {};
  float perpendicularLimits[2] = {};

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};
