// The framing of the physics record lists (rigid bodies, disabled collision pairs, constraints): the record
// lists' framing with "*COUNT" as the count key and 0 as the size word, written and read by
// direct calls.
#pragma once

#include <cstdint>

#include "format/object.h"

class ZR_HavokList : public ZR_ObjectList {
 public:
  // Nothing is written, and 0 returned, for an empty list; the members' results are not looked
  // at.
  int Write(ZR_Stream* stream);
  // Reads the header (the type unless typeRead, the version, the size from version 2 on, the
  // count), then the members in order. A member that cannot be read is dropped with its
  // debugger text and ends the read, as the stream is out of step after it; so does a header
  // that cannot be read, with the list's debugger text. 1 when every member was read.
  int Read(ZR_Stream* stream, bool typeRead = false);

  // What one kind of list is.
  struct Kind {
    int32_t type;
    const char* writeError;     // message of a failed write of the list's own fields
    const char* headerError;    // debugger text of a failed read of the list's header
    const char* memberError;    // debugger text of a member that could not be read
    const char* memberName;     // "rigid body": names the member in read failures
    int64_t leastMemberBytes;   // the smallest member, for checking the count before reading
    ZR_Object* (*newMember)();  // an empty member, which reads itself
    // For members told apart by their type, which the list reads before each: the empty member
    // of that type, or none for a type the list does not hold (newMember is not used then).
    ZR_Object* (*newMemberOfType)(int32_t type) = nullptr;
  };

 protected:
  explicit ZR_HavokList(const Kind& kind) : ZR_ObjectList(kind.type), kind(kind) {}

 private:
  const Kind& kind;
};
