// A pull reader of JSON text, read a piece at a time from its source: the loader walks the
// document with it and keeps nothing of the text once read. Strict JSON (RFC 8259): UTF-8
// checked in strings, numbers correctly rounded (as strtod rounds them), a leading UTF-8 BOM
// skipped. A NUL byte anywhere is an error naming its offset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Where the text comes from.
class JsonSource {
 public:
  virtual ~JsonSource() = default;
  // Up to room bytes into out; 0 at the end of the text. Throws JsonReadFailure.
  virtual size_t Read(char* out, size_t room) = 0;
  // How much text is left, when that is known (a small text needs no large buffer).
  virtual size_t Left() const { return SIZE_MAX; }
  // Goes back to the start of the text, if it can: the line and column of an error are then
  // counted only when there is one.
  virtual bool Restart() { return false; }
};

// The source could not be read: the system's error number.
struct JsonReadFailure {
  int error;
};

class JsonTextSource : public JsonSource {
 public:
  explicit JsonTextSource(std::string_view text) : text(text), rest(text) {}
  size_t Read(char* out, size_t room) override;
  size_t Left() const override { return rest.size(); }
  bool Restart() override {
    rest = text;
    return true;
  }

 private:
  std::string_view text, rest;
};

class JsonFileSource : public JsonSource {
 public:
  explicit JsonFileSource(std::FILE* file);
  size_t Read(char* out, size_t room) override;
  // A regular file's bytes from where it stood when given (what it held then).
  size_t Left() const override { return left; }
  bool Restart() override;

 private:
  size_t left = SIZE_MAX;
  std::FILE* file;
};

// Text that is no JSON: why, and where (the offending byte; lines and columns count from 1,
// columns in bytes).
struct JsonSyntaxError {
  uint64_t offset;
  uint64_t line;
  uint64_t column;
  std::string what;
};

// A number as it was read. Whole numbers written without a fraction or an exponent that fit
// 64 bits are kept as integers, as JSON libraries keep them.
struct JsonNumber {
  enum Kind : uint8_t { Unsigned, Signed, Float } kind = Unsigned;
  double value = 0;
  uint64_t u = 0;    // Unsigned
  int64_t i = 0;     // Signed
  std::string text;  // as written
  bool IsInteger() const { return kind != Float; }
};

enum class JsonKind : uint8_t { Object, Array, String, Number, Boolean, Null };

class JsonReader {
 public:
  // Reads window bytes of the text at a time (0: the usual 1 MiB).
  explicit JsonReader(JsonSource& source, size_t window = 0);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // The kind of the next value (a syntax error when no value starts there).
  JsonKind Peek();

  // {"key": value, ...}: BeginObject, then NextKey before each member (false after the last),
  // then the member's value.
  void BeginObject();
  bool NextKey();
  const std::string& Key() const { return key; }
  // [value, ...]: BeginArray, then NextItem before each element.
  void BeginArray();
  bool NextItem();

  // Scalars; each expects its kind (see Peek). A string is valid until the next call.
  std::string_view String();
  void Number(JsonNumber& out);
  bool Boolean();
  void Null();
  // One value of any kind, however deeply nested.
  void Skip();
  // One value of any kind, returned as its text.
  std::string Capture();
  // Only white space follows.
  void Finish();

  // The common forms of mesh data, read without a detour: an array of 1 to max plain numbers
  // (NumberTuple: its count, or -1 having read nothing, for anything else or a number beyond
  // a double). The Next forms also move to the next element of the array being read, as
  // NextItem does: kEnd after the last; kOther for an element of another form, which the
  // caller then reads the general way, with its errors; else the count read. An index is a
  // plain whole number from 0 to 2^32 - 1.
  static constexpr int kEnd = -2, kOther = -1;
  int NumberTuple(double* out, int max);
  int NextNumberTuple(double* out, int max);
  int NextIndexTriple(uint32_t out[3]);
  int NextIndex(uint32_t& out);

  // The next elements of the array being read (begun, its elements before read by the Next
  // forms), as long as they are of one plain form, read on up to threads threads from pieces
  // of the text in hand (host/loaders/json/plain_array.h): they go to sink.Append(items, n) in
  // order, and the reader stands before the first element it did not take, for the Next forms,
  // which read the rest the usual way (with their errors). Returns how many it took.
  template <class T, class Read, class Sink>
  size_t PlainElements(char sync, int threads, const Read& read, Sink& sink);

 private:
  [[noreturn]] void Fail(const char* at, const std::string& what) const;
  [[noreturn]] void Unexpected(const char* at, const char* expected) const;
  void SkipSpace();
  bool Refill();              // keeps the text from p on; false at the end of the source
  void Ensure(size_t bytes);  // at least that many bytes after p, unless the text ends first
  void CountLines(const char* begin, const char* end);
  // Line and column (from 1) of a byte offset, read again from the start of the text.
  bool Locate(uint64_t offset, uint64_t& line, uint64_t& column) const;
  std::string_view ScanString();
  std::string_view DecodeString(const char* start);
  void Literal(const char* word);
  void Open(char open, const char* expected);  // '{' or '['
  // Past the ',' before the next member of the object or array being read; false, past close
  // ('}' or ']'), after the last.
  bool NextMember(char close, const char* expected);
  const char* ElementStart();  // of the next element (see NextNumberTuple), or nullptr after the last

  JsonSource& source;
  std::vector<char> buffer;  // the text being read, then a NUL as a sentinel
  const char* p;             // the next byte
  char* limit;               // the end of the text in the buffer (its sentinel)
  bool atEnd = false;        // the source has no more text
  uint64_t base = 0;         // offset of buffer[0] in the text
  bool countLines = false;   // as the text is read: its source cannot start again
  uint64_t lines = 0;        // line ends before buffer[0], when counted
  uint64_t lineStart = 0;    // offset of the first byte of the line buffer[0] is in
  bool fresh = false;        // an object or array was just begun
  std::string key;
  std::string scratch;             // strings with escapes, decoded
  std::string* capture = nullptr;  // Capture's text so far
  const char* captureFrom = nullptr;
};

}  // namespace host
