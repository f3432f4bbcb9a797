/*
 * Finds out which Havok helper a node holds and gives access to its parameters and to the world
 * placement of bodies and pivots. The kind comes from a table matched by class ID and, where one
 * class covers several kinds, by an int parameter. The record queries use HavokHelperAt instead,
 * which checks for a single class at a given time.
 */
#include "havok/helper.h"

#include "sdk/maxconst.h"

namespace {

struct KindRow {
  Class_ID classId;
  int kindParam;  // -1: the class alone decides
  int paramValue;
  HavokHelperKind kind;
};

// A class with several kinds has one row per parameter value; a new kind needs its own row.
constexpr KindRow kKinds[] = {
    {HK_CONSTRAINTSOLVER_CLASS_ID, -1, 0, HavokHelperKind::ConstraintSolver},
    {HK_WHEEL_CLASS_ID, -1, 0, HavokHelperKind::Wheel},
    {HK_HINGE_CLASS_ID, -1, 0, HavokHelperKind::Hinge},
    {HK_PTTOPT_CLASS_ID, 7, 0, HavokHelperKind::PointToPoint},
    {HK_PTTOPT_CLASS_ID, 7, 1, HavokHelperKind::LimitedPointToPoint},
    {HK_PTTOPT_CLASS_ID, 7, 2, HavokHelperKind::OtherPointToPoint},
    {HK_PRISMATIC_CLASS_ID, -1, 0, HavokHelperKind::Prismatic},
    {HK_CARWHEEL_CLASS_ID, -1, 0, HavokHelperKind::CarWheel},
    {HK_DASHPOT_CLASS_ID, 5, 0, HavokHelperKind::LinearDashpot},
    {HK_DASHPOT_CLASS_ID, 5, 1, HavokHelperKind::AngularDashpot},
    {HK_SPRING_CLASS_ID, -1, 0, HavokHelperKind::Spring},
    {HK_RBCOLLECTION_CLASS_ID, -1, 0, HavokHelperKind::RigidBodyCollection},
    {HK_PLANE_CLASS_ID, -1, 0, HavokHelperKind::Plane},
    {HK_DEFORMCOLLECTION_CLASS_ID, -1, 0, HavokHelperKind::DeformableCollection},
};

Object* ObjectAt(INode* node, TimeValue t) { return node ? node->EvalWorldState(t, TRUE).obj : nullptr; }

}  // namespace

HavokHelperKind QueryHavokHelperKind(INode* node) {
  Object* object = ObjectAt(node, 0);
  if (!object) return HavokHelperKind::None;
  const Class_ID id = object->ClassID();
  const HavokHelperParams params(object->GetParamBlock(0), 0);
  for (const KindRow& row : kKinds) {
    if (row.classId != id) continue;
    // A row whose parameter differs does not end the search. A point-to-point helper with
    // parameter 7 at 1 fails the row for 0 and matches the next, LimitedPointToPoint; at 3 it
    // fails all three rows and ends as None.
    if (row.kindParam < 0 || params.Int(ParamID(row.kindParam)) == row.paramValue) return row.kind;
  }
  return HavokHelperKind::None;
}

std::optional<HavokHelperParams> HavokHelperAt(INode* helperNode, TimeValue t, const Class_ID& classId) {
  Object* object = ObjectAt(helperNode, t);
  // A null node gives a null object, so callers that get a value back may use the node without
  // testing it.
  if (!object || object->ClassID() != classId) return std::nullopt;
  return HavokHelperParams(object->GetParamBlock(0), t);
}

Matrix3 BodyTransform(INode* body, TimeValue t) { return body ? body->GetNodeTM(t) : Matrix3(1); }

Point3 PivotPosition(INode* pivot, INode* helperNode, TimeValue t) {
  // The helper node must not be null when there is no pivot.
  return (pivot ? pivot : helperNode)->GetNodeTM(t).GetTrans();
}
