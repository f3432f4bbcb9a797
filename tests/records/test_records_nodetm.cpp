/*
 * Builds node transform records, writes them in binary and text form, and compares the result with
 * bytes put together from the I32, F32 and Str helpers. The reading tests go the other way: they
 * hand such bytes to ReadBack, then look at the fields, the return value or the reported message.
 * Many of the tests start from the record that Sample returns, so its payload of 58 bytes turns up
 * in both directions.
 */
#include <gtest/gtest.h>

#include "format/messages.h"
#include "format/settings.h"
#include "records/nodetm.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// Binary payload of a node transform: name, then 12 floats row by row.
std::string Payload(const std::string& name, const float (&rows)[4][3]) {
  // Str brings the length field along: for "Box01" that is 4 + 6 bytes, terminator counted, and
  // the 48 bytes of floats make 58.
  std::string bytes = Str(name);
  for (const auto& row : rows)
    for (float v : row) bytes += F32(v);
  return bytes;
}

ZR_NodeTM Sample() {
  ZR_NodeTM tm;
  tm.SetName("Box01");
  const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
  // Copies all 48 bytes at once, so the member has to stay a contiguous 4 by 3 array of floats.
  // Row 3 is the translation.
  std::memcpy(tm.tm, rows, sizeof rows);
  return tm;
}

}  // namespace

TEST(NodeTM, DefaultIsEmpty) {
  ZR_NodeTM tm;
  EXPECT_EQ(tm.type, 17);
  EXPECT_EQ(tm.version, 2);
  EXPECT_EQ(tm.nameLength, 0);
  EXPECT_FALSE(tm.name);
  for (const auto& row : tm.tm)
    for (float v : row) EXPECT_EQ(v, 0.0f);
  // Name length field and 48 bytes of values.
  EXPECT_EQ(tm.Size(), 52);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(tm.Write(&s), 1); });
  // The third header value counts only the bytes after itself, 52 here, so the whole record takes
  // 64.
  EXPECT_EQ(bytes, I32(17) + I32(2) + I32(52) + I32(0) + std::string(48, '\0'));
}

TEST(NodeTM, BinaryFormCarriesNameAndRows) {
  ZR_NodeTM tm = Sample();
  EXPECT_EQ(tm.Size(), 58);  // a five-character name: N = 6, 6 + 52
  EXPECT_EQ(tm.size, 58);
  const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(tm.Write(&s), 1); });
  EXPECT_EQ(bytes, I32(17) + I32(2) + I32(58) + Payload("Box01", rows));
  EXPECT_EQ(bytes.size(), 12u + 58u);
}

TEST(NodeTM, TextFormAtNestedLevel) {
  ZR_NodeTM tm = Sample();
  tm.SetName("Left door\tfront");  // written unchanged after the key's tab
  // Both this value and 1234.0625 are exact in binary, so the six printed decimals do not depend
  // on rounding.
  tm.tm[0][0] = -0.5f;
  tm.tm[2][1] = 1234.0625f;
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    s.IncIndent();
    EXPECT_EQ(tm.Write(&s), 1);
    // The record has to put the level back, or whatever is written next to the same stream would
    // be shifted.
    EXPECT_EQ(s.indentLevel, 1);
  });
  EXPECT_EQ(text, CRLF("\t*NODE_TM\n"
                       "\t{\n"
                       "\t\t*NODE_NAME\tLeft door\tfront\n"
                       "\t\t*TM_ROW0 -0.500000\t0.000000\t0.000000\n"
                       "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
                       "\t\t*TM_ROW2 0.000000\t1234.062500\t1.000000\n"
                       "\t\t*TM_ROW3 1.000000\t2.000000\t3.000000\n"
                       "\t}\n"));
}

TEST(NodeTM, AbsentNamePrintsNull) {
  // The name is an unset optional here, not an empty string, and the key must still be followed by
  // something.
  ZR_NodeTM tm;
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { tm.Write(&s); });
  EXPECT_NE(text.find("\t*NODE_NAME\t(null)\r\n"), std::string::npos);
}

TEST(NodeTM, CopyAssignmentCopiesEverythingButLinks) {
  ZR_NodeTM source = Sample();
  // Differs from the default 2, so the check below shows that the version was really copied.
  source.version = 1;
  source.Size();
  ZR_NodeTM target;
  // Longer than "Box01", so that a leftover of the old text or its length would show.
  target.SetName("a much longer old name");
  ZR_NodeTM other;
  target.next = &other;
  target = source;
  EXPECT_EQ(target.name, std::optional<std::string>("Box01"));
  EXPECT_EQ(target.nameLength, 6);
  EXPECT_EQ(target.version, 1);
  EXPECT_EQ(target.size, 58);
  EXPECT_EQ(target.tm[3][2], 3.0f);
  // Taking over the source's link would cut the target off from the record that follows it.
  EXPECT_EQ(target.next, &other);
}

TEST(NodeTM, ReadsWhatItWrote) {
  ZR_NodeTM tm = Sample();
  // Off the diagonal, with 0 in the mirrored place, so rows and columns read in the wrong order
  // would show.
  tm.tm[1][2] = -7.25f;
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { tm.Write(&s); });
  ZR_NodeTM back;
  ASSERT_EQ(ReadBack(bytes, back), 1);
  EXPECT_EQ(back.name, tm.name);
  EXPECT_EQ(back.nameLength, 6);
  EXPECT_EQ(back.size, 58);
  EXPECT_EQ(std::memcmp(back.tm, tm.tm, sizeof tm.tm), 0);
}

TEST(NodeTM, VersionOneHasNoSizeField) {
  const float rows[4][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 6, 7}};
  ZR_NodeTM back;
  // The name length comes right after the version. A reader expecting a size here would take the 6
  // for it.
  ASSERT_EQ(ReadBack(I32(17) + I32(1) + Payload("Box01", rows), back), 1);
  EXPECT_EQ(back.version, 1);
  EXPECT_EQ(back.name, std::optional<std::string>("Box01"));
  EXPECT_EQ(back.tm[3][1], 6.0f);
}

TEST(NodeTM, DamagedInputNamesFileAndOffset) {
  const float rows[4][3] = {};
  const std::string good = I32(17) + I32(2) + I32(58) + Payload("Box01", rows);
  // The expected offset is where the failing field starts, not where the bytes run out. The cut
  // record has 30 bytes, but its values start at 12 + 4 + 6 = 22; the oversized name is reported
  // at its length field, byte 12.
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"cut inside the values", good.substr(0, 30), "22: the data ends early"},
      {"name longer than the file", I32(17) + I32(2) + I32(58) + I32(1000000) + "ab", "12: bad node name"},
      {"another record type", I32(16) + good.substr(4), "0: not a node transform record"},
      {"a version from the future", I32(17) + I32(9) + good.substr(8), "4: unknown record version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageCapture capture;
    ZR_NodeTM back;
    std::string path;
    EXPECT_EQ(ReadBack(c.bytes, back, &path), 0);
    // A fresh capture for each case makes this count exact: one failure gives one message, with no
    // further ones from the callers.
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(capture.messages[0].text, "Error Reading ZR_NodeTM Data (" + path + ", byte " + c.expected + ")");
  }
}
