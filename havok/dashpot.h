// Dashpots: a linear dashpot (type 48) acts on a pivot fixed in each of two bodies, an angular
// dashpot (type 49) on the bodies' relative rotation. One helper class serves both, told apart by
// its int parameter 5 (0 linear, 1 angular). The driver makes one record per dashpot helper.
#pragma once

#include <optional>

#include "format/object.h"
#include "havok/joint.h"
#include "sdk/geom.h"
#include "sdk/inode.h"

struct DashpotValues {
  INode* body1 = nullptr;  // none: the world
  INode* body2 = nullptr;  // none: the world
  float strength = 0;
  float damping = 0;
  bool allowInterpenetrations = false;
};
struct LinearDashpotValues : DashpotValues {
  Point3 point1;  // the pivot in body 1's space
  Point3 point2;  // the pivot in body 2's space
};
struct AngularDashpotValues : DashpotValues {
  Quat rotation;  // body 2's rotation relative to body 1 (body 1's own without body 2)
};
// The helper's values at t, or none when it is not a dashpot of that kind.
std::optional<LinearDashpotValues> QueryLinearDashpot(INode* helperNode, TimeValue t);
std::optional<AngularDashpotValues> QueryAngularDashpot(INode* helperNode, TimeValue t);

// The base of both dashpots: the joint part, then strength, damping and whether the bodies may
// interpenetrate.
class ZR_HavokDashpot : public ZR_HavokJoint {
 public:
  float strength = 0;
  float damping = 0;
  uint8_t allowInterpenetrations = 0;

 protected:
  explicit ZR_HavokDashpot(int32_t recordType, const ZR_RecordMessages& record)
      : ZR_HavokJoint(recordType, kBaseMessages, record) {}
  ZR_HavokDashpot(int32_t recordType, const ZR_RecordMessages& record, INode* helperNode, TimeValue t)
      : ZR_HavokJoint(recordType, kBaseMessages, record, helperNode, t) {}
  void SetValues(const DashpotValues& v);

  int WriteBase(ZR_Stream* stream) override;
  int ReadBase(ZR_FieldReader& in, ZR_Stream* stream) override;

 private:
  static const ZR_RecordMessages kBaseMessages;
};

class ZR_HavokLinearDashpot : public ZR_HavokDashpot {
 public:
  ZR_HavokLinearDashpot();  // for Read
  ZR_HavokLinearDashpot(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float point1[4] = {0, 0, 0, 1};  // x, y, z in export units, w always 1
  float point2[4] = {0, 0, 0, 1};

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};

class ZR_HavokAngularDashpot : public ZR_HavokDashpot {
 public:
  ZR_HavokAngularDashpot();  // for Read
  ZR_HavokAngularDashpot(INode* helperNode, TimeValue t);
  void ConvertToD3D() override;

  float rotation[4] = {};  // quaternion x, y, z, w

 protected:
  bool WriteFields(ZR_Stream* stream) override;
  bool ReadFields(ZR_FieldReader& in) override;
};

// A new dashpot record for the helper node at t: linear when the helper is a linear dashpot at
// t, else angular when it is an angular one at time 0, else none.
ZR_Object* MakeDashpotRecord(INode* helperNode, TimeValue t);
