// The read side of the model stream: bounded reads, the first failure with its offset and
// scopes, and the typed read helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>

#include "format/io.h"
#include "tests/support/test_support.h"

namespace {

// The stream is declared after the folder, so it is destroyed first and the file is closed before
// its folder goes.
struct Opened {
  TempDir dir;
  ZR_Stream stream;
};

// The pair lives on the heap, so it can be handed to a test without moving the open stream. A
// failed open is reported but does not stop the caller.
std::unique_ptr<Opened> Open(const std::string& bytes) {
  auto o = std::make_unique<Opened>();
  WriteFile(o->dir.file("in.zrf"), bytes);
  EXPECT_EQ(o->stream.OpenRead(o->dir.file("in.zrf").c_str()), 1);
  return o;
}

// The file is 8 bytes: the int takes 4, which leaves 4 for a read that wants 8. A refused read
// must not move the offset, and the failure must stick: the later 4-byte read would fit, yet it
// returns 0.
TEST(ReaderStream, TheEndOfTheFileIsAFailureAndEveryLaterReadFails) {
  auto o = Open(I32(7) + "abcd");
  ZR_Stream& s = o->stream;
  MessageCapture messages;
  int32_t v = 0;
  ASSERT_EQ(ReadValue(&s, v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(s.Offset(), 4);
  EXPECT_EQ(s.Remaining(), 4);
  int64_t big = 0;
  EXPECT_EQ(ReadValue(&s, big, "frame count"), 0);  // 8 bytes wanted, 4 there: nothing is read
  EXPECT_EQ(s.Offset(), 4);
  ASSERT_TRUE(s.ReadFailed());
  EXPECT_EQ(s.ReadError()->Text(), "offset 4: frame count: unexpected end of file: 8 bytes needed, 4 remain");
  // The four bytes that are there are not read after the failure either.
  char four[4];
  EXPECT_EQ(s.ReadRaw(four, 1, 4), 0);
  EXPECT_EQ(s.ReadError()->offset, 4);
  // The end of the file is not the platform's read error: no message box.
  EXPECT_TRUE(messages.messages.empty());
}

TEST(ReaderStream, FailuresNameTheOpenScopesAndTheFirstOneStays) {
  // The 2 is the count, so the array wants 2 * 3 = 6 floats, 24 bytes. The -5 is never decoded; it
  // only supplies the 4 bytes that remain.
  auto o = Open(I32(2) + I32(-5));
  ZR_Stream& s = o->stream;
  int32_t n = 0;
  std::vector<float> v;
  {
    ReadScope outer(&s, "*GEOMOBJECT");
    ReadScope inner(&s, "*MESH");
    ASSERT_EQ(ReadValue(&s, n), 1);
    EXPECT_EQ(ReadArray(&s, v, int64_t(n) * 3, "vertex list"), 0);
  }
  // Both scopes have closed by now, yet the error text still names them, outermost first.
  EXPECT_TRUE(s.readScopes.empty());
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(s.ReadError()->Text(),
            "offset 4: *GEOMOBJECT: *MESH: vertex list: 6 values of 4 bytes need 24 bytes, 4 remain");
  EXPECT_EQ(s.FailRead(0, "a later failure"), 0);
  EXPECT_EQ(s.ReadError()->offset, 4);
}

// A stored text length counts the closing NUL, so "abc" is stored with length 4, and length 3
// followed by "abc" has no NUL. Errors point at offset 0, where the length field starts, although
// the length itself has already been read.
TEST(ReaderStream, CountsAndLengthsAreCheckedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // empty: the read succeeds
  } cases[] = {
      {"text", Str("abc"), ""},
      {"no text", I32(0), ""},
      {"negative length", I32(-2) + "ab", "offset 0: name: negative text length -2"},
      {"length past the end", I32(1000000) + "ab", "offset 0: name: text of 1000000 bytes, 2 remain"},
      {"no NUL", I32(3) + "abc", "offset 0: name: text of 3 bytes does not end with its NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = Open(c.bytes);
    int32_t length = -1;
    std::optional<std::string> text;
    // Length 0 is a successful read that gives no text at all, not an empty string.
    EXPECT_EQ(ReadString(&o->stream, length, text, "name"), c.error.empty() ? 1 : 0);
    EXPECT_EQ(o->stream.ReadFailed() ? o->stream.ReadError()->Text() : "", c.error);
    if (c.error.empty())
      EXPECT_EQ(text, length ? std::optional<std::string>("abc") : std::nullopt);
    else
      EXPECT_FALSE(text);
  }

  // The count times 4 bytes does not fit in 64 bits, so the message says "more than" the largest
  // value instead of a wrapped product. The capacity of 0 shows that nothing was reserved before
  // the check.
  auto o = Open(I32(1));
  std::vector<int32_t> v;
  EXPECT_EQ(ReadArray(&o->stream, v, INT64_MAX / 2, "faces"), 0);
  EXPECT_EQ(
      o->stream.ReadError()->Text(),
      "offset 0: faces: 4611686018427387903 values of 4 bytes need more than 9223372036854775807 bytes, 4 remain");
  EXPECT_EQ(v.capacity(), 0u);
}

TEST(ReaderStream, SeekStaysInsideTheFile) {
  auto o = Open(I32(1) + I32(2));
  ZR_Stream& s = o->stream;
  int32_t v = 0;
  EXPECT_EQ(s.Seek(4), 1);
  ASSERT_EQ(ReadValue(&s, v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(s.Seek(0), 1);
  ASSERT_EQ(ReadValue(&s, v), 1);
  EXPECT_EQ(v, 1);
  // In an 8-byte file, 9 and -1 are refused and the offset stays at 4, where the last read ended.
  // Offset 8, the end itself, is a valid target with nothing left to read.
  EXPECT_EQ(s.Seek(9), 0);
  EXPECT_EQ(s.Seek(-1), 0);
  EXPECT_EQ(s.Offset(), 4);
  EXPECT_EQ(s.Seek(8), 1);
  EXPECT_EQ(s.Remaining(), 0);
}

// A pipe has no size to bound the reads by: it is refused at once, not taken for an empty file.
TEST(ReaderStream, APipeIsRefusedWithItsReason) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string bytes = "ZRI" + I32(3);
  // Seven bytes fit in the pipe's buffer, so this write does not block although nothing is reading
  // yet.
  ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(ends[1]);
  const std::string path = "/dev/fd/" + std::to_string(ends[0]);
  ZR_Stream s;
  // The open itself returns 1; the refusal shows up as a failure already recorded on the stream.
  ASSERT_EQ(s.OpenRead(path.c_str()), 1);
  ASSERT_TRUE(s.ReadFailed());
  EXPECT_EQ(
      s.ReadError()->Text(),
      "offset 0: cannot be read from a pipe or a terminal (Illegal seek): give the path of the model file itself");
  char magic[2];
  EXPECT_EQ(s.ReadRaw(magic, 1, 2), 0);
  s.Close();
  close(ends[0]);
}

TEST(ReaderStream, APlatformReadErrorShowsTheStreamsMessage) {
  TempDir dir;
  ZR_Stream s;
  ASSERT_EQ(s.OpenRead(dir.path().c_str()), 1);  // a folder opens, and cannot be read
  MessageCapture messages;
  char c[2];
  // With fewer than 2 bytes reported, the read would stop at the end-of-file check, which shows no
  // message box, and the platform's error would not be reached.
  if (s.Remaining() < 2) GTEST_SKIP() << "this platform reports no size for a folder";
  EXPECT_EQ(s.ReadRaw(c, 1, 2), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].caption, "Error");
  EXPECT_EQ(messages.messages[0].text, "Error Reading Data");
}

}  // namespace
