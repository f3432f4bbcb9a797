/*
 * Makes constraint records of the right class from a type word and converts a list of them to the
 * Direct3D axes. The shared list code gets NewConstraintOfType through kConstraintList, so a
 * further constraint type can be read only once it is in that switch.
 */
#include "havok/constraint.h"

#include <new>

#include "format/messages.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/wheel.h"

const ZR_RecordMessages ZR_HavokConstraint::kBaseMessages = {"ZR_HavokConstraint", kErrorTitle, kErrorTitle};

namespace {

// Null stands for both an unlisted type and a failed allocation.
ZR_Object* NewConstraintOfType(int32_t type) {
  switch (type) {
    case ZRID_HAVOK_LIMITEDPTTOPT:
      return new (std::nothrow) ZR_HavokLimitedPtToPt;
    case ZRID_HAVOK_WHEEL_CONSTRAINT:
      return new (std::nothrow) ZR_HavokWheelConstraint;
    case ZRID_HAVOK_HINGE_CONSTRAINT:
      return new (std::nothrow) ZR_HavokHingeConstraint;
    case ZRID_HAVOK_POINTTOPOINT:
      return new (std::nothrow) ZR_HavokPtToPt;
    default:
      return nullptr;
  }
}

// The maker without arguments, which the pair list uses, is null here because a member's class
// depends on its type.
constexpr ZR_HavokList::Kind kConstraintList = {ZRID_HAVOK_CONSTRAINT_LIST,
                                                "Error Writing ZR_HavokConstraintList Data",
                                                "\nError Reading ZR_HavokConstraintList List\n",
                                                "ERROR Reading ZR_HavokConstraintList\n",
                                                "constraint",
                                                8,  // the smallest member: its type and version
                                                nullptr,
                                                NewConstraintOfType};

}  // namespace

ZR_HavokConstraintList::ZR_HavokConstraintList() : ZR_HavokList(kConstraintList) {}

void ZR_HavokConstraintList::ConvertToD3D() {
  // The links are plain ZR_Object pointers; a member that is not a joint is passed over.
  for (ZR_Object* r = head; r; r = r->next)
    if (auto* constraint = dynamic_cast<ZR_HavokJoint*>(r)) constraint->ConvertToD3D();
}
