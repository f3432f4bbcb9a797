/*
 * Turns a point-to-point helper node into a constraint record, plain or limited. The two Query
 * functions read the helper's parameters at a time, pick the bodies and carry the one pivot into
 * the space of each; the record constructors call them and store the results in export units. A
 * helper of the wrong class or kind gives no values, and the constructor then returns before
 * setting bodies or fields. The binary form has no keys, so ReadFields must take the fields in the
 * order in which WriteFields puts them.
 */
#include "havok/point_to_point.h"

#include "format/io.h"
#include "format/messages.h"
#include "havok/helper.h"
#include "records/direct3d.h"

namespace {

// Parameters of the point-to-point helper's block 0.
enum : ParamID {
  kBody1 = 0,
  kBody2 = 1,
  kPivot = 2,
  kKind = 7,
  kTwistMin = 8,  // to 13: twist, parallel and perpendicular limits, degrees
  kHasBody2 = 16,
};

// The joint keeps references to its message sets, not copies, so these must outlive every record;
// at namespace scope they do.
const ZR_RecordMessages kPtToPtMessages = {"ZR_HavokPtToPt", kAppErrorTitle, kAppErrorTitle};
const ZR_RecordMessages kLimitedMessages = {"ZR_HavokLimitedPtToPt", kAppErrorTitle, kAppErrorTitle};

// The helper's parameters when it is of the point-to-point class with the kind asked for.
std::optional<HavokHelperParams> PointToPointHelper(INode* helperNode, TimeValue t, int kind) {
  // The kind must match as well as the class: a limited helper passed to QueryPointToPoint has
  // kind 1, not 0, and gives none.
  auto params = HavokHelperAt(helperNode, t, HK_PTTOPT_CLASS_ID);
  if (!params || params->Int(kKind) != kind) return std::nullopt;
  return params;
}

// The bodies; body 2 only when the helper says it has one. A missing node is the world.
void Bodies(const HavokHelperParams& p, INode*& body1, INode*& body2) {
  body1 = p.Node(kBody1);
  // While the flag is clear, a node still held in the body 2 parameter is ignored.
  body2 = p.Flag(kHasBody2) ? p.Node(kBody2) : nullptr;
}

// Rows 0 to 2 are directions and are copied unscaled; only row 3 is a position, so it alone goes
// to export units.
void CopyEndTransform(float out[4][3], const Matrix3& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = m[r][c];
  StorePosition(out[3], m.GetTrans());
}

// The helper's rotation R carried into a body's space, with the pivot in that space as row 3.
Matrix3 EndTransform(const Matrix3& rotation, INode* body, const Point3& pivot, TimeValue t) {
  Matrix3 toBody = Inverse(BodyTransform(body, t));
  // Worked out before the next two calls strip the matrix, because the pivot needs the body's full
  // inverse, offset and scale included. For an unrotated, unscaled body at (10, 0, 0), a pivot at
  // (12, 0, 0) becomes (2, 0, 0).
  const Point3 local = pivot * toBody;
  toBody.NoTrans();
  toBody.NoScale();
  // Vectors are rows here, so the helper's rotation is applied first and the body's inverse
  // rotation after it. A body turned exactly like the helper gets the identity in rows 0 to 2.
  Matrix3 end = rotation * toBody;
  end.SetTrans(local);
  return end;
}

bool WriteRows(ZR_Stream* s, const char* key, float tm[4][3]) {
  // The array is contiguous, so the four rows go out as 12 floats (48 bytes) in one call, without
  // the key.
  if (s->mode == Binary) return s->WriteRaw(tm, sizeof(float), 12) != 0;
  static constexpr const char* kRows[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
  if (!KeyLine(s, key) || !OpenBlock(s)) return false;
  for (int r = 0; r < 4; ++r)
    if (!NumbersLine(s, kRows[r], tm[r], 3)) return false;
  return CloseBlock(s) != 0;
}

}  // namespace

std::optional<PointToPointValues> QueryPointToPoint(INode* helperNode, TimeValue t) {
  const auto p = PointToPointHelper(helperNode, t, 0);
  if (!p) return std::nullopt;
  PointToPointValues v;
  Bodies(*p, v.body1, v.body2);
  const Point3 pivot = PivotPosition(p->Node(kPivot), helperNode, t);
  // Both points are the same pivot seen from different bodies. With unrotated, unscaled bodies at
  // x = 2 and x = 9 and the pivot at x = 5, point1 has x = 3 and point2 has x = -4.
  v.point1 = pivot * Inverse(BodyTransform(v.body1, t));
  v.point2 = pivot * Inverse(BodyTransform(v.body2, t));
  return v;
}

std::optional<LimitedPointToPointValues> QueryLimitedPointToPoint(INode* helperNode, TimeValue t) {
  const auto p = PointToPointHelper(helperNode, t, 1);
  if (!p) return std::nullopt;
  LimitedPointToPointValues v;
  Bodies(*p, v.body1, v.body2);
  // Only the orientation is wanted from the helper's matrix; EndTransform fills the translation
  // row from the pivot.
  Matrix3 rotation = helperNode->GetNodeTM(t);
  rotation.NoTrans();
  rotation.NoScale();
  const Point3 pivot = PivotPosition(p->Node(kPivot), helperNode, t);
  v.endTransform1 = EndTransform(rotation, v.body1, pivot, t);
  v.endTransform2 = EndTransform(rotation, v.body2, pivot, t);
  float* limits[3] = {v.twistLimits, v.parallelLimits, v.perpendicularLimits};
  // Six consecutive parameters fill three pairs: i / 2 picks the pair and i % 2 the place in it.
  // Parameter 11 (i = 3) lands in parallelLimits[1].
  for (int i = 0; i < 6; ++i) limits[i / 2][i % 2] = p->Float(ParamID(kTwistMin + i)) * kHavokDegToRad;
  return v;
}

ZR_HavokPtToPt::ZR_HavokPtToPt() : ZR_HavokConstraint(ZRID_HAVOK_POINTTOPOINT, kPtToPtMessages) {}

ZR_HavokPtToPt::ZR_HavokPtToPt(INode* helperNode, TimeValue t)
    : ZR_HavokConstraint(ZRID_HAVOK_POINTTOPOINT, kPtToPtMessages, helperNode, t) {
  const auto v = QueryPointToPoint(helperNode, t);
  if (!v) return;
  SetBodies(v->body1, v->body2);
  StorePosition(point1, v->point1);
  StorePosition(point2, v->point2);
}

void ZR_HavokPtToPt::ConvertToD3D() {
  ZR_HavokConstraint::ConvertToD3D();
  // The base call covers only what the joint and constraint hold, so the points have to be
  // converted here to stay in the same axes.
  SwapYZ(point1);
  SwapYZ(point2);
}

bool ZR_HavokPtToPt::WriteFields(ZR_Stream* s) {
  if (s->mode == Binary) return WriteValue(s, point1) && WriteValue(s, point2);
  // One label for both points.
  return KeyLine(s, "*POINT 1") && BracketedLine(s, point1, 3) && BracketedLine(s, point2, 3);
}

bool ZR_HavokPtToPt::ReadFields(ZR_FieldReader& in) {
  return in.Value(point1, "point 1") && in.Value(point2, "point 2");
}

ZR_HavokLimitedPtToPt::ZR_HavokLimitedPtToPt() : ZR_HavokConstraint(ZRID_HAVOK_LIMITEDPTTOPT, kLimitedMessages) {}

ZR_HavokLimitedPtToPt::ZR_HavokLimitedPtToPt(INode* helperNode, TimeValue t)
    : ZR_HavokConstraint(ZRID_HAVOK_LIMITEDPTTOPT, kLimitedMessages, helperNode, t) {
  const auto v = QueryLimitedPointToPoint(helperNode, t);
  if (!v) return;
  SetBodies(v->body1, v->body2);
  CopyEndTransform(endTransform1, v->endTransform1);
  CopyEndTransform(endTransform2, v->endTransform2);
  for (int i = 0; i < 2; ++i) {
    twistLimits[i] = v->twistLimits[i];
    parallelLimits[i] = v->parallelLimits[i];
    perpendicularLimits[i] = v->perpendicularLimits[i];
  }
}

void ZR_HavokLimitedPtToPt::ConvertToD3D() {
  ZR_HavokConstraint::ConvertToD3D();
  ConvertTransformToDirect3D(endTransform1);
  ConvertTransformToDirect3D(endTransform2);
}

bool ZR_HavokLimitedPtToPt::WriteFields(ZR_Stream* s) {
  // WriteRows picks the binary or text form itself, so both forms share this call; the limits need
  // the branch below.
  if (!WriteRows(s, "*END_TRANSFORM1", endTransform1) || !WriteRows(s, "*END_TRANSFORM2", endTransform2)) return false;
  if (s->mode == Binary)
    return WriteValue(s, twistLimits) && WriteValue(s, parallelLimits) && WriteValue(s, perpendicularLimits);
  return NumbersLine(s, "*TWIST_LIMITS", twistLimits, 2) && NumbersLine(s, "*PARALLEL_LIMITS", parallelLimits, 2) &&
         NumbersLine(s, "*PERPENDICULAR_LIMITS", perpendicularLimits, 2);
}

bool ZR_HavokLimitedPtToPt::ReadFields(ZR_FieldReader& in) {
  // Twelve floats for each transform and two for each pair of limits, 30 in all. The chain stops
  // at the first failure, leaving the later fields as they were.
  return in.Value(endTransform1, "end transform 1") && in.Value(endTransform2, "end transform 2") &&
         in.Value(twistLimits, "twist limits") && in.Value(parallelLimits, "parallel limits") &&
         in.Value(perpendicularLimits, "perpendicular limits");
}
