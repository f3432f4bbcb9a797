// Typed little-endian fields and strings on a stream, shared by every record.
#pragma once

#include <cstdint>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "format/stream.h"

// The file format is little-endian; the hosts this builds for are too.
static_assert(std::endian::native == std::endian::little, "little-endian host required");

template <class T>
inline int WriteValue(ZR_Stream* s, const T& v) { return s->WriteRaw(&v, sizeof(T), 1); }
inline int WriteInt(ZR_Stream* s, int32_t v) { return WriteValue(s, v); }
inline int WriteUInt(ZR_Stream* s, uint32_t v) { return WriteValue(s, v); }
inline int WriteFloat(ZR_Stream* s, float v) { return WriteValue(s, v); }
inline int WriteByte(ZR_Stream* s, uint8_t v) { return WriteValue(s, v); }

// Length of a text as stored: characters + 1, or 0 for none.
inline int32_t StoredLength(const std::optional<std::string>& text) {
  return text ? int32_t(text->size() + 1) : 0;
}
// int32 length counting the NUL, then the bytes and the NUL; an absent text is the length 0.
int WriteString(ZR_Stream* s, const std::optional<std::string>& text);
// The same, but an absent text is written as an empty one (length 1 and a NUL).
int WriteStringOrEmpty(ZR_Stream* s, const std::optional<std::string>& text);

template <class T>
inline int ReadValue(ZR_Stream* s, T& v) { return s->ReadRaw(&v, sizeof(T), 1); }
// Reads an int32 length, then that many bytes (with their NUL) into text; 0 leaves none.
int ReadString(ZR_Stream* s, int32_t& length, std::optional<std::string>& text);

// Reads count items of T into v, after checking that count * sizeof(T) bytes remain in the
// stream: a damaged count never allocates more than the file holds.
template <class T>
inline int ReadArray(ZR_Stream* s, std::vector<T>& v, int64_t count) {
  if (count < 0 || count > s->Remaining() / int64_t(sizeof(T))) return 0;
  v.resize(size_t(count));
  return count == 0 || s->ReadRaw(v.data(), sizeof(T), size_t(count));
}
