#include "records/common.h"

#include <cmath>

#include "format/io.h"
#include "format/messages.h"
#include "win32/paths.h"

namespace {
uint32_t Channel(float c) {
  // trunc(c * 255 + 0.5) as the format defines it, clamped so that an over-bright or negative
  // component gives full or no intensity instead of wrapping around.
  double v = std::trunc(double(c) * 255.0 + 0.5);
  if (!(v > 0.0)) return 0;  // also NaN
  if (v > 255.0) return 255;
  return uint32_t(v);
}
}  // namespace

uint32_t PackColor(const Color& c) { return Channel(c.r) | (Channel(c.g) << 8) | (Channel(c.b) << 16); }
uint32_t PackColor(const Point3& c) { return PackColor(Color(c)); }

void CopyText(std::optional<std::string>& text, int32_t& length, const char* value) {
  if (value)
    text = value;
  else
    text.reset();
  length = StoredLength(text);
}

void CopyText(std::optional<std::string>& text, int32_t& length, const std::string& value) {
  text = value;
  length = StoredLength(text);
}

std::string LastPathComponent(const char* path) {
  if (!path) return {};
  const char* end = path + std::char_traits<char>::length(path);
  // Trailing separators end empty pieces, which do not count.
  while (end > path && IsPathSeparator(end[-1])) --end;
  const char* begin = end;
  while (begin > path && !IsPathSeparator(begin[-1])) --begin;
  return std::string(begin, end);
}

int KeyLine(ZR_Stream* s, const char* key) { return s->Printf("%s%s\n", s->Indent(), key); }

int TextLine(ZR_Stream* s, const char* key, const char* value) {
  return s->Printf("%s%s\t%s\n", s->Indent(), key, value ? value : "(null)");
}

int TextLine(ZR_Stream* s, const char* key, const std::optional<std::string>& value) {
  return TextLine(s, key, value ? value->c_str() : nullptr);
}

int IntLine(ZR_Stream* s, const char* key, int32_t value) { return s->Printf("%s%s\t%d\n", s->Indent(), key, value); }

int FloatLine(ZR_Stream* s, const char* key, float value) {
  return s->Printf("%s%s\t%f\n", s->Indent(), key, double(value));
}

int HexLine(ZR_Stream* s, const char* key, uint32_t value) {
  return s->Printf("%s%s\t0x%x\n", s->Indent(), key, value);
}

int OpenBlock(ZR_Stream* s) {
  if (!KeyLine(s, "{")) return 0;
  s->IncIndent();
  return 1;
}

int CloseBlock(ZR_Stream* s) {
  s->DecIndent();
  return KeyLine(s, "}");
}

bool ZR_WriteHeader(ZR_Object& record, ZR_Stream* stream, const char* error, const char* title) {
  if (!stream) return false;
  record.Size();
  if ((stream->mode == Binary || stream->mode == Text) && record.ZR_Object::Write(stream)) return true;
  ShowMessage(error, title);
  return false;
}

bool ZR_FieldReader::Version(int32_t& version, int32_t newest) {
  int32_t v = 0;
  if (!Value(v) || v < 1 || v > newest) return false;
  version = v;
  return true;
}

int ZR_FieldReader::Fail(const char* record, const char* detail, const char* title) const {
  std::string text = std::string("Error Reading ") + record + " Data";
  text += " (";
  text += stream->fileName ? *stream->fileName : std::string("no file");
  text += ", byte " + std::to_string(offset);
  text += ": ";
  text += detail ? detail : "the data ends early";
  text += ")";
  ShowMessage(text.c_str(), title);
  // The stream keeps it as its first failure (unless a read failed before), so that a reader
  // of the whole file reports it where it stands.
  stream->FailRead(offset, std::string(record) + ": " + (detail ? detail : "the data ends early"));
  return 0;
}
