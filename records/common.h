// Helpers shared by the records: colour packing, copying host texts into records, the text
// form's key lines, and the nesting bound of reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/object.h"
#include "format/stream.h"
#include "sdk/geom.h"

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
int KeyLine(ZR_Stream* s, const char* key);                                        // key
int TextLine(ZR_Stream* s, const char* key, const char* value);                    // key \t text
int TextLine(ZR_Stream* s, const char* key, const std::optional<std::string>& value);  // "(null)" for none
int IntLine(ZR_Stream* s, const char* key, int32_t value);                         // key \t %d
int FloatLine(ZR_Stream* s, const char* key, float value);                         // key \t %f
int HexLine(ZR_Stream* s, const char* key, uint32_t value);                        // key \t 0x%x
// "{" then one level in; one level out then "}".
int OpenBlock(ZR_Stream* s);
int CloseBlock(ZR_Stream* s);

// Bounds the nesting of records read back (sub-materials, sub-maps), so that a damaged or
// hostile file cannot exhaust the stack. Hold one while reading a nested level.
class ReadNesting {
 public:
  static constexpr int kMaxDepth = 256;
  ReadNesting() { ++depth; }
  ~ReadNesting() { --depth; }
  ReadNesting(const ReadNesting&) = delete;
  ReadNesting& operator=(const ReadNesting&) = delete;
  bool TooDeep() const { return depth > kMaxDepth; }

 private:
  static inline thread_local int depth = 0;
};
