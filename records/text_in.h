// A cursor over the text form of a model file: lines that end in CR LF, indented by one tab per
// level, read piece by piece as the records write them. The first failure is kept with its
// line, the scopes that were open and what was expected, and every later read fails at once.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A text as a message shows it: control characters as \xNN, cut after 64 bytes.
std::string ShownText(std::string_view text);

class ZR_TextIn {
 public:
  ZR_TextIn(const char* data, size_t size) : p(data), end(data + size) {}

  struct Failure {
    int64_t line = 0;
    std::string context;  // the scopes, outermost first, joined by ": "
    std::string detail;
    // "line 12: *MESH: expected ..."
    std::string Text() const;
  };

  bool Ok() const { return !failed; }
  const std::optional<Failure>& Error() const { return failure; }
  bool AtEnd() const { return p == end; }
  int64_t Remaining() const { return end - p; }
  // The number of the line being read (1 for the first).
  int64_t LineNumber() const { return line; }
  // Records the failure at the current line (only the first is kept); returns false.
  bool Fail(const std::string& detail);
  // The same for the line just read (a value that was read whole but is not allowed).
  bool FailLineRead(const std::string& detail);

  // A new line at the current level: its indentation must be level tabs.
  ZR_TextIn& Begin() {
    if (failed) return *this;
    lineStart = p;
    const int64_t n = level;
    if (end - p > n) {
      int64_t i = 0;
      while (i < n && p[i] == '\t') ++i;
      if (i == n && p[i] != '\t') {
        p += n;
        return *this;
      }
    }
    FailIndent();
    return *this;
  }
  // The exact text next on the line.
  ZR_TextIn& Lit(std::string_view text) {
    if (failed) return *this;
    if (size_t(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0) {
      p += text.size();
      return *this;
    }
    FailExpected(text);
    return *this;
  }
  ZR_TextIn& Tab() { return Lit("\t"); }
  // A number as "%d" writes it; Int4 as "%4d" (blanks before it up to four characters).
  ZR_TextIn& Int(int32_t& v) {
    if (failed) return *this;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc() && r.ptr != p) {
      p = r.ptr;
      return *this;
    }
    FailNumber("a whole number", r.ec == std::errc::result_out_of_range);
    return *this;
  }
  ZR_TextIn& Int4(int32_t& v) {
    for (int i = 0; i < 3 && p < end && *p == ' '; ++i) ++p;
    return Int(v);
  }
  // "0x%x".
  ZR_TextIn& Hex(uint32_t& v);
  // "%f" of a float: the nearest float to the number written (so that it prints the same again).
  ZR_TextIn& Float(float& v) {
    if (failed) return *this;
    const char* q = p;
    while (q < end && *q != '\t' && *q != ' ' && *q != '\r' && *q != '\n') ++q;
    const auto r = std::from_chars(p, q, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == q && q != p) {
      p = q;
      return *this;
    }
    return FloatSlow(v, q);
  }
  // The rest of the line as a text; "(null)" is none when nullWord is set.
  ZR_TextIn& Text(std::optional<std::string>& v, bool nullWord = true);
  // The line's end, CR LF.
  bool End() {
    if (failed) return false;
    if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
      p += 2;
      ++line;
      return true;
    }
    FailLineEnd();
    return false;
  }

  // Whether the next line stands at the current level and begins with text (reads nothing).
  bool Next(std::string_view text) const;

  // Whole lines at the current level.
  bool Key(std::string_view key) { return Begin().Lit(key).End(); }
  bool IntLine(std::string_view key, int32_t& v) { return Begin().Lit(key).Tab().Int(v).End(); }
  bool FloatLine(std::string_view key, float& v) { return Begin().Lit(key).Tab().Float(v).End(); }
  bool HexLine(std::string_view key, uint32_t& v) { return Begin().Lit(key).Tab().Hex(v).End(); }
  bool TextLine(std::string_view key, std::optional<std::string>& v) { return Begin().Lit(key).Tab().Text(v).End(); }
  // A text line whose value is one of names; index receives its position.
  bool ChoiceLine(std::string_view key, const std::vector<std::string_view>& names, int& index);
  // "{" then one level in; one level out then "}".
  bool Open() {
    if (!Key("{")) return false;
    ++level;
    return true;
  }
  bool Close() {
    --level;
    return Key("}");
  }
  // The text up to the line that is exactly the closing brace of the current level's block
  // (one level out), with every CR LF in it read as the "\n" it was written from; the reader
  // is left at that line.
  bool TextUntilClose(std::string& v);

  int level = 0;
  std::vector<std::string> scopes;

 private:
  bool FailAt(int64_t at, const std::string& detail);
  void FailIndent();
  void FailExpected(std::string_view text);
  void FailNumber(const char* what, bool outOfRange);
  void FailLineEnd();
  ZR_TextIn& FloatSlow(float& v, const char* tokenEnd);
  // The rest of the current line from q, as a message shows it.
  std::string Found(const char* q) const;

  const char* p;
  const char* end;
  const char* lineStart = nullptr;
  int64_t line = 1;
  bool failed = false;
  std::optional<Failure> failure;
};

// Names what is read while it lives, as the stream's ReadScope does for the binary form.
class TextScope {
 public:
  TextScope(ZR_TextIn& in, std::string name) : in(in) { in.scopes.push_back(std::move(name)); }
  ~TextScope() { in.scopes.pop_back(); }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

 private:
  ZR_TextIn& in;
};
