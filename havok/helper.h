// Reading the Havok helpers of the scene: which kind of helper a node holds, and the values of
// one helper's parameter block at a time.
#pragma once

#include <optional>

#include "sdk/inode.h"
#include "sdk/maxconst.h"
#include "sdk/object.h"

// Helper kinds by class (and, for two classes, by a kind parameter).
enum class HavokHelperKind : int {
  None = 0,
  ConstraintSolver = 1,
  Wheel = 2,
  Hinge = 3,
  PointToPoint = 4,
  LimitedPointToPoint = 5,
  OtherPointToPoint = 6,
  Prismatic = 7,
  CarWheel = 8,
  LinearDashpot = 9,
  AngularDashpot = 10,
  Spring = 11,
  RigidBodyCollection = 12,
  Plane = 13,
  DeformableCollection = 14,
};

// The kind of the helper node's object at time 0; None without an object, for any other class
// and for a kind parameter outside the table.
HavokHelperKind QueryHavokHelperKind(INode* node);

// A helper's parameter block 0 read at one time, table index 0. A helper without the block reads
// 0 and no nodes.
class HavokHelperParams {
 public:
  HavokHelperParams(IParamBlock2* block, TimeValue t) : block(block), t(t) {}
  int Int(ParamID id) const { return block ? block->GetInt(id, t, 0) : 0; }
  float Float(ParamID id) const { return block ? block->GetFloat(id, t, 0) : 0.0f; }
  INode* Node(ParamID id) const { return block ? block->GetINode(id, t, 0) : nullptr; }
  // Entry index of a node table, read at time 0; Count is its length.
  INode* TableNode(ParamID id, int index) const { return block ? block->GetINode(id, 0, index) : nullptr; }
  int Count(ParamID id) const { return block ? block->Count(id) : 0; }
  bool Flag(ParamID id) const { return Int(id) != 0; }

 private:
  IParamBlock2* block;
  TimeValue t;
};

// The parameters of the helper node's object at t when the object is of the class, else none.
std::optional<HavokHelperParams> HavokHelperAt(INode* helperNode, TimeValue t, const Class_ID& classId);

// Degrees to radians, as the helpers' angles are converted.
constexpr float kHavokDegToRad = 0.017453292f;

// A body's world transform at t; a missing body is the world itself (the identity).
Matrix3 BodyTransform(INode* body, TimeValue t);
// The world position of a pivot node at t; without a pivot node, the helper's own position.
Point3 PivotPosition(INode* pivot, INode* helperNode, TimeValue t);
