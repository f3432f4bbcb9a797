/*
 * Moves strings through a stream as a length word plus bytes, and checks counts and sizes read
 * from a file before they are relied on. Failures go to the stream's FailRead with an offset and
 * the field's label, and the helpers return 0 so that callers can stop.
 */
#include "format/io.h"

#include <cstdint>

int WriteString(ZR_Stream* s, const std::optional<std::string>& text) {
  int32_t length = StoredLength(text);
  // An absent text ends after this word; "abc" stores 4, then its three characters and the NUL
  // that c_str() supplies.
  if (!WriteInt(s, length)) return 0;
  return length == 0 || s->WriteRaw(text->c_str(), 1, size_t(length));
}

int WriteStringOrEmpty(ZR_Stream* s, const std::optional<std::string>& text) {
  static const std::optional<std::string> empty{std::string()};
  return WriteString(s, text ? text : empty);
}

namespace {
std::string Label(const char* what) { return what ? std::string(what) + ": " : std::string(); }
}  // namespace

int ReadString(ZR_Stream* s, int32_t& length, std::optional<std::string>& text, const char* what) {
  text.reset();
  // Taken before the length is read, so a refused text is reported at its length word.
  const int64_t start = s->Offset();
  if (!ReadValue(s, length, what)) return 0;
  if (length == 0) return 1;
  // A length past the end of the file is refused before anything is allocated.
  if (length < 0) return s->FailRead(start, Label(what) + "negative text length " + std::to_string(length));
  if (length > s->Remaining())
    return s->FailRead(start, Label(what) + "text of " + std::to_string(length) + " bytes, " +
                                  std::to_string(s->Remaining()) + " remain");
  std::string bytes(size_t(length), '\0');
  if (!s->ReadRaw(bytes.data(), 1, size_t(length), what)) return 0;
  // The stored bytes end with their NUL.
  if (bytes.back() != '\0')
    return s->FailRead(start, Label(what) + "text of " + std::to_string(length) + " bytes does not end with its NUL");
  // Cuts at the first NUL, so stored bytes "ab\0cd\0" give "ab" while length stays 6.
  bytes.resize(std::strlen(bytes.c_str()));
  text = std::move(bytes);
  return 1;
}

int CheckCount(ZR_Stream* s, int64_t count, size_t size, const char* what) {
  if (s->ReadFailed()) return 0;
  if (count < 0) return s->FailRead(s->Offset(), Label(what) + "negative count " + std::to_string(count));
  const int64_t left = s->Remaining();
  // Dividing avoids overflow: with 100 bytes left and 12-byte items the limit is 8, so 9 are
  // refused.
  if (size != 0 && count > left / int64_t(size)) {
    // count * size cannot overflow: count is below 2^63 / size only when it fits.
    const bool overflows = count > INT64_MAX / int64_t(size);
    const std::string needed =
        overflows ? "more than " + std::to_string(INT64_MAX) : std::to_string(count * int64_t(size));
    return s->FailRead(s->Offset(), Label(what) + std::to_string(count) + " values of " + std::to_string(size) +
                                        " bytes need " + needed + " bytes, " + std::to_string(left) + " remain");
  }
  return 1;
}

int CheckPayloadSize(ZR_Stream* s, int64_t start, int32_t size, const char* record) {
  if (s->ReadFailed()) return 0;
  const int64_t used = s->Offset() - start;
  // A size word of 0 means no size was given, so nothing is compared.
  if (size == 0 || used == size) return 1;
  return s->FailRead(start, Label(record) + "the size word says " + std::to_string(size) +
                                " payload bytes, the fields took " + std::to_string(used));
}
