/*
 * Turns a wheel helper into a constraint record and carries the fields of that record to and from
 * a stream. The query works in scene units and world space; the constructor then moves the results
 * into the record's arrays and scales the suspension limits. Unlike the point-to-point records,
 * this one keeps a single pivot and its axes in world space, not one set per body. ConvertToD3D
 * changes the stored vectors in place and so has to run before Write.
 */
#include "havok/wheel.h"

#include "format/io.h"
#include "format/messages.h"
#include "havok/helper.h"
#include "records/direct3d.h"

namespace {

// Parameters of the wheel helper's block 0.
enum : ParamID {
  kBody1 = 0,
  kBody2 = 1,
  kPivot = 2,
  kSuspensionTurnX = 3,  // degrees
  kSuspensionTurnY = 4,  // degrees
  kSuspensionMin = 5,
  kSuspensionMax = 6,
  kSuspensionFriction = 7,
  kAngularSpeed = 8,
  kGain = 9,
  kHasBody1 = 14,
};

const ZR_RecordMessages kWheelMessages = {"ZR_HavokWheelConstraint", kAppErrorTitle, kAppErrorTitle};

}  // namespace

std::optional<WheelValues> QueryWheelConstraint(INode* helperNode, TimeValue t) {
  const auto p = HavokHelperAt(helperNode, t, HK_WHEEL_CLASS_ID);
  if (!p) return std::nullopt;
  WheelValues v;
  // Here body 1 is the optional one, while in the point-to-point helper it is body 2. With the
  // flag off, a node still set in the parameter is ignored.
  v.body1 = p->Flag(kHasBody1) ? p->Node(kBody1) : nullptr;
  v.body2 = p->Node(kBody2);
  v.point = PivotPosition(p->Node(kPivot), helperNode, t);
  const Matrix3 world = helperNode->GetNodeTM(t);
  const float a = p->Float(kSuspensionTurnX) * kHavokDegToRad;
  const float b = p->Float(kSuspensionTurnY) * kHavokDegToRad;
  // The turn about X comes first and the order matters. At 90 degrees about X the vector lies
  // along the y axis, where the turn about Y no longer moves it. With both angles 0 the suspension
  // runs along the helper's own z axis.
  const Point3 u = VectorTransform(RotateYMatrix(b), VectorTransform(RotateXMatrix(a), Point3(0, 0, 1)));
  // Axes are directions, so they take the helper's rotation but not its position.
  v.spinAxis = VectorTransform(world, Point3(1, 0, 0));
  v.suspensionAxis = VectorTransform(world, u);
  v.suspensionLimits[0] = p->Float(kSuspensionMin);
  v.suspensionLimits[1] = p->Float(kSuspensionMax);
  v.suspensionFriction = p->Float(kSuspensionFriction);
  v.angularSpeed = p->Float(kAngularSpeed);
  v.gain = p->Float(kGain);
  return v;
}

ZR_HavokWheelConstraint::ZR_HavokWheelConstraint() : ZR_HavokConstraint(ZRID_HAVOK_WHEEL_CONSTRAINT, kWheelMessages) {}

ZR_HavokWheelConstraint::ZR_HavokWheelConstraint(INode* helperNode, TimeValue t)
    : ZR_HavokConstraint(ZRID_HAVOK_WHEEL_CONSTRAINT, kWheelMessages, helperNode, t) {
  const auto v = QueryWheelConstraint(helperNode, t);
  if (!v) return;
  SetBodies(v->body1, v->body2);
  StorePosition(point, v->point);
  StoreVector(spinAxis, v->spinAxis);
  StoreVector(suspensionAxis, v->suspensionAxis);
  suspensionLimits[0] = v->suspensionLimits[0];
  suspensionLimits[1] = v->suspensionLimits[1];
  // The limits are distances and arrive in scene units, so both are scaled together after the
  // copy. Scaling them in the query as well would apply the factor twice.
  ScaleLengths(suspensionLimits, 2);
  suspensionFriction = v->suspensionFriction;
  angularSpeed = v->angularSpeed;
  gain = v->gain;
}

void ZR_HavokWheelConstraint::ConvertToD3D() {
  ZR_HavokConstraint::ConvertToD3D();
  // The point and both axes must be swapped together, or the axes would no longer fit the pivot.
  // The limits are distances along an axis and have no components to swap.
  SwapYZ(point);
  SwapYZ(spinAxis);
  SwapYZ(suspensionAxis);
}

bool ZR_HavokWheelConstraint::WriteFields(ZR_Stream* s) {
  if (s->mode == Binary)
    return WriteValue(s, point) && WriteValue(s, spinAxis) && WriteValue(s, suspensionAxis) &&
           WriteValue(s, suspensionLimits) && WriteFloat(s, suspensionFriction) && WriteFloat(s, angularSpeed) &&
           WriteFloat(s, gain);
  return NumbersLine(s, "*POINT", point, 3) && NumbersLine(s, "*SPIN_AXIS", spinAxis, 3) &&
         NumbersLine(s, "*SUSPENSION_AXIS", suspensionAxis, 3) &&
         NumbersLine(s, "*SUSPENSION_LIMITS", suspensionLimits, 2) &&
         NumberLine(s, "*SUSPENSION_FRICTION", suspensionFriction) && NumberLine(s, "*ANGULAR_SPEED", angularSpeed) &&
         NumberLine(s, "*GAIN", gain);
}

bool ZR_HavokWheelConstraint::ReadFields(ZR_FieldReader& in) {
  return in.Value(point, "point") && in.Value(spinAxis, "spin axis") && in.Value(suspensionAxis, "suspension axis") &&
         in.Value(suspensionLimits, "suspension limits") && in.Value(suspensionFriction, "suspension friction") &&
         in.Value(angularSpeed, "angular speed") && in.Value(gain, "gain");
}
