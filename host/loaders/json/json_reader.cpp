/*
 * Reads JSON through a sliding window: p is the next byte, limit ends the text in hand, and a NUL
 * stands at limit so that scanning loops stop there without a bounds check. When a token may run
 * past limit, Refill drops what lies before p, moves the rest to the front and reads more, which
 * makes other pointers into the buffer stale. Callers open a container, then alternate NextKey or
 * NextItem with reading one value. The tuple and index calls try a quick form first and leave the
 * element unread when it does not fit.
 */
#include "host/loaders/json/json_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "host/loaders/json/json_numbers.h"

namespace host {
namespace {

using namespace json_numbers;

constexpr size_t kChunk = size_t(1) << 20;  // text read at a time
constexpr size_t kTupleRoom = 512;          // the longest tuple the fast paths take whole
// Bytes after the sentinel, so that digits are read eight at a time up to it.
constexpr size_t kPadding = 16;

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  // NUL is not plain, so a run of plain bytes ends at the sentinel at the latest.
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[size_t(c)] = c != '"' && c != '\\';
  return t;
}();

std::string Describe(char c) {
  if (c > 0x20 && c < 0x7F) return std::string("'") + c + "'";
  char text[16];
  // Without the cast to unsigned char, a byte such as 0xC3 would be sign-extended where char is
  // signed and print as 0xFFFFFFC3.
  std::snprintf(text, sizeof text, "byte 0x%02X", unsigned(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

size_t JsonTextSource::Read(char* out, size_t room) {
  const size_t n = std::min(room, rest.size());
  std::memcpy(out, rest.data(), n);
  rest.remove_prefix(n);
  return n;
}

JsonFileSource::JsonFileSource(std::FILE* file) : file(file) {
  struct stat info;
  const long at = std::ftell(file);
  // For a pipe, or when the position is unknown, left stays SIZE_MAX and the reader takes its full
  // window. The test of st_size against at keeps the subtraction from going below zero.
  if (at >= 0 && ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= at)
    left = size_t(info.st_size - at);
}

bool JsonFileSource::Restart() { return std::fseek(file, 0, SEEK_SET) == 0; }

size_t JsonFileSource::Read(char* out, size_t room) {
  // Cleared first, so that an error number left by an earlier call is not reported as this one's.
  // A short count alone may just be the end of the file; ferror tells the two apart.
  errno = 0;
  const size_t n = std::fread(out, 1, room, file);
  if (n < room && std::ferror(file)) throw JsonReadFailure{errno};
  return n;
}

// The window is never under 64 bytes nor larger than a longer text needs: a text of 10 bytes gets
// 64 + 1 + 16 = 81 bytes of buffer.
JsonReader::JsonReader(JsonSource& source, size_t window)
    : source(source), buffer(std::max(size_t(64), std::min(source.Left(), window ? window : kChunk)) + 1 + kPadding) {
  p = limit = buffer.data();
  *limit = '\0';
  // This both puts the source at its start and finds out whether it can go back. If it cannot,
  // line ends must be counted before Refill drops them, since Fail could not read them again.
  countLines = !source.Restart();
  Refill();
  Ensure(3);
  // Only p moves, so the three bytes of the mark still count in the offsets of errors.
  if (limit - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;  // a byte order mark
}

// Once the source has ended this returns false and moves nothing. Before that, even a call that
// gets no new text may move the unread bytes, so callers must take their pointers from p again.
bool JsonReader::Refill() {
  if (atEnd) return false;
  char* data = buffer.data();
  // The captured text and the line ends are taken before the move below overwrites them, and
  // before base changes, because CountLines works out offsets from the old base.
  if (capture) capture->append(captureFrom, p);
  if (countLines) CountLines(data, p);
  const size_t kept = size_t(limit - p);
  base += uint64_t(p - data);
  std::memmove(data, p, kept);
  // After this at least half of the window is free, so a Refill that gets nothing means the end of
  // the text. With a window of 64, 33 kept bytes grow it to 128, while 32 leave it as it is.
  if (kept > (buffer.size() - 1 - kPadding) / 2) {  // a long token: room for it and more
    buffer.resize(2 * (buffer.size() - 1 - kPadding) + 1 + kPadding);
    data = buffer.data();
  }
  const size_t capacity = buffer.size() - 1 - kPadding;
  size_t got = 0;
  // A source may give less than it was asked for; only 0 means the end.
  while (kept + got < capacity) {
    const size_t n = source.Read(data + kept + got, capacity - kept - got);
    if (n == 0) {
      atEnd = true;
      break;
    }
    got += n;
  }
  p = data;
  limit = data + kept + got;
  *limit = '\0';
  if (capture) captureFrom = p;
  return got > 0;
}

TARVOLD_JSON_INLINE void JsonReader::Ensure(size_t bytes) {
  if (size_t(limit - p) < bytes && !atEnd) Refill();
}

void JsonReader::CountLines(const char* begin, const char* end) {
  const auto n = std::count(begin, end, '\n');
  if (n == 0) return;
  // The early return above makes sure that the walk back finds a line end. With base 100 and the
  // last one at buffer position 7, the next line starts at offset 108.
  lines += uint64_t(n);
  const char* last = end - 1;
  while (*last != '\n') --last;
  lineStart = base + uint64_t(last + 1 - buffer.data());
}

bool JsonReader::Locate(uint64_t offset, uint64_t& line, uint64_t& column) const {
  if (!source.Restart()) return false;
  line = 1;
  uint64_t at = 0, start = 0;  // bytes read, offset of the line's first byte
  std::vector<char> piece(kChunk);
  while (at < offset) {
    const size_t n = source.Read(piece.data(), size_t(std::min<uint64_t>(piece.size(), offset - at)));
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
      if (piece[i] == '\n') ++line, start = at + i + 1;
    at += n;
  }
  column = offset - start + 1;
  return true;
}

void JsonReader::Fail(const char* at, const std::string& what) const {
  const char* data = buffer.data();
  JsonSyntaxError e;
  e.offset = base + uint64_t(at - data);
  e.what = what;
  if (!countLines) {
    try {
      // A failed read while looking for the line does not replace the syntax error: it is
      // swallowed, and the counts below are used.
      if (Locate(e.offset, e.line, e.column)) throw e;
    } catch (const JsonReadFailure&) {
    }
  }
  // Counted as the text was read: the lines before the buffer, then those in it. The line
  // starts after the last line end before at: in the buffer, or before it.
  e.line = lines + 1 + uint64_t(std::count(data, at, '\n'));
  // If the walk reaches data, the line may have begun in text already dropped, and lineStart has
  // its offset. When the last dropped byte was a line end, lineStart equals base and the column
  // comes out the same.
  const char* nl = at;
  while (nl > data && nl[-1] != '\n') --nl;
  e.column = e.offset - (nl > data ? base + uint64_t(nl - data) : lineStart) + 1;
  throw e;
}

void JsonReader::Unexpected(const char* at, const char* expected) const {
  // The sentinel and a NUL in the text look alike; only the position tells them apart, so the end
  // is tested first.
  if (at == limit) Fail(at, std::string("unexpected end of the text; expected ") + expected);
  if (*at == '\0') Fail(at, "a NUL byte at offset " + std::to_string(base + uint64_t(at - buffer.data())));
  Fail(at, "unexpected " + Describe(*at) + "; expected " + expected);
}

// Leaves p at a byte that is not blank, or at the sentinel when the text has ended, so callers may
// look at *p without testing for the end.
void JsonReader::SkipSpace() {
  for (;;) {
    while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') ++p;
    if (p == limit && Refill()) continue;
    return;
  }
}

// Checks the word but leaves p before it, so that Peek can check it and Boolean or Null can check
// it again and step over it. What follows is not looked at: in [truex] the x is reported by the
// next NextItem.
void JsonReader::Literal(const char* word) {
  const size_t n = std::strlen(word);
  Ensure(n);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != word[i]) Unexpected(p + i, word);
}

JsonKind JsonReader::Peek() {
  SkipSpace();
  switch (*p) {
    case '{':
      return JsonKind::Object;
    case '[':
      return JsonKind::Array;
    case '"':
      return JsonKind::String;
    case 't':
    case 'f':
      Literal(*p == 't' ? "true" : "false");
      return JsonKind::Boolean;
    case 'n':
      Literal("null");
      return JsonKind::Null;
    default:
      if (*p == '-' || IsDigit(*p)) {
        // The grammar is checked here, so that a broken number is invalid JSON, not a value.
        for (;;) {
          const char* bad = nullptr;
          const char* end = NumberEnd(p, bad);
          // A number that touches limit may go on in text not yet read: 12 at the edge could be
          // the start of 123. It is scanned again from p after each refill, until it ends inside
          // the buffer or the source has ended.
          if ((end ? end : bad) == limit && !atEnd) {
            Refill();
            continue;
          }
          if (!end) Unexpected(bad, "a digit");
          return JsonKind::Number;
        }
      }
      Unexpected(p, "a value");
  }
}

TARVOLD_JSON_INLINE void JsonReader::Open(char open, const char* expected) {
  SkipSpace();
  if (*p != open) Unexpected(p, expected);
  ++p;
  // One flag serves any depth: NextMember clears it before the first value is read, so after an
  // inner container closes, the outer one expects a comma or its own close.
  fresh = true;
}

void JsonReader::BeginObject() { Open('{', "an object"); }
void JsonReader::BeginArray() { Open('[', "an array"); }

TARVOLD_JSON_INLINE bool JsonReader::NextMember(char close, const char* expected) {
  SkipSpace();
  if (fresh) {
    fresh = false;
    if (*p != close) return true;
  } else if (*p == ',') {
    ++p;
    // A close after a comma is not looked for here. In [1,] this returns true, and the reader of
    // the value then fails at the bracket.
    return true;
  } else if (*p != close) {
    Unexpected(p, expected);
  }
  ++p;
  return false;
}

bool JsonReader::NextKey() {
  if (!NextMember('}', "',' or '}'")) return false;
  SkipSpace();
  if (*p != '"') Unexpected(p, "a key (a string)");
  // Copied, because the view points into buffer or scratch, and skipping the blanks that follow
  // may refill the buffer.
  key.assign(ScanString());
  SkipSpace();
  if (*p != ':') Unexpected(p, "':'");
  ++p;
  return true;
}

bool JsonReader::NextItem() { return NextMember(']', "',' or ']'"); }

std::string_view JsonReader::String() {
  SkipSpace();
  if (*p != '"') Unexpected(p, "a string");
  return ScanString();
}

// A string without escapes or bytes above ASCII is returned as a view into the buffer, with no
// copy; otherwise the view is of scratch. p stays on the opening quote until the end is found, so
// Refill keeps the whole string.
std::string_view JsonReader::ScanString() {
  for (;;) {
    const char* q = p + 1;
    while (kPlain[static_cast<unsigned char>(*q)]) ++q;
    if (*q == '"') {
      std::string_view s(p + 1, size_t(q - p - 1));
      p = q + 1;
      return s;
    }
    if (q == limit && Refill()) continue;  // read on from the opening quote
    return DecodeString(q);
  }
}

// The string whose opening quote is at p, from q (the first byte that is not plain) on.
std::string_view JsonReader::DecodeString(const char* q) {
  auto hex = [this](const char* h) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = h[i];
      // Setting bit 0x20 turns A to F into a to f. The sentinel is no digit either, so an escape
      // cut off by the end of the text fails here before anything past limit is read.
      const unsigned d = IsDigit(c)                               ? unsigned(c - '0')
                         : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? unsigned((c | 0x20) - 'a' + 10)
                                                                  : 99;
      if (d == 99) Unexpected(h + i, "four hexadecimal digits after \\u");
      v = v * 16 + d;
    }
    return v;
  };
  scratch.assign(p + 1, q);
  for (;;) {
    const char* r = q;
    while (kPlain[static_cast<unsigned char>(*r)]) ++r;
    scratch.append(q, r);
    q = r;
    const unsigned char c = static_cast<unsigned char>(*q);
    // What the next element needs in full: an escape of up to 12 bytes (a surrogate pair), or
    // a UTF-8 sequence of up to 4. Near the end of the buffer, the string is read again from
    // its start with more text behind it.
    const size_t need = c == '\\' ? 12 : c >= 0x80 ? 4 : 1;
    if (size_t(limit - q) < need && !atEnd) {
      Refill();
      q = p + 1;
      scratch.clear();
      continue;
    }
    if (c == '"') {
      p = q + 1;
      return scratch;
    }
    if (c == '\\') {
      const char e = q[1];
      const char* simple = "\"\\/bfnrt";
      const char* decoded = "\"\\/\b\f\n\r\t";
      // Both strings are in step: n is at index 5 of simple, and decoded[5] is the line feed.
      // strchr would also find the terminator, hence the test of e for NUL.
      if (const char* at = e ? std::strchr(simple, e) : nullptr) {
        scratch += decoded[at - simple];
        q += 2;
        continue;
      }
      if (e != 'u') Unexpected(q + 1, "an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u)");
      unsigned cp = hex(q + 2);
      q += 6;
      if (cp >= 0xDC00 && cp <= 0xDFFF)
        Fail(q - 6, "invalid string: a low surrogate \\u" + std::string(q - 4, 4) + " without a high one before it");
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (q[0] != '\\' || q[1] != 'u')
          Fail(q, "invalid string: a high surrogate must be followed by \\u and a low one");
        const unsigned low = hex(q + 2);
        if (low < 0xDC00 || low > 0xDFFF)
          Fail(q, "invalid string: a high surrogate must be followed by \\u and a low one");
        // Each half carries ten bits: for D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        q += 6;
      }
      // The code point is written as UTF-8: 0xE9 becomes C3 A9. An escaped zero is accepted and
      // puts a NUL into the string, so its length must come from the view.
      if (cp < 0x80) {
        scratch += char(cp);
      } else if (cp < 0x800) {
        scratch += char(0xC0 | (cp >> 6));
        scratch += char(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        scratch += char(0xE0 | (cp >> 12));
        scratch += char(0x80 | ((cp >> 6) & 0x3F));
        scratch += char(0x80 | (cp & 0x3F));
      } else {
        scratch += char(0xF0 | (cp >> 18));
        scratch += char(0x80 | ((cp >> 12) & 0x3F));
        scratch += char(0x80 | ((cp >> 6) & 0x3F));
        scratch += char(0x80 | (cp & 0x3F));
      }
      continue;
    }
    if (c >= 0x80) {
      // Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing beyond U+10FFFF.
      int n = 0;
      // lo and hi bound the second byte only; later ones run from 0x80 to 0xBF. E0 80 80 fails at
      // its second byte as overlong, ED A0 80 as a surrogate, while C0 fits no range and leaves n
      // at 0.
      unsigned char lo = 0x80, hi = 0xBF;
      if (c >= 0xC2 && c <= 0xDF)
        n = 2;
      else if (c >= 0xE0 && c <= 0xEF)
        n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      else if (c >= 0xF0 && c <= 0xF4)
        n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      if (n == 0) Fail(q, "invalid string: ill-formed UTF-8 " + Describe(char(c)));
      for (int i = 1; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(q[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF))
          Fail(q + i, "invalid string: ill-formed UTF-8 " + Describe(char(b)));
      }
      scratch.append(q, size_t(n));
      q += n;
      continue;
    }
    if (q == limit) Fail(q, "unexpected end of the text in a string");
    if (c == 0) Unexpected(q, "");
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
    Fail(q, std::string("invalid string: control character ") + name + " must be escaped");
  }
}

// Only the field of the kind found is set: u, or i, besides value and text. The other keeps what
// out held before, so kind must be looked at first.
void JsonReader::Number(JsonNumber& out) {
  if (Peek() != JsonKind::Number) Unexpected(p, "a number");
  const char* bad = nullptr;
  const char* end = NumberEnd(p, bad);  // the whole number is in the buffer after Peek
  out.text.assign(p, end);
  const char* q = p;
  const bool negative = *q == '-';
  q += negative;
  out.kind = JsonNumber::Float;
  if (std::find_if(q, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
    uint64_t v = 0;
    bool fits = end - q <= 20;
    for (const char* d = q; fits && d < end; ++d) {
      const uint64_t digit = uint64_t(*d - '0');
      // Tests before multiplying that the result fits. With v at 1844674407370955161, a digit 5
      // still fits and gives UINT64_MAX, while a 6 does not and ends the loop.
      fits = v <= (UINT64_MAX - digit) / 10;
      v = v * 10 + digit;
    }
    if (fits && !negative) {
      out.kind = JsonNumber::Unsigned, out.u = v, out.value = double(v);
    } else if (fits && v <= uint64_t(INT64_MAX) + 1) {
      // The magnitude 2^63 has no positive int64_t to negate, so INT64_MIN is given directly.
      out.kind = JsonNumber::Signed, out.i = v == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(v);
      out.value = double(out.i);
    }
  }
  // Whole numbers too large for 64 bits arrive here too and are kept as doubles.
  if (out.kind == JsonNumber::Float && !ParseDouble(p, end, out.value))
    Fail(end - 1, "number overflow parsing '" + out.text + "'");
  p = end;
}

bool JsonReader::Boolean() {
  SkipSpace();
  if (*p == 't') {
    Literal("true");
    p += 4;
    return true;
  }
  if (*p == 'f') {
    Literal("false");
    p += 5;
    return false;
  }
  Unexpected(p, "true or false");
}

void JsonReader::Null() {
  SkipSpace();
  Literal("null");
  p += 4;
}

// The stack is a vector, not recursion, so deep nesting uses heap and not the call stack. Skipped
// values get the same checks as read ones, and NextKey overwrites key on the way.
void JsonReader::Skip() {
  std::vector<char> open;  // the containers being skipped, outermost first
  JsonNumber number;
  // Each round reads one value or opens a container, then moves to the next member, closing
  // containers that end there: after the 1 in [[1]] both are popped and the loop returns.
  for (;;) {
    switch (Peek()) {
      case JsonKind::Object:
        BeginObject();
        open.push_back('{');
        break;
      case JsonKind::Array:
        BeginArray();
        open.push_back('[');
        break;
      case JsonKind::String:
        ScanString();
        break;
      case JsonKind::Number:
        Number(number);
        break;
      case JsonKind::Boolean:
        Boolean();
        break;
      case JsonKind::Null:
        Null();
        break;
    }
    while (!open.empty() && !(open.back() == '{' ? NextKey() : NextItem())) open.pop_back();
    if (open.empty()) return;
  }
}

std::string JsonReader::Capture() {
  std::string text;
  SkipSpace();
  capture = &text;
  captureFrom = p;
  try {
    Skip();
  } catch (...) {
    // capture points to the local text, so it must be cleared before that goes away.
    capture = nullptr;
    throw;
  }
  // Refill has appended what it dropped; this adds the rest, from the last refill up to p.
  text.append(captureFrom, p);
  capture = nullptr;
  return text;
}

void JsonReader::Finish() {
  SkipSpace();
  if (p != limit) Unexpected(p, "the end of the text");
}

TARVOLD_JSON_INLINE const char* JsonReader::ElementStart() {
  Ensure(kTupleRoom);
  const char* q = SkipBlanks(p);
  // Here *q is the sentinel, which differs from the closing bracket and would pass below for the
  // start of an element.
  if (fresh && q == limit && !atEnd) {  // blanks past the buffer: the general way
    p = q;
    return NextItem() ? p : nullptr;
  }
  if (fresh ? *q != ']' : *q == ',') {
    const char* e = fresh ? q : SkipBlanks(q + 1);
    fresh = false;
    return e;
  }
  if (*q == ']') {
    fresh = false;
    p = q + 1;
    return nullptr;
  }
  p = q;
  return NextItem() ? p : nullptr;  // more blanks, or an error to report
}

int JsonReader::NumberTuple(double* out, int max) {
  Ensure(kTupleRoom);
  int k = 0;
  const char* e = NumberTupleAt(SkipBlanks(p), out, max, k);
  // p has not moved past the value, so the caller can still read it with Peek and BeginArray.
  if (!e) return -1;
  p = e;
  return k;
}

int JsonReader::NextNumberTuple(double* out, int max) {
  const char* q = ElementStart();
  if (!q) return kEnd;
  p = q;
  int k = 0;
  const char* e = NumberTupleAt(q, out, max, k);
  // The comma is already behind p and fresh is cleared, so the caller reads the value directly;
  // another NextItem would fail.
  if (!e) return kOther;
  p = e;
  return k;
}

int JsonReader::NextIndexTriple(uint32_t out[3]) {
  const char* q = ElementStart();
  if (!q) return kEnd;
  p = q;
  const char* e = IndexTripleAt(q, out);
  if (!e) return kOther;
  p = e;
  return 3;
}

int JsonReader::NextIndex(uint32_t& out) {
  const char* q = ElementStart();
  if (!q) return kEnd;
  p = q;
  const char* e = FastIndex(q, out);
  if (!e) return kOther;
  p = e;
  return 1;
}

}  // namespace host
