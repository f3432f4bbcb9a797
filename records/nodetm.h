// A node's name and 4x3 transform (type 17), held by every node-based record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/io.h"
#include "format/object.h"
#include "sdk/inode.h"

class ZR_NodeTM : public ZR_Object {
 public:
  ZR_NodeTM();  // empty: no name, all values 0
  // The node's transform at t: relative to its parent, or its world transform.
  ZR_NodeTM(INode* node, TimeValue t, bool parentRelative);
  // Copies name, type, version, size and values; the list links stay the record's own.
  ZR_NodeTM(const ZR_NodeTM& other) : ZR_NodeTM() { *this = other; }
  ZR_NodeTM& operator=(const ZR_NodeTM& other);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own header too
  int Size() override;

  float tm[4][3] = {};  // rows: X, Y, Z axes, translation (export units)
};

// The write protocol shared by the node records: with a stream, stores Size, then writes the
// header. false when there is no stream (quietly) or at a failure (after showing error).
bool ZR_WriteHeader(ZR_Object& record, ZR_Stream* stream, const char* error);
// Text lines: "{" and raise the level; lower the level and "}"; key, tab and a text that may
// be absent ("(null)").
bool ZR_OpenBlock(ZR_Stream* stream);
bool ZR_CloseBlock(ZR_Stream* stream);
bool ZR_TextLine(ZR_Stream* stream, const char* key, const std::optional<std::string>& text);

// Reads the fields of one record from a binary stream and remembers where the field being read
// began, so that a failure names the file and the byte offset.
class ZR_FieldReader {
 public:
  explicit ZR_FieldReader(ZR_Stream* stream) : stream(stream) {}

  template <class T>
  bool Value(T& v) { return Mark() && ReadValue(stream, v); }
  bool String(int32_t& length, std::optional<std::string>& text) {
    return Mark() && ReadString(stream, length, text);
  }
  template <class T>
  bool Array(std::vector<T>& v, int64_t count) { return Mark() && ReadArray(stream, v, count); }
  // The record version, refused outside 1..newest.
  bool Version(int32_t& version, int32_t newest);

  // Shows "Error Reading <record> Data" with the file, the offset and the detail (by default:
  // the data ends early); returns 0.
  int Fail(const char* record, const char* detail = nullptr) const;
  int64_t offset = 0;  // where the last field began

 private:
  bool Mark() {
    offset = stream->Offset();
    return true;
  }
  ZR_Stream* stream;
};
