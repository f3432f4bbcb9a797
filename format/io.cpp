#include "format/io.h"

int WriteString(ZR_Stream* s, const std::optional<std::string>& text) {
  int32_t length = StoredLength(text);
  if (!WriteInt(s, length)) return 0;
  return length == 0 || s->WriteRaw(text->c_str(), 1, size_t(length));
}

int WriteStringOrEmpty(ZR_Stream* s, const std::optional<std::string>& text) {
  static const std::optional<std::string> empty{std::string()};
  return WriteString(s, text ? text : empty);
}

int ReadString(ZR_Stream* s, int32_t& length, std::optional<std::string>& text) {
  if (!ReadValue(s, length)) return 0;
  text.reset();
  if (length == 0) return 1;
  // A length past the end of the file is refused before anything is allocated.
  if (length < 0 || length > s->Remaining()) return 0;
  std::string bytes(size_t(length), '\0');
  if (!s->ReadRaw(bytes.data(), 1, size_t(length))) return 0;
  // The stored bytes end with their NUL.
  if (bytes.back() != '\0') return 0;
  bytes.resize(std::strlen(bytes.c_str()));
  text = std::move(bytes);
  return 1;
}
