/*
 * Turns a Havok constraint solver helper into a type 42 record and moves that record to and from a
 * stream. QueryConstraintSolver copies the helper's parameters into plain values; the node
 * constructor turns these into a name, a threshold, a collection name and a list of constraint
 * records. Write emits them in binary or as a text block, while Read takes binary only and fills a
 * default-constructed record. The binary paths of Write and Read must keep the same field order:
 * name, threshold, collection name, constraint count, list.
 */
#include "havok/solver.h"

#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "havok/helper.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/wheel.h"
#include "records/common.h"

namespace {

// Read branches on this number: the size word is present from version 2, the constraint count from
// version 3.
constexpr int32_t kSolverVersion = 3;

// Parameters of the solver helper's block 0.
enum : ParamID {
  kCollection = 0,
  kConstraints = 1,  // node table
  kThreshold = 7,
};

constexpr const char* kRecord = "ZR_HavokConstraintSolver";
constexpr const char* kWriteError = "Error Writing ZR_HavokConstraintSolver Data";

int WriteFailed() {
  ShowMessage(kWriteError, kAppErrorTitle);
  return 0;
}

// The record of a constraint helper by its kind; none for a kind a solver does not hold.
ZR_Object* NewConstraint(INode* helper, TimeValue t) {
  switch (QueryHavokHelperKind(helper)) {
    case HavokHelperKind::Wheel:
      return new ZR_HavokWheelConstraint(helper, t);
    case HavokHelperKind::Hinge:
      return new ZR_HavokHingeConstraint(helper, t);
    case HavokHelperKind::PointToPoint:
      return new ZR_HavokPtToPt(helper, t);
    case HavokHelperKind::LimitedPointToPoint:
      return new ZR_HavokLimitedPtToPt(helper, t);
    // The constructor skips a null result, so the record's list can be shorter than the helper's
    // table.
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<ConstraintSolverValues> QueryConstraintSolver(INode* helperNode, TimeValue t) {
  const auto p = HavokHelperAt(helperNode, t, HK_CONSTRAINTSOLVER_CLASS_ID);
  if (!p) return std::nullopt;
  ConstraintSolverValues v;
  v.threshold = p->Float(kThreshold);
  v.collection = p->Node(kCollection);
  const int n = p->Count(kConstraints);
  // Empty entries are kept as null so that positions match the table; the constructor passes over
  // them.
  for (int i = 0; i < n; ++i) v.constraints.push_back(p->TableNode(kConstraints, i));
  return v;
}

ZR_HavokConstraintSolver::ZR_HavokConstraintSolver() {
  type = ZRID_HAVOK_CONSTRAINTSOLVER;
  version = kSolverVersion;
}

ZR_HavokConstraintSolver::ZR_HavokConstraintSolver(INode* helperNode, TimeValue t) : ZR_HavokConstraintSolver() {
  // Without a node the record keeps only its type and version. A node that is not a solver also
  // leaves its name here, as the name is set before the query.
  if (!helperNode) return;
  SetName(helperNode->GetName());
  const auto v = QueryConstraintSolver(helperNode, t);
  if (!v) return;
  threshold = v->threshold;
  // A solver without a collection names none.
  CopyText(collectionName, collectionNameLength, v->collection ? v->collection->GetName() : nullptr);
  for (INode* helper : v->constraints) {
    if (!helper) continue;
    if (ZR_Object* constraint = NewConstraint(helper, t)) constraints.Append(constraint);
  }
}

int ZR_HavokConstraintSolver::Write(ZR_Stream* stream) {
  if (!ZR_WriteHeader(*this, stream, kWriteError, kAppErrorTitle)) return 0;
  if (stream->mode == Binary) {
    // The count goes ahead of the list so that Read can tell an empty list, which puts nothing in
    // the stream, from one it has to read.
    if (!WriteString(stream, name) || !WriteFloat(stream, threshold) || !WriteString(stream, collectionName) ||
        !WriteInt(stream, constraints.CountLinks()))
      return WriteFailed();
    constraints.Write(stream);  // nothing when empty
    return 1;
  }
  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name) || !FloatLine(stream, "*THRESHOLD", threshold) ||
      !TextLine(stream, "*RB_COLLECTION_NAME", collectionName))
    return WriteFailed();
  constraints.Write(stream);  // nothing when empty
  return CloseBlock(stream) ? 1 : WriteFailed();
}

int ZR_HavokConstraintSolver::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, ZR_TypeName(type));
  ZR_FieldReader in(stream);
  if (!in.Version(version, kSolverVersion)) return in.Fail(kRecord, "unknown record version");
  if (version >= 2 && !in.Value(size)) return in.Fail(kRecord);
  // Taken after the size word, so the check at the end measures the fields from the node name on.
  const int64_t payload = stream->Offset();
  if (!in.String(nameLength, name, "node name")) return in.Fail(kRecord, "bad node name");
  if (!in.Value(threshold, "threshold")) return in.Fail(kRecord);
  if (!in.String(collectionNameLength, collectionName, "collection name"))
    return in.Fail(kRecord, "bad collection name");
  int32_t count = 0;
  const bool counted = version >= 3;
  if (counted && !in.Value(count, "constraint count")) return in.Fail(kRecord);
  // A count of 0 means no list follows, and reading one would run into whatever comes next in the
  // stream. Below version 3 there is no count to ask, so the list is read regardless.
  if (!counted || count != 0) {
    const int64_t at = stream->Offset();
    // The list reads from the stream itself and not through the field reader, so the reader's
    // offset is set to the list's start for the failures below.
    in.offset = at;
    if (!constraints.Read(stream)) return in.Fail(kRecord, "bad constraint list");
    if (counted && constraints.count != count) {
      return in.Fail(kRecord, ("the solver counts " + std::to_string(count) + " constraints, its list " +
                               std::to_string(constraints.count))
                                  .c_str());
    }
  }
  if (!CheckPayloadSize(stream, payload, size, kRecord)) return in.Fail(kRecord, "wrong size word");
  return 1;
}
