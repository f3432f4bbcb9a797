/*
 * Writes and reads the framing of a physics record list, with the Kind given at construction
 * supplying its type, its messages and the function that makes an empty member. Write leaves the
 * work to WriteMembers; Read takes binary streams only, checks the header field by field, then
 * makes each member and lets it read itself from where the one before stopped.
 */
#include "havok/list.h"

#include <memory>
#include <string>

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
constexpr int32_t kListVersion = 2;
}  // namespace

int ZR_HavokList::Write(ZR_Stream* stream) {
  return WriteMembers(stream, kind.type, "*COUNT", kind.writeError, nullptr, SizeWord::Zero);
}

int ZR_HavokList::Read(ZR_Stream* stream, bool typeRead) {
  if (!stream || stream->mode != Binary) return 0;
  ReadScope scope(stream, ZR_TypeName(kind.type));
  ZR_FieldReader in(stream);
  // Failed field reads pass an empty detail; the type and version checks pass a text, which goes
  // to FailRead with the offset.
  auto headerFailed = [&](int64_t at, const std::string& detail) {
    DebugOutput(kind.headerError);
    if (!detail.empty()) stream->FailRead(at, detail);
    return 0;
  };
  const int64_t start = stream->Offset();
  // Preset to the expected type, so that the check below passes when the caller has already read
  // the type.
  int32_t readType = kind.type;
  if (!typeRead && !in.Value(readType, "list type")) return headerFailed(start, "");
  if (readType != kind.type)
    return headerFailed(start, "expected " + std::string(ZR_TypeName(kind.type)) + " (type " +
                                   std::to_string(kind.type) + "), found type " + std::to_string(readType));
  const int64_t at = stream->Offset();
  int32_t readVersion = 0, readSize = 0, readCount = 0;
  if (!in.Value(readVersion, "list version")) return headerFailed(at, "");
  if (readVersion < 1 || readVersion > kListVersion)
    return headerFailed(at, "list version " + std::to_string(readVersion) + " is not known (1 to 2)");
  if (readVersion >= 2 && !in.Value(readSize, "list size")) return headerFailed(at, "");
  if (!in.Value(readCount, "member count") ||
      !CheckCount(stream, readCount, size_t(kind.leastMemberBytes), "member count"))
    return headerFailed(at, "");
  version = readVersion;
  for (int32_t i = 0; i < readCount; ++i) {
    ReadScope member(stream, std::string(kind.memberName) + " " + std::to_string(i));
    std::unique_ptr<ZR_Object> record;
    // Here the list consumes the member's type, so the member's Read must start after it. With
    // newMember the type is left in the stream for the member to read.
    if (kind.newMemberOfType) {
      const int64_t typeAt = stream->Offset();
      int32_t memberType = 0;
      if (!in.Value(memberType, "member type")) return headerFailed(typeAt, "");
      record.reset(kind.newMemberOfType(memberType));
      if (!record) {
        DebugOutput(kind.memberError);
        return stream->FailRead(typeAt, "type " + std::to_string(memberType) + " is not a " + kind.memberName);
      }
    } else {
      record.reset(kind.newMember());
    }
    if (!record || !record->Read(stream)) {
      DebugOutput(kind.memberError);
      if (!record) stream->FailRead(stream->Offset(), "out of memory");
      return 0;
    }
    // Released only after a full read: a failed member is deleted with its unique_ptr, while those
    // appended before it stay in the list.
    Append(record.release());
  }
  return 1;
}
