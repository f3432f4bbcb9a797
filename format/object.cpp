/*
 * Writes the header that starts a record and keeps records in a doubly linked list that can write
 * itself as one block. A list first totals its members' sizes, then writes its own header and
 * count, then lets each member write itself. The binary form carries type, version and size words,
 * while the text form carries type names, braces and indentation. Sizing and writing both walk the
 * list with the shared cursor member, so one walk must not start inside another on the same list.
 */
#include "format/object.h"

#include <algorithm>
#include <cstdint>

#include "format/io.h"
#include "format/messages.h"

namespace {
// Indexed by the type value, so the order must follow the ZRID_ constants; an id added without a
// name here would leave a null pointer at the end of the table.
constexpr const char* kTypeNames[ZRID_COUNT] = {"*NULL",
                                                "*SCENE",
                                                "*GEOMOBJECT",
                                                "*SHAPE",
                                                "*CAMERA",
                                                "*LIGHT",
                                                "*HELPER",
                                                "*MATERIAL_LIST",
                                                "*MATERIAL",
                                                "Constant",
                                                "Phong",
                                                "Metal",
                                                "Blinn",
                                                "Other",
                                                "*TEXTURE_LIST",
                                                "*TEXTURE",
                                                "*MESH",
                                                "*NODE_TM",
                                                "*OBJECT_LIST",
                                                "*MODEL_LIST",
                                                "*MESH_LIST",
                                                "*ZRID_ATTACHMENTPT",
                                                "*ZRID_ATTACHMENTPTLIST",
                                                "*ZRID_COLLISION_OBJECT",
                                                "*ZRID_COLLISION_MESH",
                                                "*ZRID_COLLISION_BOX",
                                                "*ZRID_COLLISION_SPHERE",
                                                "*ZRID_COLLISION_CYLINDER",
                                                "*ZRID_COLLISION_PLANE",
                                                "*ZRID_COLLISION_OBJECT_LIST",
                                                "*ZRID_HAVOK_SIMOBJECT",
                                                "*ZRID_HAVOK_RBCOLLECTION",
                                                "*ZRID_HAVOK_RIGIDBODY",
                                                "*ZRID_HAVOK_RIGIDBODY_LIST",
                                                "*ZRID_HAVOK_FCCOLLECTION",
                                                "*ZRID_HAVOK_FASTCLOTH",
                                                "*ZRID_HAVOK_FSCOLLECTION",
                                                "*ZRID_HAVOK_FASTSOFT",
                                                "*ZRID_HAVOK_FRCOLLECTION",
                                                "*ZRID_HAVOK_FASTROPE",
                                                "*ZRID_HAVOK_DASHPOT",
                                                "*ZRID_GENERIC_GROUPING",
                                                "*ZRID_HAVOK_CONSTRAINTSOLVER",
                                                "*ZRID_HAVOK_CONSTRAINT",
                                                "*ZRID_HAVOK_CONSTRAINT_LIST",
                                                "*ZRID_HAVOK_LIMITEDPTTOPT",
                                                "*ZRID_HAVOK_WHEEL_CONSTRAINT",
                                                "*ZRID_HAVOK_HINGE_CONSTRAINT",
                                                "*ZRID_HAVOK_LINEAR_DASHPOT",
                                                "*ZRID_HAVOK_ANGULAR_DASHPOT",
                                                "*ZRID_HAVOK_COLLISION_PAIR",
                                                "*ZRID_HAVOK_DIS_COLLISION_PAIRS",
                                                "*ZRID_DATA_TAG",
                                                "*ZRID_HAVOK_POINTTOPOINT"};
}  // namespace

// A type outside the table gets the name of entry 0, "*NULL", so the result can always be printed.
const char* ZR_TypeName(int type) { return type >= 0 && type < ZRID_COUNT ? kTypeNames[type] : kTypeNames[0]; }

// Null becomes an absent name with stored length 0, while "" is a present name with stored length
// 1.
void ZR_Object::SetName(const char* text) { SetName(text ? std::optional<std::string>(text) : std::nullopt); }

// Sets nameLength together with name, so the two agree as long as names are changed through here.
void ZR_Object::SetName(const std::optional<std::string>& text) {
  name = text;
  nameLength = StoredLength(name);
}

// Writes only the header; the size word is the size member as it stands, so it must be set
// beforehand. A null stream or a mode other than Binary and Text returns 0 without a message.
int ZR_Object::Write(ZR_Stream* stream) {
  if (!stream) return 0;
  if (stream->mode == Binary) {
    if (!WriteInt(stream, type)) {
      ShowError("Error Writing ZR_Object Type");
      return 0;
    }
    if (!WriteInt(stream, version) || !WriteInt(stream, size)) {
      ShowError("Error Writing ZR_Object Version");
      return 0;
    }
    return 1;
  }
  if (stream->mode == Text) {
    if (!stream->Printf("%s%s\n", stream->Indent(), ZR_TypeName(type))) {
      ShowError("Error Writing ZR_Object Type");
      return 0;
    }
    return 1;
  }
  return 0;
}

// Counts 4 bytes for the count word, then for each member a 12-byte header (type, version, size)
// and its payload: members of 20 and 8 bytes give 4 + 32 + 20 = 56. The sum is 64-bit so that it
// can pass INT32_MAX without wrapping. Leaves cursor null.
int64_t ZR_ObjectList::PayloadBytes() {
  int64_t total = 4;
  for (cursor = head; cursor; cursor = cursor->next) total += 12 + int64_t(cursor->Size());
  return total;
}

// Clamped rather than wrapped, so an oversized list nested in another still pushes the outer total
// past INT32_MAX, and WriteMembers refuses the outer list as well.
int ZR_ObjectList::Size() { return int(std::min<int64_t>(PayloadBytes(), INT32_MAX)); }

// Walks the links with a local pointer, so cursor is left alone and the result does not depend on
// the count member.
int ZR_ObjectList::CountLinks() const {
  int n = 0;
  for (const ZR_Object* r = head; r; r = r->next) ++n;
  return n;
}

// Returns 0 for an empty list with nothing written and no message, so a 0 alone does not mean an
// error was shown.
int ZR_ObjectList::WriteMembers(ZR_Stream* stream, int32_t headerType, const char* countKey, const char* errorText,
                                BeforeEach beforeEach, SizeWord sizeWord) {
  if (!stream) return 0;
  const int n = CountLinks();
  if (n == 0) return 0;
  // Has to be computed before the member loop below, because it moves cursor. Without
  // SizeWord::Payload the header's size word is 0, which CheckPayloadSize accepts unchecked.
  const int64_t s = sizeWord == SizeWord::Payload ? PayloadBytes() : 0;
  auto fail = [errorText] {
    ShowError(errorText);
    return 0;
  };
  if (stream->mode == Binary) {
    // A payload of 2 GiB or more cannot be given in the header: the list is not written at all
    // rather than with a wrong size.
    if (s > INT32_MAX) return fail();
    // The same three words as a record header, then the count, which the payload size includes.
    if (!WriteInt(stream, headerType) || !WriteInt(stream, 2) || !WriteInt(stream, int32_t(s)) || !WriteInt(stream, n))
      return fail();
  } else if (stream->mode == Text) {
    if (!stream->Printf("%s%s\n", stream->Indent(), ZR_TypeName(headerType)) ||
        !stream->Printf("%s%s\n", stream->Indent(), "{"))
      return fail();
    // The count line and the members sit one level inside the braces; the matching DecIndent comes
    // before the closing brace is printed.
    stream->IncIndent();
    if (!stream->Printf("%s%s\t%d\n", stream->Indent(), countKey, n)) {
      stream->DecIndent();  // the level is left as it was found
      return fail();
    }
  } else {
    return 0;
  }
  int32_t position = 0;
  // beforeEach sees each member with its zero-based position just before it is written. It must
  // not call Size or PayloadBytes on this list, as that would leave cursor null for the Write that
  // follows.
  for (cursor = head; cursor; cursor = cursor->next) {
    if (beforeEach) beforeEach(cursor, position);
    ++position;
    cursor->Write(stream);
  }
  if (stream->mode == Text) {
    stream->DecIndent();
    if (!stream->Printf("%s%s\n", stream->Indent(), "}")) return fail();
  }
  return 1;
}

// The list takes ownership, since Clear deletes its records. The record must be heap-allocated and
// in no other list, because both of its links are overwritten.
void ZR_ObjectList::Append(ZR_Object* record) {
  record->next = nullptr;
  record->prev = tail;
  if (tail)
    tail->next = record;
  else
    head = record;
  tail = record;
  ++count;
}

void ZR_ObjectList::Clear() {
  for (ZR_Object* r = head; r;) {
    // Read before the delete, as the link goes away with the record.
    ZR_Object* next = r->next;
    delete r;
    r = next;
  }
  count = 0;
  head = tail = cursor = nullptr;
}
