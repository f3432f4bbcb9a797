/*
 * Reads a dashpot helper's parameters and turns them into a linear or an angular record.
 * MakeDashpotRecord picks the class by query; the record's constructor then queries again, after
 * the joint base has taken the helper's name and transform. Writing and reading run through the
 * joint's Write and Read, which call WriteBase or ReadBase for the shared values and then
 * WriteFields or ReadFields for the points or the quaternion.
 */
#include "havok/dashpot.h"

#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "havok/helper.h"
#include "records/direct3d.h"

const ZR_RecordMessages ZR_HavokDashpot::kBaseMessages = {"ZR_HavokDashpot", kAppErrorTitle, kAppErrorTitle};

namespace {

// Parameters of the dashpot helper's block 0.
enum : ParamID {
  kBody1 = 0,
  kBody2 = 1,
  kPivot = 2,
  kStrength = 3,
  kDamping = 4,
  kKind = 5,  // 0 linear, 1 angular
  kHasBody2 = 6,
  kAllowInterpenetrations = 10,
};

const ZR_RecordMessages kLinearMessages = {"ZR_HavokLinearDashpot", kAppErrorTitle, kAppErrorTitle};
const ZR_RecordMessages kAngularMessages = {"ZR_HavokAngularDashpot", kAppErrorTitle, kAppErrorTitle};

// The common steps of both queries: the class, the kind, the bodies and the dashpot's values.
std::optional<HavokHelperParams> DashpotHelper(INode* helperNode, TimeValue t, int kind, DashpotValues& v) {
  // A kind other than 0 or 1 matches neither query. A helper without the parameter block reads 0
  // for the kind, so it counts as linear, with no bodies and zero values.
  auto p = HavokHelperAt(helperNode, t, HK_DASHPOT_CLASS_ID);
  if (!p || p->Int(kKind) != kind) return std::nullopt;
  v.body1 = p->Node(kBody1);
  // A second body node counts only when the flag is set; otherwise the second body is the world.
  v.body2 = p->Flag(kHasBody2) ? p->Node(kBody2) : nullptr;
  v.strength = p->Float(kStrength);
  v.damping = p->Float(kDamping);
  v.allowInterpenetrations = p->Flag(kAllowInterpenetrations);
  return p;
}

// A body's world rotation; the world's (none) without a body.
Quat BodyRotation(INode* body, TimeValue t) { return body ? Quat(body->GetNodeTM(t)) : Quat(); }

bool WriteQuadruple(ZR_Stream* s, const float v[4]) {
  return s->mode == Binary ? s->WriteRaw(v, sizeof(float), 4) != 0 : BracketedLine(s, v, 4) != 0;
}

}  // namespace

std::optional<LinearDashpotValues> QueryLinearDashpot(INode* helperNode, TimeValue t) {
  LinearDashpotValues v;
  const auto p = DashpotHelper(helperNode, t, 0, v);
  if (!p) return std::nullopt;
  // The inverse of a body's transform brings the world pivot into its space: an unrotated,
  // unscaled body at (10, 0, 0) with the pivot at (12, 0, 5) gives (2, 0, 5). Without a body the
  // point stays in world space.
  const Point3 pivot = PivotPosition(p->Node(kPivot), helperNode, t);
  v.point1 = pivot * Inverse(BodyTransform(v.body1, t));
  v.point2 = pivot * Inverse(BodyTransform(v.body2, t));
  return v;
}

std::optional<AngularDashpotValues> QueryAngularDashpot(INode* helperNode, TimeValue t) {
  AngularDashpotValues v;
  if (!DashpotHelper(helperNode, t, 1, v)) return std::nullopt;
  const Quat q1 = BodyRotation(v.body1, t);
  // Without a second body the first rotation goes in as it is, not inverted as in the product.
  v.rotation = v.body2 ? BodyRotation(v.body2, t) * q1.Inverse() : q1;
  return v;
}

void ZR_HavokDashpot::SetValues(const DashpotValues& v) {
  SetBodies(v.body1, v.body2);
  strength = v.strength;
  damping = v.damping;
  allowInterpenetrations = v.allowInterpenetrations ? 1 : 0;
}

int ZR_HavokDashpot::WriteBase(ZR_Stream* s) {
  // The joint part shows its own message when it fails, so none is added here.
  if (!ZR_HavokJoint::WriteBase(s)) return 0;
  if (s->mode == Binary) {
    if (!WriteFloat(s, strength) || !WriteFloat(s, damping) || !WriteByte(s, allowInterpenetrations))
      return BaseWriteFailed();
    return 1;
  }
  if (!FloatLine(s, "*STRENGTH", strength) || !FloatLine(s, "*DAMPING", damping) ||
      !IntLine(s, "*ALLOW_INTERPENETRATIONS", allowInterpenetrations))
    return BaseWriteFailed();
  return 1;
}

// The values come in the order of the binary WriteBase; a change to one has to be made in both.
int ZR_HavokDashpot::ReadBase(ZR_FieldReader& in, ZR_Stream* s) {
  if (!ZR_HavokJoint::ReadBase(in, s)) return 0;
  if (!in.Value(strength, "strength") || !in.Value(damping, "damping") ||
      !in.Value(allowInterpenetrations, "interpenetration flag"))
    return in.Fail(baseMessages.name, nullptr, baseMessages.readTitle);
  return 1;
}

ZR_HavokLinearDashpot::ZR_HavokLinearDashpot() : ZR_HavokDashpot(ZRID_HAVOK_LINEAR_DASHPOT, kLinearMessages) {}

ZR_HavokLinearDashpot::ZR_HavokLinearDashpot(INode* helperNode, TimeValue t)
    : ZR_HavokDashpot(ZRID_HAVOK_LINEAR_DASHPOT, kLinearMessages, helperNode, t) {
  // A failed query leaves the name and transform from the base, zero strength and damping, and
  // both points at the origin.
  const auto v = QueryLinearDashpot(helperNode, t);
  if (!v) return;
  SetValues(*v);
  StorePosition(point1, v->point1);
  StorePosition(point2, v->point2);
}

void ZR_HavokLinearDashpot::ConvertToD3D() {
  ZR_HavokDashpot::ConvertToD3D();
  SwapYZ(point1);  // w stays
  SwapYZ(point2);
}

bool ZR_HavokLinearDashpot::WriteFields(ZR_Stream* s) {
  if (s->mode == Binary) return WriteQuadruple(s, point1) && WriteQuadruple(s, point2);
  return KeyLine(s, "*POINT 1") && WriteQuadruple(s, point1) && KeyLine(s, "*POINT 2") && WriteQuadruple(s, point2);
}

bool ZR_HavokLinearDashpot::ReadFields(ZR_FieldReader& in) {
  return in.Value(point1, "point 1") && in.Value(point2, "point 2");
}

ZR_HavokAngularDashpot::ZR_HavokAngularDashpot() : ZR_HavokDashpot(ZRID_HAVOK_ANGULAR_DASHPOT, kAngularMessages) {}

ZR_HavokAngularDashpot::ZR_HavokAngularDashpot(INode* helperNode, TimeValue t)
    : ZR_HavokDashpot(ZRID_HAVOK_ANGULAR_DASHPOT, kAngularMessages, helperNode, t) {
  const auto v = QueryAngularDashpot(helperNode, t);
  if (!v) return;
  SetValues(*v);
  rotation[0] = v->rotation.x, rotation[1] = v->rotation.y, rotation[2] = v->rotation.z, rotation[3] = v->rotation.w;
}

void ZR_HavokAngularDashpot::ConvertToD3D() {
  ZR_HavokDashpot::ConvertToD3D();
  SwapYZ(rotation);  // x and w stay
}

bool ZR_HavokAngularDashpot::WriteFields(ZR_Stream* s) {
  return (s->mode == Binary || KeyLine(s, "*QUATERNION")) && WriteQuadruple(s, rotation);
}

bool ZR_HavokAngularDashpot::ReadFields(ZR_FieldReader& in) { return in.Value(rotation, "quaternion"); }

// The constructors query again at t. A helper that is angular at time 0 but of kind 2 at t
// therefore gives an angular record with its name and transform, and zeros for the dashpot's
// values. The caller owns the record.
ZR_Object* MakeDashpotRecord(INode* helperNode, TimeValue t) {
  if (QueryLinearDashpot(helperNode, t)) return new ZR_HavokLinearDashpot(helperNode, t);
  // The angular kind is decided at time 0; its values are taken at t.
  if (QueryAngularDashpot(helperNode, 0)) return new ZR_HavokAngularDashpot(helperNode, t);
  return nullptr;
}
