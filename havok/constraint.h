// Constraints: the records a constraint solver holds for its constraint helpers (point-to-point,
// limited point-to-point, wheel and hinge), and the list that holds them.
#pragma once

#include "format/object.h"
#include "havok/joint.h"
#include "havok/list.h"

// The base of the four constraint records: name, transform and the two bodies' names.
class ZR_HavokConstraint : public ZR_HavokJoint {
 protected:
  explicit ZR_HavokConstraint(int32_t recordType, const ZR_RecordMessages& record)
      : ZR_HavokJoint(recordType, kBaseMessages, record) {}
  ZR_HavokConstraint(int32_t recordType, const ZR_RecordMessages& record, INode* helperNode, TimeValue t)
      : ZR_HavokJoint(recordType, kBaseMessages, record, helperNode, t) {}

 private:
  static const ZR_RecordMessages kBaseMessages;
};

// The constraints of one solver, in the order of its table. Binary: type 44, version 2, the size
// word 0, the count, the members; text: "*ZRID_HAVOK_CONSTRAINT_LIST" with "*COUNT" and the
// members. An empty list writes nothing and returns 0. Read takes each member's type and makes
// the constraint of that type.
class ZR_HavokConstraintList : public ZR_HavokList {
 public:
  ZR_HavokConstraintList();
  // Each member's ConvertToD3D, in list order.
  void ConvertToD3D();
};
