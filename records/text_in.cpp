/*
 * Holds the cursor's failure reports and its longer reads; the short inline readers in the header
 * come here when a match fails. Every failure ends in FailAt, which sets the flag that the readers
 * test first, so a chain of calls can be checked once at its end. The readers share p, line and
 * level: a successful value read leaves p just past the value, and End consumes the CR LF and
 * counts the line.
 */
#include "records/text_in.h"

#include <cstdio>

std::string ShownText(std::string_view name) {
  constexpr size_t kShownBytes = 64;
  std::string text;
  for (size_t i = 0; i < name.size() && i < kShownBytes; ++i) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would be escaped; they are passed through as they are.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c != 0x7f) {
      text += char(c);
    } else if (c == '\t') {
      text += "\\t";
    } else {
      char escaped[8];
      // Four characters and the terminator fit in the buffer: byte 0x0d becomes \x0d. The 64-byte
      // limit counts input bytes, so the escaped text can be longer.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
      text += escaped;
    }
  }
  return name.size() > kShownBytes ? text + "..." : text;
}

std::string ZR_TextIn::Failure::Text() const {
  std::string text = "line " + std::to_string(line) + ": ";
  if (!context.empty()) text += context + ": ";
  return text + detail;
}

bool ZR_TextIn::Fail(const std::string& detail) { return FailAt(line, detail); }

bool ZR_TextIn::FailLineRead(const std::string& detail) { return FailAt(line > 1 ? line - 1 : line, detail); }

bool ZR_TextIn::FailAt(int64_t at, const std::string& detail) {
  if (failed) return false;
  failed = true;
  Failure f;
  f.line = at;
  // The scopes are copied now because each TextScope pops its name as the callers return. Open
  // scopes "*MESH" and "faces" give "*MESH: faces".
  for (const std::string& s : scopes) f.context += (f.context.empty() ? "" : ": ") + s;
  f.detail = detail;
  failure = std::move(f);
  return false;
}

std::string ZR_TextIn::Found(const char* q) const {
  if (q >= end) return "the end of the file";
  const char* e = q;
  while (e < end && *e != '\r' && *e != '\n') ++e;
  if (e == q) return *q == '\r' ? "the end of the line" : "a line feed without a carriage return";
  return "\"" + ShownText(std::string_view(q, size_t(e - q))) + "\"";
}

void ZR_TextIn::FailIndent() {
  // Begin sets lineStart before it checks the tabs, so the count restarts from the line's first
  // byte. At level 2, a line with three tabs is reported as 3 found, 2 expected.
  const char* q = lineStart ? lineStart : p;
  if (q >= end) {
    Fail("the file ends here: more lines were expected");
    return;
  }
  int tabs = 0;
  while (q + tabs < end && q[tabs] == '\t') ++tabs;
  if (q + tabs >= end) {
    Fail("the file ends inside a line (it must end with CR LF)");
    return;
  }
  Fail("the line is indented by " + std::to_string(tabs) + " tabs, " + std::to_string(level) + " were expected (" +
       Found(q + tabs) + ")");
}

void ZR_TextIn::FailExpected(std::string_view text) {
  std::string want;
  if (text == "\t")
    want = "a tab";
  else if (text == " ")
    want = "a blank";
  else
    want = "\"" + ShownText(text) + "\"";
  Fail("expected " + want + ", found " + Found(p));
}

void ZR_TextIn::FailNumber(const char* what, bool outOfRange) {
  if (outOfRange) {
    // The readers move p only on success, so it still stands at the number's first character.
    const char* q = p;
    while (q < end && *q != '\t' && *q != ' ' && *q != '\r') ++q;
    Fail("the number \"" + ShownText(std::string_view(p, size_t(q - p))) + "\" is out of range");
    return;
  }
  Fail(std::string("expected ") + what + ", found " + Found(p));
}

void ZR_TextIn::FailLineEnd() {
  if (p >= end)
    Fail("the file ends inside a line (it must end with CR LF)");
  else
    Fail("expected the end of the line, found " + Found(p));
}

ZR_TextIn& ZR_TextIn::FloatSlow(float& v, const char* q) {
  // "inf", "-inf", "nan" and "-nan" are how "%f" writes what is not a finite number.
  const std::string_view token(p, size_t(q - p));
  if (token == "inf" || token == "-inf") {
    v = token[0] == '-' ? -__builtin_inff() : __builtin_inff();
    p = q;
    return *this;
  }
  if (token == "nan" || token == "-nan") {
    v = token[0] == '-' ? -__builtin_nanf("") : __builtin_nanf("");
    p = q;
    return *this;
  }
  float parsed = 0;
  // The token is parsed again to learn why it failed. A 1 followed by 40 zeros is consumed whole
  // and is out of range; "1e5" stops at the "e", since the fixed format takes no exponent, and is
  // reported as not a number.
  const auto r = std::from_chars(p, q, parsed, std::chars_format::fixed);
  FailNumber("a number", r.ec == std::errc::result_out_of_range && r.ptr == q);
  return *this;
}

ZR_TextIn& ZR_TextIn::Hex(uint32_t& v) {
  // The prefix is matched separately because from_chars does not accept "0x" in base 16.
  Lit("0x");
  if (failed) return *this;
  const auto r = std::from_chars(p, end, v, 16);
  if (r.ec == std::errc() && r.ptr != p) {
    p = r.ptr;
    return *this;
  }
  FailNumber("a hexadecimal number", r.ec == std::errc::result_out_of_range);
  return *this;
}

ZR_TextIn& ZR_TextIn::Text(std::optional<std::string>& v, bool nullWord) {
  if (failed) return *this;
  // A text runs to the CR LF; a CR alone is part of it.
  const char* q = p;
  while (q < end && *q != '\n') ++q;
  if (q >= end || q == p || q[-1] != '\r') {
    // p moves to where the line breaks off, so that FailLineEnd can tell the end of the file from
    // a line feed without its CR.
    p = q >= end ? end : q;
    FailLineEnd();
    return *this;
  }
  const std::string_view text(p, size_t(q - 1 - p));
  if (nullWord && text == "(null)")
    v.reset();
  else
    v = std::string(text);
  // p stops on the CR, leaving the CR LF for End. An empty line remainder gives an empty string,
  // not an absent one.
  p = q - 1;
  return *this;
}

// Works on a copy of p, so a caller can try several keys in turn. The match is a prefix: "*MAP"
// also accepts a line that starts with "*MAP_NAME".
bool ZR_TextIn::Next(std::string_view text) const {
  if (failed) return false;
  const char* q = p;
  for (int i = 0; i < level; ++i, ++q)
    if (q >= end || *q != '\t') return false;
  return size_t(end - q) >= text.size() && std::memcmp(q, text.data(), text.size()) == 0;
}

bool ZR_TextIn::ChoiceLine(std::string_view key, const std::vector<std::string_view>& names, int& index) {
  std::optional<std::string> value;
  const char* at = nullptr;
  if (!Begin().Lit(key).Tab().Ok()) return false;
  at = p;
  if (!Text(value, false).Ok()) return false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (*value == names[i]) {
      index = int(i);
      return End();
    }
  }
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i ? i + 1 == names.size() ? " or " : ", " : "") + std::string(names[i]);
  // The failure is raised before End, so line still names this line, and p returns to the start of
  // the rejected value. Three names are listed as "a, b or c".
  p = at;
  return Fail("expected " + list + ", found " + Found(at));
}

bool ZR_TextIn::TextUntilClose(std::string& v) {
  if (failed) return false;
  // The closing line: level - 1 tabs, "}", CR LF, at the start of a line.
  std::string closing = "\r\n" + std::string(size_t(level > 0 ? level - 1 : 0), '\t') + "}\r\n";
  const std::string_view rest(p, size_t(end - p));
  const size_t at = rest.find(closing);
  if (at == std::string_view::npos) {
    p = end;
    return Fail("the text runs to the end of the file: its block is not closed");
  }
  v.clear();
  v.reserve(at);
  for (size_t i = 0; i < at; ++i) {
    // Each joined pair counts as a line, and End below counts the last one: "a", CR LF, "b" is
    // stored as "a\nb" and moves line on by two.
    if (rest[i] == '\r' && i + 1 < at && rest[i + 1] == '\n') {
      v += '\n';
      ++i;
      ++line;
    } else {
      v += rest[i];
    }
  }
  p += at;
  return End();
}
