// The geometry object record's two forms, its size and reading it back.
#include <gtest/gtest.h>

#include "format/messages.h"
#include "records/geoobject.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// "Box01" under "Group01", shaded with vertex colours, translated by (1, 2, 3), empty mesh.
void FillSample(ZR_GeoObject& g) {
  // SetName is also relied on for nameLength: the expected sizes count 6 for "Box01", its five
  // characters and the closing NUL.
  g.SetName("Box01");
  g.parentName = "Group01";
  // The parent name is assigned directly, so its length has to be set by hand. It counts the NUL:
  // 7 characters + 1 = 8.
  g.parentNameLength = 8;
  g.shadeVertexColors = 1;
  g.nodeTM.SetName("Box01");
  // Rows 0 to 2 are the axes and row 3 is the translation. The remaining cells are expected to be
  // zero in a fresh record.
  for (int i = 0; i < 3; ++i) g.nodeTM.tm[i][i] = 1.0f;
  g.nodeTM.tm[3][0] = 1, g.nodeTM.tm[3][1] = 2, g.nodeTM.tm[3][2] = 3;
}

std::string SampleNodeTM() {
  // Type, version and payload size. The 58 bytes are 4 for the name length, 6 for the name with
  // its NUL and 48 for twelve floats.
  std::string b = Ints({17, 2, 58}) + Str("Box01");
  const float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  for (float v : rows) b += F32(v);
  return b;
}

// After the three header values come eight integers, hence the size of 32. The -1 among them is
// the material reference of a mesh without a material.
const std::string kEmptyMesh = Ints({16, 4, 32, 0, 0, 0, 0, 0, -1, 0, 0});

}  // namespace

TEST(GeoObject, DefaultRecord) {
  ZR_GeoObject g;
  EXPECT_EQ(g.type, 2);
  EXPECT_EQ(g.version, 4);
  EXPECT_FALSE(g.name);
  EXPECT_FALSE(g.parentName);
  EXPECT_EQ(g.shadeVertexColors, 0);
  EXPECT_EQ(g.nodeTM.type, 17);
  EXPECT_EQ(g.mesh.type, 16);
}

TEST(GeoObject, SizeCountsBothChildren) {
  ZR_GeoObject g;
  FillSample(g);
  // N 6 + P 8 + 33 + node transform 58 + empty mesh 32.
  EXPECT_EQ(g.Size(), 6 + 8 + 33 + 58 + 32);
  // Size() also stores the size in each child, and the children's headers are written with these
  // values. The 33 above is two length fields (8), the flag byte (1) and the two child headers
  // (24).
  EXPECT_EQ(g.nodeTM.size, 58);
  EXPECT_EQ(g.mesh.size, 32);
}

TEST(GeoObject, BinaryForm) {
  ZR_GeoObject g;
  FillSample(g);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 1); });
  EXPECT_EQ(bytes,
            Ints({2, 4, 137}) + Str("Box01") + Str("Group01") + std::string(1, '\1') + SampleNodeTM() + kEmptyMesh);
  EXPECT_EQ(bytes.size(), 12u + 137u);
}

TEST(GeoObject, TopLevelNodeHasNoParent) {
  ZR_GeoObject g;
  FillSample(g);
  // Name and length are separate fields, so both are cleared. The size then falls by the 8 bytes
  // of "Group01", from 137 to 129.
  g.parentName.reset();
  g.parentNameLength = 0;
  g.shadeVertexColors = 0;
  EXPECT_EQ(g.Size(), 6 + 0 + 33 + 58 + 32);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { g.Write(&s); });
  // A missing parent still takes its four-byte length, written as 0 with no characters after it.
  // The text form drops the line altogether.
  EXPECT_EQ(bytes, Ints({2, 4, 129}) + Str("Box01") + I32(0) + std::string(1, '\0') + SampleNodeTM() + kEmptyMesh);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { g.Write(&s); });
  EXPECT_EQ(text.find("*NODE_PARENT"), std::string::npos);
  EXPECT_NE(text.find("\t*NODE_SHADEVERTS\t0\r\n"), std::string::npos);
}

TEST(GeoObject, TextFormNestsItsChildren) {
  ZR_GeoObject g;
  FillSample(g);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    // Starting one level deep shows that the record indents relative to its caller. The level must
    // be back at 1 afterwards, or whatever is written next would be shifted.
    s.IncIndent();
    EXPECT_EQ(g.Write(&s), 1);
    EXPECT_EQ(s.indentLevel, 1);
  });
  EXPECT_EQ(text, CRLF("\t*GEOMOBJECT\n"
                       "\t{\n"
                       "\t\t*NODE_NAME\tBox01\n"
                       "\t\t*NODE_PARENT\tGroup01\n"
                       "\t\t*NODE_SHADEVERTS\t1\n"
                       "\t\t*NODE_TM\n"
                       "\t\t{\n"
                       "\t\t\t*NODE_NAME\tBox01\n"
                       "\t\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
                       "\t\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
                       "\t\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
                       "\t\t\t*TM_ROW3 1.000000\t2.000000\t3.000000\n"
                       "\t\t}\n"
                       "\t\t*MESH\n"
                       "\t\t{\n"
                       "\t\t\t*TIMEVALUE\t0\n"
                       "\t\t\t*MESH_NUMVERTEX\t0\n"
                       "\t\t\t*MESH_NUMFACES\t0\n"
                       "\t\t\t*MESH_VERTEX_LIST\n"
                       "\t\t\t{\n"
                       "\t\t\t}\n"
                       "\t\t\t*MESH_FACE_LIST\n"
                       "\t\t\t{\n"
                       "\t\t\t}\n"
                       "\t\t\t*BACKFACE_CULL\t0\n"
                       "\t\t\t*MATERIAL_REF\t-1\n"
                       "\t\t}\n"
                       "\t}\n"));
}

TEST(GeoObject, AFailingChildIsReportedButTheRecordGoesOn) {
  ZR_GeoObject g;
  FillSample(g);
  g.mesh.vertexCount = 1;  // no vertices behind the count
  MessageCapture capture;
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 0); });
  // Exactly one message: the mesh reports its own failure, and the parent passes on the result 0
  // without a second report.
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].text, "Error Writing ZR_Mesh Data");
  // The record's own closing line is still written.
  EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
  // The transform comes before the mesh, so it is complete in spite of the failure.
  EXPECT_NE(text.find("*TM_ROW3"), std::string::npos);
}

TEST(GeoObject, ReadsWhatItWrote) {
  ZR_GeoObject g;
  FillSample(g);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { g.Write(&s); });
  ZR_GeoObject back;
  // Whoever picks the class by its type has read the type already.
  ASSERT_EQ(ReadBack(bytes.substr(4), back), 1);
  EXPECT_EQ(back.size, 137);
  EXPECT_EQ(back.name, std::optional<std::string>("Box01"));
  EXPECT_EQ(back.parentName, std::optional<std::string>("Group01"));
  EXPECT_EQ(back.parentNameLength, 8);
  EXPECT_EQ(back.shadeVertexColors, 1);
  EXPECT_EQ(back.nodeTM.tm[3][2], 3.0f);
  EXPECT_EQ(back.mesh.materialRef, -1);
  // Writing the copy again also covers the fields that are not compared one by one above.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { back.Write(&s); }), bytes);
}

TEST(GeoObject, OlderVersionsReadFewerFields) {
  // Version 1 goes straight from the version to the name. Versions 2 and 3 have an integer where
  // version 4 keeps its size, and a 0 there does not stop the read. Version 3 adds the parent
  // name.
  struct Case {
    int version;
    std::string fields;
    bool parent;
  } cases[] = {
      {1, Str("Box01"), false},
      {2, I32(0) + Str("Box01"), false},
      {3, I32(0) + Str("Box01") + Str("Group01"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ZR_GeoObject back;
    ASSERT_EQ(ReadBack(I32(c.version) + c.fields + SampleNodeTM() + kEmptyMesh, back), 1);
    EXPECT_EQ(back.version, c.version);
    EXPECT_EQ(back.name, std::optional<std::string>("Box01"));
    EXPECT_EQ(bool(back.parentName), c.parent);
    // None of these versions carries the flag byte, so the default must survive.
    EXPECT_EQ(back.shadeVertexColors, 0);
    EXPECT_EQ(back.nodeTM.name, std::optional<std::string>("Box01"));
  }
}

TEST(GeoObject, AFailedChildReadFailsTheRecord) {
  MessageCapture capture;
  ZR_GeoObject back;
  // Keeps the 12-byte mesh header and two of its eight integers, so the read fails inside the mesh
  // after the name and the transform have succeeded.
  const std::string cutMesh = kEmptyMesh.substr(0, 20);
  EXPECT_EQ(ReadBack(Ints({4, 129}) + Str("Box01") + I32(0) + std::string(1, '\0') + SampleNodeTM() + cutMesh, back),
            0);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].text.rfind("Error Reading ZR_Mesh Data (", 0), 0u);
}
