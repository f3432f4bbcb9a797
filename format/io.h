// Typed little-endian fields and strings on a stream, shared by every record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "format/stream.h"

// The file format is little-endian; the hosts this builds for are too.
static_assert(std::endian::native == std::endian::little, "little-endian host required");

template <class T>
inline int WriteValue(ZR_Stream* s, const T& v) {
  return s->WriteRaw(&v, sizeof(T), 1);
}
inline int WriteInt(ZR_Stream* s, int32_t v) { return WriteValue(s, v); }
inline int WriteUInt(ZR_Stream* s, uint32_t v) { return WriteValue(s, v); }
inline int WriteFloat(ZR_Stream* s, float v) { return WriteValue(s, v); }
inline int WriteByte(ZR_Stream* s, uint8_t v) { return WriteValue(s, v); }

// Length of a text as stored: characters + 1, or 0 for none.
inline int32_t StoredLength(const std::optional<std::string>& text) { return text ? int32_t(text->size() + 1) : 0; }
// int32 length counting the NUL, then the bytes and the NUL; an absent text is the length 0.
int WriteString(ZR_Stream* s, const std::optional<std::string>& text);
// The same, but an absent text is written as an empty one (length 1 and a NUL).
int WriteStringOrEmpty(ZR_Stream* s, const std::optional<std::string>& text);

// Reading. Every helper is bounded by the bytes that remain in the stream and fails (recording
// the first failure on the stream, with its offset) rather than reading past the end; the
// variants with `what` name the field in that failure ("vertex count").
template <class T>
inline int ReadValue(ZR_Stream* s, T& v) {
  return s->ReadRaw(&v, sizeof(T), 1);
}
template <class T>
inline int ReadValue(ZR_Stream* s, T& v, const char* what) {
  return s->ReadRaw(&v, sizeof(T), 1, what);
}

// Reads an int32 length, then that many bytes (with their NUL) into text; 0 leaves none. A
// negative length, a length past the end of the file or bytes without their NUL are refused.
int ReadString(ZR_Stream* s, int32_t& length, std::optional<std::string>& text, const char* what = nullptr);

// Fails the read for count items of size bytes that do not fit in what remains (or a negative
// count); 1 when they fit.
int CheckCount(ZR_Stream* s, int64_t count, size_t size, const char* what);

// Reads count items of T into v, after checking that count * sizeof(T) bytes remain in the
// stream: a damaged count never allocates more than the file holds.
template <class T>
inline int ReadArray(ZR_Stream* s, std::vector<T>& v, int64_t count, const char* what = nullptr) {
  if (!CheckCount(s, count, sizeof(T), what)) return 0;
  v.resize(size_t(count));
  return count == 0 || s->ReadRaw(v.data(), sizeof(T), size_t(count), what);
}

// A record's payload began at start: a non-zero size word must be exactly the bytes read
// since. Fails the read otherwise, naming the record; 1 when it matches.
int CheckPayloadSize(ZR_Stream* s, int64_t start, int32_t size, const char* record);

// Names what is being read while it lives ("*MESH", "material 2"); a read failure carries the
// names of every scope open on its stream, outermost first.
class ReadScope {
 public:
  ReadScope(ZR_Stream* s, std::string name) : stream(s) {
    if (stream) stream->readScopes.push_back(std::move(name));
  }
  ~ReadScope() {
    if (stream) stream->readScopes.pop_back();
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  ZR_Stream* stream;
};
