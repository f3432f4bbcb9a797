/*
 * Pins the output stream's bytes, return values and remembered state, from type names and the file
 * header to line ends, indentation and failed writes. Byte comparisons pass a callback to
 * StreamBytes, which hands it a stream in the Text or Binary form and returns what was written, so
 * the same calls can be compared in both forms. Cases about modes, reopening or a full device open
 * a ZR_Stream themselves, since they need its fields or the result of Close. A write needs an open
 * file, while the comment and the indentation stay with the stream between calls. MessageCapture
 * collects error messages, so a test can demand none or exactly one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "format/object.h"
#include "format/stream.h"
#include "tests/support/test_support.h"

// An id of 0 and the first one past the last name both answer "*NULL", a text and not a null
// pointer.
TEST(TypeTable, NamesAtBothEnds) {
  EXPECT_STREQ(ZR_TypeName(0), "*NULL");
  EXPECT_STREQ(ZR_TypeName(53), "*ZRID_HAVOK_POINTTOPOINT");
  EXPECT_STREQ(ZR_TypeName(54), "*NULL");
}

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

// An absent text, as a record field that was never set (hidden from the compiler's checks).
const char* volatile kAbsent = nullptr;

struct HeaderCase {
  const char* comment;  // nullptr: none
  int modelType;
  std::string binary;
  std::string text;  // before CR LF
};

}  // namespace

TEST(FileHeader, BothFormsByteForByte) {
  const std::string zri = "ZRI" + I32(3);
  const std::string zra = "ZRA\n*TARVOLD_ASCIIEXPORT\t3\n";
  // The header size counts what stands before its own field: 3 bytes of magic and letter, three
  // fields of 4, and the comment with its NUL. The empty comment thus gives 3 + 12 + 1 = 16.
  const HeaderCase cases[] = {
      // 19 bytes: magic, letter, version 3, type 1, no comment, header size 15.
      {nullptr, 1, zri + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0}), zra + "*MODEL_TYPE\tBasic Model\n"},
      // Comment length 4 (with its NUL), header size 19: the first record starts at 23.
      {"abc", 1, zri + I32(1) + I32(4) + std::string("abc\0", 4) + Bytes({0x13, 0, 0, 0}),
       zra + "*MODEL_TYPE\tBasic Model\n*COMMENT\tabc\n"},
      // Types outside 1..4 have no name line; the binary header still carries the number.
      {nullptr, 0, zri + I32(0) + I32(0) + I32(15), zra},
      {nullptr, 5, zri + I32(5) + I32(0) + I32(15), zra},
      {"abc", 5, zri + I32(5) + I32(4) + std::string("abc\0", 4) + I32(19), zra + "*COMMENT\tabc\n"},
      {nullptr, 2, zri + I32(2) + I32(0) + I32(15), zra + "*MODEL_TYPE\tAttachment\n"},
      {nullptr, 3, zri + I32(3) + I32(0) + I32(15), zra + "*MODEL_TYPE\tArena\n"},
      {nullptr, 4, zri + I32(4) + I32(0) + I32(15), zra + "*MODEL_TYPE\tHazard\n"},
      // An empty comment is stored: its NUL alone.
      {"", 1, zri + I32(1) + I32(1) + std::string(1, '\0') + I32(16), zra + "*MODEL_TYPE\tBasic Model\n*COMMENT\t\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "comment " << (c.comment ? c.comment : "(none)") << ", type " << c.modelType);
    MessageCapture messages;
    int result = 0;
    EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { result = s.WriteHeader(c.comment, c.modelType); }), c.binary);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { result = s.WriteHeader(c.comment, c.modelType); }), CRLF(c.text));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(messages.messages.empty());
  }
}

// A nullptr keeps the comment already stored, while "" would replace it with an empty one. Type 0
// leaves out the name line but not the kept comment. In the binary form "xy" gives length 3 and
// size 15 + 3 = 18 both times.
TEST(FileHeader, CommentIsKeptForLaterHeaders) {
  EXPECT_EQ(StreamBytes(Text,
                        [](ZR_Stream& s) {
                          s.WriteHeader("first", 1);
                          s.WriteHeader(nullptr, 0);
                        }),
            CRLF("ZRA\n*TARVOLD_ASCIIEXPORT\t3\n*MODEL_TYPE\tBasic Model\n*COMMENT\tfirst\n"
                 "ZRA\n*TARVOLD_ASCIIEXPORT\t3\n*COMMENT\tfirst\n"));
  std::string bytes = StreamBytes(Binary, [](ZR_Stream& s) {
    s.WriteHeader("xy", 1);
    s.WriteHeader(nullptr, 1);
  });
  const std::string one = "ZRI" + I32(3) + I32(1) + I32(3) + std::string("xy\0", 3) + I32(18);
  EXPECT_EQ(bytes, one + one);
}

TEST(FileHeader, StreamRemembersWhatItWrote) {
  ZR_Stream stream;
  TempDir dir;
  ASSERT_EQ(stream.Open(dir.file("a.zrf").c_str(), Binary), 1);
  EXPECT_EQ(stream.WriteHeader("hello", 4), 1);
  // The length includes the NUL, so "hello" gives 6 and a header size of 15 + 6 = 21; the stored
  // comment is compared without it.
  EXPECT_EQ(stream.commentLength, 6);
  EXPECT_EQ(stream.comment, std::optional<std::string>("hello"));
  EXPECT_EQ(stream.headerSize, 21);
  EXPECT_EQ(stream.modelType, 4);
}

TEST(Stream, NewStreamIsClosedTextLevelZero) {
  ZR_Stream s;
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.mode, Text);
  EXPECT_EQ(s.modelType, 1);
  EXPECT_EQ(s.commentLength, 0);
  EXPECT_EQ(s.indentLevel, 0);
  EXPECT_FALSE(s.fileName.has_value());
}

// A closed stream answers 0 and shows no message, so the return value is the only sign a caller
// gets.
TEST(Stream, EveryWriteNeedsAnOpenFile) {
  MessageCapture messages;
  ZR_Stream s;
  EXPECT_EQ(s.WriteHeader("x", 1), 0);
  EXPECT_EQ(s.WriteRaw("abc", 1, 3), 0);
  EXPECT_EQ(s.Printf("%s", "abc"), 0);
  char buffer[4];
  EXPECT_EQ(s.ReadRaw(buffer, 1, 4), 0);
  EXPECT_TRUE(messages.messages.empty());
}

// A refused Open still stores the mode and name it was given, so IsOpen or the result, not those
// fields, tells whether a file is open.
TEST(Stream, OpenRefusesUnknownModeAndCreatesNothing) {
  TempDir dir;
  const std::string path = dir.file("never.zrf");
  ZR_Stream s;
  EXPECT_EQ(s.Open(path.c_str(), 2), 0);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.fileName, std::optional<std::string>(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(s.Open(dir.file("missing/x.zrf").c_str(), Binary), 0);
}

// The second Open finishes the first file in that file's own form: "a" keeps its bare LF, and "b"
// gets CR LF.
TEST(Stream, ReopeningFinishesTheFirstFile) {
  TempDir dir;
  ZR_Stream s;
  ASSERT_EQ(s.Open(dir.file("a").c_str(), Binary), 1);
  s.Printf("first\n");
  ASSERT_EQ(s.Open(dir.file("b").c_str(), Text), 1);
  s.Printf("second\n");
  EXPECT_EQ(s.Close(), 1);
  EXPECT_EQ(ReadFile(dir.file("a")), "first\n");
  EXPECT_EQ(ReadFile(dir.file("b")), "second\r\n");
}

TEST(Stream, LineEndsDependOnTheForm) {
  // The text form writes CR LF for every "\n", also for raw bytes; the binary form writes bytes.
  auto write = [](ZR_Stream& s) {
    s.Printf("a\nb\n\n");
    s.WriteRaw("c\nd", 1, 3);
  };
  EXPECT_EQ(StreamBytes(Text, write), "a\r\nb\r\n\r\nc\r\nd");
  EXPECT_EQ(StreamBytes(Binary, write), "a\nb\n\nc\nd");
  // A text of many lines, larger than any one write: every line end is converted, none lost.
  std::string lines, expected;
  // The numbers 0 to 29999 take 138890 digits, so with their line ends the text is 168890 bytes
  // and grows to 198890 once each LF gains a CR.
  for (int i = 0; i < 30000; ++i) {
    lines += std::to_string(i) + "\n";
    expected += std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(s.Printf("%s", lines.c_str()), 1); }), expected);
  // WriteRaw returns 1 for success, not the number of items as fwrite does.
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(s.WriteRaw(lines.data(), 1, lines.size()), 1); }),
            expected);
}

TEST(Stream, PrintfWritesFormattedTextUnchanged) {
  struct Case {
    const char* name;
    std::function<int(ZR_Stream&)> write;
    std::string expected;
  } cases[] = {
      // The value is not formatted a second time.
      {"percent", [](ZR_Stream& s) { return s.Printf("%s%s\t%s\n", "\t", "*NODE_NAME", "100%"); },
       "\t*NODE_NAME\t100%\r\n"},
      {"directives", [](ZR_Stream& s) { return s.Printf("%s\t%s\n", "*K", "%s%d%n"); }, "*K\t%s%d%n\r\n"},
      {"absent text", [](ZR_Stream& s) { return s.Printf("%s\t%s\n", "*K", kAbsent); }, "*K\t(null)\r\n"},
      {"numbers", [](ZR_Stream& s) { return s.Printf("%f|%d|0x%x|%4d", 1.5, -7, 0xff4080u, 3); },
       "1.500000|-7|0xff4080|   3"},
      {"empty", [](ZR_Stream& s) { return s.Printf("%s", ""); }, ""},
  };
  // The result tells success, not length: the empty text writes nothing and still returns 1.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { result = c.write(s); }), c.expected);
    EXPECT_EQ(result, 1);
  }
}

TEST(Stream, PrintfNeverCutsLongText) {
  // Far beyond any fixed line buffer: a user property text of 2000 characters, and a name of
  // 100000.
  for (size_t length : {511u, 512u, 2000u, 100000u}) {
    SCOPED_TRACE(length);
    std::string value(length, 'x');
    // A "%" inside the value must come out as plain text at every length, long or short.
    value[length / 2] = '%';
    const std::string bytes = StreamBytes(
        Text, [&](ZR_Stream& s) { EXPECT_EQ(s.Printf("%s%s\t%s\n", s.Indent(), "*USER_DATA", value.c_str()), 1); });
    EXPECT_EQ(bytes, "*USER_DATA\t" + value + "\r\n");
  }
}

// The level is held between 0 and 255, and steps beyond are forgotten: 2 + 300 increments stop at
// 255, and a single decrement then gives 254, not 301. Pairs that pass the limit therefore do not
// return to the level they began at.
TEST(Stream, IndentationStaysWithinItsLimits) {
  ZR_Stream s;
  EXPECT_STREQ(s.Indent(), "");
  s.DecIndent();
  EXPECT_EQ(s.indentLevel, 0);
  s.IncIndent();
  s.IncIndent();
  EXPECT_STREQ(s.Indent(), "\t\t");
  for (int i = 0; i < 300; ++i) s.IncIndent();
  EXPECT_EQ(s.indentLevel, 255);
  EXPECT_EQ(std::string(s.Indent()), std::string(255, '\t'));
  s.DecIndent();
  EXPECT_EQ(s.indentLevel, 254);
  for (int i = 0; i < 300; ++i) s.DecIndent();
  EXPECT_EQ(s.indentLevel, 0);
  EXPECT_STREQ(s.Indent(), "");
}

// The level belongs to the stream, not to the file: neither Open nor Close resets it.
TEST(Stream, IndentationSurvivesReopening) {
  TempDir dir;
  ZR_Stream s;
  s.IncIndent();
  ASSERT_EQ(s.Open(dir.file("a").c_str(), Text), 1);
  s.Close();
  EXPECT_EQ(s.indentLevel, 1);
}

TEST(Stream, FailedFlushIsReportedWhenClosing) {
  // /dev/full takes the buffered bytes and fails when they are written out.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MessageCapture messages;
  ZR_Stream s;
  ASSERT_EQ(s.Open("/dev/full", Binary), 1);
  // The header's 19 bytes fit in the buffer, so this write succeeds, and the full device is met
  // only in Close. A caller has to check the result of Close as well as that of each write.
  EXPECT_EQ(s.WriteHeader(nullptr, 1), 1);
  EXPECT_EQ(s.Close(), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].caption, "Error");
  EXPECT_EQ(messages.messages[0].text, "Error Writing Data");
  EXPECT_EQ(s.Close(), 1);  // nothing open any more
}

TEST(Stream, ShortWriteIsReportedOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MessageCapture messages;
  ZR_Stream s;
  ASSERT_EQ(s.Open("/dev/full", Binary), 1);
  // More than the output buffer holds: the write itself fails.
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(s.WriteRaw(big.data(), 1, big.size()), 0);
  // Close still returns 0 for the failure the write has already met, but adds no second message.
  EXPECT_EQ(s.Close(), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Error Writing Data");
}
