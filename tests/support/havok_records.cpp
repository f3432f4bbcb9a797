/*
 * Composes the expected text and bytes of physics records, and puts bytes behind a stream for
 * reading back. The builders nest: RigidBodyBytes embeds NodeTMBytes, and its result can serve as
 * the children of another body or the records of PhysicsModelBytes. ScopedUnitScale swaps a
 * global, so nested scopes must end in reverse order.
 */
#include "tests/support/havok_records.h"

#include <gtest/gtest.h>

#include "format/settings.h"
#include "tests/support/test_support.h"

ScopedUnitScale::ScopedUnitScale(double scale) : saved(unitScale) { unitScale = scale; }
ScopedUnitScale::~ScopedUnitScale() { unitScale = saved; }

std::string NodeTMText(int level, const std::string& name, const std::string (&rows)[4]) {
  const std::string in(size_t(level), '\t');
  std::string text = in + "*NODE_TM\n" + in + "{\n" + in + "\t*NODE_NAME\t" + name + "\n";
  for (int r = 0; r < 4; ++r) text += in + "\t*TM_ROW" + std::to_string(r) + " " + rows[r] + "\n";
  return text + in + "}\n";
}

std::string NodeTMText(int level, const std::string& name, const std::string& row3) {
  const std::string rows[4] = {"1.000000\t0.000000\t0.000000", "0.000000\t1.000000\t0.000000",
                               "0.000000\t0.000000\t1.000000", row3};
  return NodeTMText(level, name, rows);
}

std::string NodeTMBytes(const std::string& name, std::initializer_list<float> values) {
  // Besides the characters, the size counts the name's 4-byte length, its NUL and 48 bytes of
  // floats: 3 + 53 = 56 for Box.
  return I32(17) + I32(2) + I32(int32_t(name.size()) + 53) + Str(name) + Floats(values);
}

std::string NodeTMBytes(const std::string& name, float x, float y, float z) {
  return NodeTMBytes(name, {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z});
}

std::string RigidBodyBytes(const std::string& name, std::initializer_list<float> tm, int childCount,
                           const std::string& children, int isPlane) {
  std::string b = I32(32) + I32(4) + I32(0) + Str(name) + Floats({0.0f, 0.3f, 0.3f, 0.5f}) + I32(0) + I32(2) + I32(0) +
                  std::string(3, '\0') + I32(0) + NodeTMBytes(name, tm) + I32(isPlane) + I32(childCount);
  // The count stands in the body and again in the list; with 0 the list is left out and children
  // is ignored.
  if (childCount) b += I32(33) + I32(2) + I32(0) + I32(childCount) + children;
  return b;
}

std::string PhysicsModelBytes(int32_t count, const std::string& records, int32_t listSize) {
  // 19 header bytes, 41 scene bytes.
  const std::string start = "ZRI" + I32(3) + I32(1) + I32(0) + I32(15) + I32(1) + I32(2) + I32(29) + Str("") + I32(0) +
                            I32(100) + I32(30) + I32(160) + I32(0) + I32(0);
  // A negative listSize asks for the computed one: 4 + 12 * 2 = 28 for two records.
  return start + I32(18) + I32(2) + I32(listSize < 0 ? 4 + 12 * count : listSize) + I32(count) + records;
}

std::string WrittenBytes(ZR_Object& record, int mode) {
  return StreamBytes(mode, [&](ZR_Stream& s) { EXPECT_EQ(record.Write(&s), 1); });
}

RecordBytesStream::RecordBytesStream(const std::string& bytes) {
  WriteFile(dir.file("record.zrf"), bytes);
  // WriteFile has closed the file by now, so the stream finds all the bytes.
  opened = stream.OpenRead(dir.file("record.zrf").c_str());
}
