/*
 * Builds a hinge record from a hinge helper and reads, writes and converts it. The query collects
 * the bodies, limits and friction from the helper's parameters, and the hinge's point and axis
 * from the helper node's own world transform. The constructor then stores them in export form, and
 * ZR_HavokJoint calls WriteFields and ReadFields after the shared part.
 */
#include "havok/hinge.h"

#include "format/io.h"
#include "format/messages.h"
#include "havok/helper.h"
#include "records/direct3d.h"

namespace {

// Parameters of the hinge helper's block 0.
enum : ParamID {
  kBody1 = 0,
  kBody2 = 1,
  kIsLimited = 2,
  kFriction = 4,
  kHasBody2 = 8,
  kAngleMin = 9,   // degrees
  kAngleMax = 10,  // degrees
};

const ZR_RecordMessages kHingeMessages = {"ZR_HavokHingeConstraint", kAppErrorTitle, kErrorTitle};

}  // namespace

std::optional<HingeValues> QueryHingeConstraint(INode* helperNode, TimeValue t) {
  const auto p = HavokHelperAt(helperNode, t, HK_HINGE_CLASS_ID);
  if (!p) return std::nullopt;
  HingeValues v;
  v.body1 = p->Node(kBody1);
  v.body2 = p->Flag(kHasBody2) ? p->Node(kBody2) : nullptr;
  v.isLimited = p->Flag(kIsLimited);
  v.friction = p->Float(kFriction);
  // The helper holds degrees and the record radians: 90 becomes about 1.5708.
  v.angleLimits[0] = p->Float(kAngleMin) * kHavokDegToRad;
  v.angleLimits[1] = p->Float(kAngleMax) * kHavokDegToRad;
  const Matrix3 world = helperNode->GetNodeTM(t);
  v.point = world.GetTrans();
  // A direction must not pick up the node's translation, so only the rotation and scale part
  // applies. A node scaled by 2 gives an axis of length 2.
  v.spinAxis = VectorTransform(world, Point3(0, 0, 1));
  return v;
}

ZR_HavokHingeConstraint::ZR_HavokHingeConstraint() : ZR_HavokConstraint(ZRID_HAVOK_HINGE_CONSTRAINT, kHingeMessages) {}

ZR_HavokHingeConstraint::ZR_HavokHingeConstraint(INode* helperNode, TimeValue t)
    : ZR_HavokConstraint(ZRID_HAVOK_HINGE_CONSTRAINT, kHingeMessages, helperNode, t) {
  const auto v = QueryHingeConstraint(helperNode, t);
  // For a null node or another class the hinge fields keep their zeros.
  if (!v) return;
  SetBodies(v->body1, v->body2);
  StorePosition(point, v->point);
  // The axis is a direction, so unlike the point it is not scaled to export units.
  StoreVector(spinAxis, v->spinAxis);
  isLimited = v->isLimited ? 1 : 0;
  friction = v->friction;
  angleLimits[0] = v->angleLimits[0];
  angleLimits[1] = v->angleLimits[1];
}

void ZR_HavokHingeConstraint::ConvertToD3D() {
  // The base converts the transform; only the point and the axis are left to swap, since the
  // angles and friction have no y or z.
  ZR_HavokConstraint::ConvertToD3D();
  SwapYZ(point);
  SwapYZ(spinAxis);
}

bool ZR_HavokHingeConstraint::WriteFields(ZR_Stream* s) {
  // 37 bytes in the binary form: the flag is not padded.
  if (s->mode == Binary)
    return WriteValue(s, point) && WriteValue(s, spinAxis) && WriteByte(s, isLimited) && WriteFloat(s, friction) &&
           WriteValue(s, angleLimits);
  return NumbersLine(s, "*POINT", point, 3) && NumbersLine(s, "*SPIN_AXIS", spinAxis, 3) &&
         NumberLine(s, "*IS_LIMITED", int(isLimited)) && NumberLine(s, "*FRICTION", friction) &&
         NumbersLine(s, "*ANGLE_LIMITS", angleLimits, 2);
}

bool ZR_HavokHingeConstraint::ReadFields(ZR_FieldReader& in) {
  // Must follow the order of the binary branch in WriteFields, because the fields carry no keys
  // there. The one-byte type of isLimited matters for the same reason.
  return in.Value(point, "point") && in.Value(spinAxis, "spin axis") && in.Value(isLimited, "limited flag") &&
         in.Value(friction, "friction") && in.Value(angleLimits, "angle limits");
}
