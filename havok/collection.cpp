/*
 * Turns a rigid-body collection node into a file record and back. GetCollectionInfo gathers the
 * body table and solver setting from the node's parameter blocks and the disabled pairs from the
 * physics module; the collection's constructor then builds its two lists from that snapshot. Write
 * gives both forms, Read takes the binary one alone. The pair count goes ahead of the lists
 * because Read uses it to tell whether a pair list follows.
 */
#include "havok/collection.h"

#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "havok/bridge.h"
#include "records/common.h"
#include "sdk/maxconst.h"

namespace {

constexpr int32_t kCollectionVersion = 4;
constexpr int32_t kPairVersion = 2;
constexpr const char* kRecord = "ZR_HavokRBCollection";
constexpr const char* kWriteError = "Error Writing ZR_HavokRBCollection Data";
constexpr const char* kPairRecord = "ZR_HavokCollisionPair";
constexpr const char* kPairWriteError = "Error Writing ZR_HavokCollisionPair Data";

// Collection object parameters.
constexpr int kBodiesBlock = 0;
constexpr int kSettingsBlock = 1;
constexpr ParamID kBodies = 0;
constexpr ParamID kSolverType = 1;

ZR_Object* NewPair() { return new (std::nothrow) ZR_HavokCollisionPair; }

constexpr ZR_HavokList::Kind kPairList = {ZRID_HAVOK_DIS_COLLISION_PAIRS,
                                          "Error Writing ZR_HavokCollisionPairList Data",
                                          "\nError Reading ZR_HavokCollisionPairList\n",
                                          "ERROR Reading Collision Pair\n",
                                          "pair",
                                          8,
                                          NewPair};

// The collection's solver setting as the file gives it: 2 is 0, 3 is 1, the rest as it is.
int32_t SolverType(int setting) {
  // Not reversible: 0 and 2 both give 0, 1 and 3 both give 1.
  switch (setting) {
    case 2:
      return 0;
    case 3:
      return 1;
    default:
      return setting;
  }
}

}  // namespace

// The bridge hands over its two tables whatever count it returns, so they are freed here even when
// pairCount is -1. The nodes they point at are not freed.
HavokCollectionInfo::~HavokCollectionInfo() {
  zfree(bodies);
  zfree(firstBodies);
  zfree(secondBodies);
}

std::unique_ptr<HavokCollectionInfo> GetCollectionInfo(INode* node, TimeValue t) {
  Object* object = node ? node->EvalWorldState(t).obj : nullptr;
  if (!object || object->ClassID() != HK_RBCOLLECTION_CLASS_ID) return nullptr;
  auto info = std::make_unique<HavokCollectionInfo>();
  if (IParamBlock2* settings = object->GetParamBlock(kSettingsBlock))
    info->solverType = SolverType(settings->GetInt(kSolverType, t, 0));
  if (IParamBlock2* bodies = object->GetParamBlock(kBodiesBlock)) {
    // The table is read at time 0, the solver setting at t. Empty entries are kept, so index i is
    // entry i of the collection's table; if the array cannot be sized, the list stays empty.
    const int m = bodies->Count(kBodies);
    if (m > 0 && info->bodies.SetCount(m)) {
      for (int i = 0; i < m; ++i) info->bodies[i] = bodies->GetINode(kBodies, 0, i);
    }
  }
  info->pairCount = QueryDisabledPairs(node, info->firstBodies, info->secondBodies);
  return info;
}

ZR_HavokCollisionPair::ZR_HavokCollisionPair() {
  type = ZRID_HAVOK_COLLISION_PAIR;
  version = kPairVersion;
}

ZR_HavokCollisionPair::ZR_HavokCollisionPair(INode* first, INode* second) : ZR_HavokCollisionPair() {
  if (first) CopyText(firstName, firstNameLength, first->GetName());
  if (second) CopyText(secondName, secondNameLength, second->GetName());
}

// Binary is the two names alone, without type or version. A null stream fails silently; a failed
// write or an unknown mode shows the message.
int ZR_HavokCollisionPair::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  bool ok = false;
  if (stream->mode == Binary) {
    ok = WriteString(stream, firstName) && WriteString(stream, secondName);
  } else if (stream->mode == Text) {
    // One line: "{", a blank and the first name, a tab, the second name and two blanks, "}".
    ok = stream->Printf("%s%s", stream->Indent(), "{") &&
         stream->Printf(" %s", firstName ? firstName->c_str() : "(null)") &&
         stream->Printf("\t%s ", secondName ? secondName->c_str() : "(null)") && stream->Printf(" %s\n", "}");
  }
  if (ok) return 1;
  ShowMessage(kPairWriteError, kAppErrorTitle);
  return 0;
}

int ZR_HavokCollisionPair::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ZR_FieldReader in(stream);
  if (!in.String(firstNameLength, firstName, "first body")) return in.Fail(kPairRecord, "bad body name");
  if (!in.String(secondNameLength, secondName, "second body")) return in.Fail(kPairRecord, "bad body name");
  return 1;
}

ZR_HavokCollisionPairList::ZR_HavokCollisionPairList() : ZR_HavokList(kPairList) {}

ZR_HavokRBCollection::ZR_HavokRBCollection() {
  type = ZRID_HAVOK_RBCOLLECTION;
  version = kCollectionVersion;
}

// The name is set before the query, so a node of another class still gives a named record.
ZR_HavokRBCollection::ZR_HavokRBCollection(INode* node, TimeValue t) : ZR_HavokRBCollection() {
  if (!node) return;
  SetName(node->GetName());
  const std::unique_ptr<HavokCollectionInfo> info = GetCollectionInfo(node, t);
  if (!info) return;
  pairCount = info->pairCount;
  solverType = info->solverType;
  // Empty table entries are skipped here: a table of five with one gap gives four bodies.
  for (int i = 0; i < info->bodies.Count(); ++i) {
    if (INode* body = info->bodies[i]) rigidBodies.Append(new ZR_HavokRigidBody(body, t));
  }
  // A pair count of -1 runs no turns, and the bridge has cut a positive count to the tables'
  // lengths, so i is in range. A pair with an empty node still becomes a record, which keeps the
  // list as long as pairCount says.
  for (int i = 0; i < pairCount; ++i)
    disabledPairs.Append(new ZR_HavokCollisionPair(info->firstBodies[i], info->secondBodies[i]));
}

int ZR_HavokRBCollection::Write(ZR_Stream* stream) {
  if (!ZR_WriteHeader(*this, stream, kWriteError, kAppErrorTitle)) return 0;
  auto fail = [] {
    ShowMessage(kWriteError, kAppErrorTitle);
    return 0;
  };
  if (stream->mode == Binary) {
    if (!WriteString(stream, name) || !WriteInt(stream, pairCount) || !WriteInt(stream, solverType)) return fail();
    rigidBodies.Write(stream);
    disabledPairs.Write(stream);
    return 1;
  }
  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name) ||
      !IntLine(stream, "*NUM_DISABLED_PAIRS", pairCount) || !IntLine(stream, "*SOLVER_TYPE", solverType) ||
      !IntLine(stream, "*COUNT", rigidBodies.CountLinks()))
    return fail();
  rigidBodies.Write(stream);
  disabledPairs.Write(stream);
  return CloseBlock(stream) ? 1 : fail();
}

int ZR_HavokRBCollection::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ZR_FieldReader in(stream);
  // The layout depends on the version: from 2 on there is a size word, from 3 on a zero word can
  // stand for a missing body list, and from 4 on the disabled pairs come last when their count is
  // positive.
  if (!in.Version(version, kCollectionVersion)) return in.Fail(kRecord, "unknown record version");
  if (version >= 2 && !in.Value(size)) return in.Fail(kRecord);
  if (!in.String(nameLength, name, "name")) return in.Fail(kRecord, "bad name");
  if (!in.Value(pairCount, "pair count") || !in.Value(solverType, "solver type")) return in.Fail(kRecord);
  // A collection without bodies has no list, and nothing marks its absence: the list is there
  // when the next four bytes hold its type; otherwise they belong to what follows. From
  // version 3 on a zero word there says "no list" and is part of the collection (no record or
  // list begins with the type 0).
  const int64_t next = stream->Offset();
  // Neither the list type nor 0, so that with fewer than four bytes left both tests below fail and
  // the stream goes back.
  int32_t listType = -1;
  // With the word at offset 100, the list type leaves the stream at 104, and the list is told that
  // its type has been taken; a zero word from version 3 on also leaves it at 104; anything else
  // goes back to 100.
  if (stream->Remaining() >= 4 && in.Value(listType) && listType == ZRID_HAVOK_RIGIDBODY_LIST) {
    if (!rigidBodies.Read(stream, true)) return in.Fail(kRecord, "bad rigid-body list");
  } else if (!(version >= 3 && listType == 0) && !stream->Seek(next)) {
    return in.Fail(kRecord);
  }
  // This list reads its own type word, so without bodies it relies on the step back above.
  if (version >= 4 && pairCount > 0 && !disabledPairs.Read(stream)) return in.Fail(kRecord, "bad disabled pairs");
  return 1;
}
