#include "havok/constraint.h"

#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/wheel.h"

const ZR_RecordMessages ZR_HavokConstraint::kBaseMessages = {"ZR_HavokConstraint", kErrorTitle, kErrorTitle};

namespace {

constexpr int32_t kListVersion = 2;
// The smallest bytes a member takes: its type and version.
constexpr size_t kMinMemberBytes = 8;

ZR_HavokJoint* NewConstraintOfType(int32_t type) {
  switch (type) {
    case ZRID_HAVOK_LIMITEDPTTOPT: return new (std::nothrow) ZR_HavokLimitedPtToPt;
    case ZRID_HAVOK_WHEEL_CONSTRAINT: return new (std::nothrow) ZR_HavokWheelConstraint;
    case ZRID_HAVOK_HINGE_CONSTRAINT: return new (std::nothrow) ZR_HavokHingeConstraint;
    case ZRID_HAVOK_POINTTOPOINT: return new (std::nothrow) ZR_HavokPtToPt;
    default: return nullptr;
  }
}

}  // namespace

int ZR_HavokConstraintList::Write(ZR_Stream* stream) {
  return WriteMembers(stream, ZRID_HAVOK_CONSTRAINT_LIST, "*COUNT", "Error Writing ZR_HavokConstraintList Data", nullptr,
                      SizeWord::Zero);
}

int ZR_HavokConstraintList::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, "*ZRID_HAVOK_CONSTRAINT_LIST");
  auto headerFailed = [] {
    DebugOutput("\nError Reading ZR_HavokConstraintList List\n");
    return 0;
  };
  auto memberFailed = [] {
    DebugOutput("ERROR Reading ZR_HavokConstraintList\n");
    return 0;
  };
  int64_t at = stream->Offset();
  int32_t listType = 0, listVersion = 0, listSize = 0, n = 0;
  if (!ReadValue(stream, listType, "list type")) return headerFailed();
  if (listType != ZRID_HAVOK_CONSTRAINT_LIST) {
    stream->FailRead(at, "not a constraint list: type " + std::to_string(listType));
    return headerFailed();
  }
  at = stream->Offset();
  if (!ReadValue(stream, listVersion, "list version")) return headerFailed();
  if (listVersion < 1 || listVersion > kListVersion) {
    stream->FailRead(at, "list version " + std::to_string(listVersion) + " is not known (1 to 2)");
    return headerFailed();
  }
  // The size word carries no size for this list: it is written as 0.
  if (listVersion >= 2 && !ReadValue(stream, listSize, "list size")) return headerFailed();
  if (!ReadValue(stream, n, "constraint count") || !CheckCount(stream, n, kMinMemberBytes, "constraint count"))
    return headerFailed();
  for (int32_t i = 0; i < n; ++i) {
    ReadScope member(stream, "constraint " + std::to_string(i));
    at = stream->Offset();
    int32_t memberType = 0;
    if (!ReadValue(stream, memberType, "constraint type")) return headerFailed();
    ZR_HavokJoint* constraint = NewConstraintOfType(memberType);
    if (!constraint) {
      stream->FailRead(at, "type " + std::to_string(memberType) + " is not a constraint");
      return memberFailed();
    }
    if (!constraint->Read(stream)) {
      delete constraint;
      return memberFailed();
    }
    Append(constraint);
  }
  return 1;
}

void ZR_HavokConstraintList::ConvertToD3D() {
  for (ZR_Object* r = head; r; r = r->next)
    if (auto* constraint = dynamic_cast<ZR_HavokJoint*>(r)) constraint->ConvertToD3D();
}
