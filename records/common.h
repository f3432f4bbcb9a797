// Helpers shared by the records: colour packing, copying host texts into records, the text
// form's key lines, and the nesting bound of reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/io.h"
#include "format/messages.h"
#include "format/object.h"
#include "format/stream.h"
#include "sdk/geom.h"
#include "sdk/maxconst.h"

// 0x00BBGGRR; each channel round(c * 255), clamped to 0..255.
uint32_t PackColor(const Color& c);
uint32_t PackColor(const Point3& c);

// Stores a copy of value (none for a null pointer) and its stored length (characters + 1, or 0).
void CopyText(std::optional<std::string>& text, int32_t& length, const char* value);
void CopyText(std::optional<std::string>& text, int32_t& length, const std::string& value);

// The file name part of a path: split at "\" and "/", empty pieces dropped, the last piece
// ("C:\maps\wood.tga" and "maps/wood.tga" give "wood.tga", "C:\maps\" gives "maps"); empty
// when there is none.
std::string LastPathComponent(const char* path);

// Text-form lines at the stream's indentation; each returns the stream's result (1 or 0).
int KeyLine(ZR_Stream* s, const char* key);                                            // key
int TextLine(ZR_Stream* s, const char* key, const char* value);                        // key \t text
int TextLine(ZR_Stream* s, const char* key, const std::optional<std::string>& value);  // "(null)" for none
int IntLine(ZR_Stream* s, const char* key, int32_t value);                             // key \t %d
int FloatLine(ZR_Stream* s, const char* key, float value);                             // key \t %f
int HexLine(ZR_Stream* s, const char* key, uint32_t value);                            // key \t 0x%x
// "{" then one level in; one level out then "}".
int OpenBlock(ZR_Stream* s);
int CloseBlock(ZR_Stream* s);

// Bounds the nesting of records read back (sub-materials, sub-maps), so that a damaged or
// hostile file cannot exhaust the stack. Hold one while reading a nested level.
class ReadNesting {
 public:
  static constexpr int kMaxDepth = MAX_MTL_NESTING;
  ReadNesting() { ++depth; }
  ~ReadNesting() { --depth; }
  ReadNesting(const ReadNesting&) = delete;
  ReadNesting& operator=(const ReadNesting&) = delete;
  bool TooDeep(int limit = kMaxDepth) const { return depth > limit; }

 private:
  static inline thread_local int depth = 0;
};

// The write protocol shared by the records: with a stream, stores Size, then writes the
// header. false when there is no stream (quietly) or at a failure (after showing error under
// title).
bool ZR_WriteHeader(ZR_Object& record, ZR_Stream* stream, const char* error, const char* title = kErrorTitle);
// Reads the fields of one record from a binary stream and remembers where the field being read
// began, so that a failure names the file and the byte offset.
class ZR_FieldReader {
 public:
  explicit ZR_FieldReader(ZR_Stream* stream) : stream(stream) {}

  // what, when given, names the field in the stream's failure ("user data").
  template <class T>
  bool Value(T& v, const char* what = nullptr) {
    return Mark() && ReadValue(stream, v, what);
  }
  bool String(int32_t& length, std::optional<std::string>& text, const char* what = nullptr) {
    return Mark() && ReadString(stream, length, text, what);
  }
  template <class T>
  bool Array(std::vector<T>& v, int64_t count, const char* what = nullptr) {
    return Mark() && ReadArray(stream, v, count, what);
  }
  // The record version, refused outside 1..newest.
  bool Version(int32_t& version, int32_t newest);

  // Shows "Error Reading <record> Data" with the file, the offset and the detail (by default:
  // the data ends early), under title; returns 0.
  int Fail(const char* record, const char* detail = nullptr, const char* title = kErrorTitle) const;
  int64_t offset = 0;  // where the last field began

 private:
  bool Mark() {
    offset = stream->Offset();
    return true;
  }
  ZR_Stream* stream;
};
