// The mesh record's two forms, its size and reading it back, on meshes set up field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/messages.h"
#include "records/mesh.h"
#include "tests/support/record_samples.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// The payload of FillTriangle's mesh, field by field.
std::string TrianglePayload(bool withChannels = true, bool withBackfaceCull = true) {
  // Six leading counts, in order: time value 0, three vertices, one face, three texture vertices,
  // one colour vertex, material reference 2. They come before all arrays because those arrays
  // carry no length of their own; a reader has to size each one from here.
  std::string p = Ints({0, 3, 1, 3, 1, 2});
  // A face takes four ints, its three corners and then a material id, so {0, 1, 2, 3} is corners
  // 0, 1, 2 with id 3. The texture face after it has the corners alone, which is why it is three
  // ints.
  p += Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Ints({0, 1, 2, 3});
  p += Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Ints({0, 1, 2});
  if (withChannels) {
    // The channel count is followed by one descriptor of seven ints: kind 1, channel 5, two
    // vertices starting at 0, one face starting at 0, and a closing 0. The pair {2, 1} gives the
    // vertex and face totals of the arrays that all channels share.
    p += Ints({1}) + Ints({1, 5, 2, 0, 1, 0, 0}) + Ints({2, 1});
    p += Floats({0.5f, 0.5f, 0, 0.25f, 0.75f, 0}) + Ints({0, 1, 1});
  }
  // One colour vertex and one colour face whose corners all point at it. The colour faces have no
  // count in the record: there is one for each mesh face.
  p += Floats({1, 0, 0.5f}) + Ints({0, 0, 0});
  // Twelve floats per face: the face normal first, then one normal for each of the three corners.
  p += Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
  // The flag sits at the very end, so a record without it is the same bytes cut four short. The
  // version 2 and 3 cases rely on that.
  if (withBackfaceCull) p += Ints({0});
  return p;
}

}  // namespace

TEST(Mesh, EmptyMeshBothForms) {
  ZR_Mesh m;
  m.backfaceCull = 1;
  // An empty record still has 32 bytes: six counts (24), the channel count (4) and the cull flag
  // (4). The two channel totals are absent when there are no channels, or the size would be 40.
  EXPECT_EQ(m.Size(), 32);
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); }),
            Ints({16, 4, 32}) + Ints({0, 0, 0, 0, 0, -1}) + Ints({0}) + Ints({1}));
  // The vertex and face lists appear even when empty, while the texture, channel, colour and
  // normal sections disappear altogether. The cull flag precedes the material reference here,
  // whereas the binary form has the reference among the leading counts and the flag last.
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); }), CRLF("*MESH\n"
                                                                                      "{\n"
                                                                                      "\t*TIMEVALUE\t0\n"
                                                                                      "\t*MESH_NUMVERTEX\t0\n"
                                                                                      "\t*MESH_NUMFACES\t0\n"
                                                                                      "\t*MESH_VERTEX_LIST\n"
                                                                                      "\t{\n"
                                                                                      "\t}\n"
                                                                                      "\t*MESH_FACE_LIST\n"
                                                                                      "\t{\n"
                                                                                      "\t}\n"
                                                                                      "\t*BACKFACE_CULL\t1\n"
                                                                                      "\t*MATERIAL_REF\t-1\n"
                                                                                      "}\n"));
}

TEST(Mesh, EveryPartInBinaryForm) {
  ZR_Mesh m;
  FillTriangle(m);
  // 32 + 3 vertices 36 + 1 face 16 + texture 36 + 12 + one channel 28 + 8 + 24 + 12
  // + colours 12 + 12 + normals 48.
  EXPECT_EQ(m.Size(), 276);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
  EXPECT_EQ(bytes, Ints({16, 4, 276}) + TrianglePayload());
  // The size stored in the record leaves out the 12-byte header of type, version and size, so the
  // whole output is 288 bytes.
  EXPECT_EQ(bytes.size(), 12u + 276u);
}

TEST(Mesh, EveryPartInTextForm) {
  ZR_Mesh m;
  FillTriangle(m);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    // One extra level before writing shows that the record indents relative to the stream's
    // current level: its opening line gets one tab and everything inside moves along with it.
    s.IncIndent();
    EXPECT_EQ(m.Write(&s), 1);
  });
  EXPECT_EQ(text, CRLF("\t*MESH\n"
                       "\t{\n"
                       "\t\t*TIMEVALUE\t0\n"
                       "\t\t*MESH_NUMVERTEX\t3\n"
                       "\t\t*MESH_NUMFACES\t1\n"
                       "\t\t*MESH_VERTEX_LIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_VERTEX\t0\t0.000000\t0.000000\t0.000000\n"
                       "\t\t\t*MESH_VERTEX\t1\t1.000000\t0.000000\t0.000000\n"
                       "\t\t\t*MESH_VERTEX\t2\t0.000000\t1.000000\t0.000000\n"
                       "\t\t}\n"
                       "\t\t*MESH_FACE_LIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_FACE\t   0\tA:    0\tB:    1\tC:    2\t*MESH_MTLID 3\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMTVERTEX\t3\n"
                       "\t\t*MESH_TVERTLIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_TVERT\t0\t0.000000\t0.000000\t0.000000\n"
                       "\t\t\t*MESH_TVERT\t1\t1.000000\t0.000000\t0.000000\n"
                       "\t\t\t*MESH_TVERT\t2\t0.000000\t1.000000\t0.000000\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMTVFACES\t1\n"
                       "\t\t*MESH_TFACELIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_TFACE\t0\t0\t1\t2\n"
                       "\t\t}\n"
                       "\t\t*MESH_MAPPINGCHANNEL\t5\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_NUMTVERTEX\t2\n"
                       "\t\t\t*MESH_TVERTLIST\n"
                       "\t\t\t{\n"
                       "\t\t\t\t*MESH_TVERT\t0\t0.500000\t0.500000\t0.000000\n"
                       "\t\t\t\t*MESH_TVERT\t1\t0.250000\t0.750000\t0.000000\n"
                       "\t\t\t}\n"
                       "\t\t\t*MESH_NUMTVFACES\t1\n"
                       "\t\t\t*MESH_TFACELIST\n"
                       "\t\t\t{\n"
                       "\t\t\t\t*MESH_TFACE\t0\t0\t1\t1\n"
                       "\t\t\t}\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMCVERTEX\t1\n"
                       "\t\t*MESH_CVERTLIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_VERTCOL\t0\t1.000000\t0.000000\t0.500000\n"
                       "\t\t}\n"
                       "\t\t*MESH_NUMCVFACES\t1\n"
                       "\t\t*MESH_CFACELIST\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_CFACE\t0\t0\t0\t0\n"
                       "\t\t}\n"
                       "\t\t*MESH_NORMALS\n"
                       "\t\t{\n"
                       "\t\t\t*MESH_FACENORMAL\t0\t0.000000\t0.000000\t1.000000\n"
                       "\t\t\t\t*MESH_VERTEXNORMAL\t0\t0.000000\t0.000000\t1.000000\n"
                       "\t\t\t\t*MESH_VERTEXNORMAL\t1\t0.000000\t0.000000\t1.000000\n"
                       "\t\t\t\t*MESH_VERTEXNORMAL\t2\t0.000000\t0.000000\t1.000000\n"
                       "\t\t}\n"
                       "\t\t*BACKFACE_CULL\t0\n"
                       "\t\t*MATERIAL_REF\t2\n"
                       "\t}\n"));
}

TEST(Mesh, FaceLinesAlignToFourCharacters) {
  ZR_Mesh m;
  m.faceCount = 8;
  m.faces.assign(8 * 4, 0);
  // Write refuses a mesh whose normals do not match its face count, so the zeros are needed to get
  // any text at all, though this test looks at the face lines alone.
  m.normals.assign(8 * 12, 0.0f);
  const int32_t face7[4] = {0, 1, 2, 3};
  // Face 7 starts at int 7 * 4 = 28. Its numbers need padding, while 12345 and 65535 in face 0 are
  // wider than four characters and must come out whole.
  std::copy(face7, face7 + 4, m.faces.begin() + 28);
  const int32_t face0[4] = {12345, 7, 100, 65535};
  std::copy(face0, face0 + 4, m.faces.begin());
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { m.Write(&s); });
  struct Case {
    const char* line;
  } cases[] = {
      {"\t\t*MESH_FACE\t   7\tA:    0\tB:    1\tC:    2\t*MESH_MTLID 3\r\n"},
      {"\t\t*MESH_FACE\t   0\tA: 12345\tB:    7\tC:  100\t*MESH_MTLID 65535\r\n"},
  };
  for (const Case& c : cases) EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
}

TEST(Mesh, ChannelBlocksTakeTheirOwnSlices) {
  // Channels 2 and 5 over one face: the second starts after the first's two vertices and face.
  ZR_Mesh m;
  m.faceCount = 1;
  m.faces = {0, 0, 0, 0};
  m.normals.assign(12, 0.0f);
  // Descriptor fields run kind, channel, vertex count, first vertex, face count, first face.
  // Channel 2 owns shared vertices 0 and 1 and face 0; channel 5 owns vertex 2 and face 1.
  m.channels = {ZR_MapChannel{1, 2, 2, 0, 1, 0, 0}, ZR_MapChannel{1, 5, 1, 2, 1, 1, 0}};
  m.channelVertexTotal = 3;
  m.channelVertices = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  m.channelFaceTotal = 2;
  m.channelFaces = {0, 1, 0, 0, 0, 0};
  // 32 + one face 16 + two descriptors 56 + 8 + three vertices 36 + two faces 24 + normals 48.
  EXPECT_EQ(m.Size(), 32 + 16 + 56 + 8 + 36 + 24 + 48);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { m.Write(&s); });
  const size_t second = text.find("\t*MESH_MAPPINGCHANNEL\t5\r\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(text.find("\t*MESH_MAPPINGCHANNEL\t2\r\n"), second);
  // Vertex numbers restart at 0 in each channel block. Shared vertex 2, with the value 3, is
  // therefore printed as vertex 0 of channel 5.
  EXPECT_NE(text.find("\t\t\t*MESH_TVERT\t0\t3.000000\t3.000000\t3.000000\r\n", second), std::string::npos);
  EXPECT_NE(text.find("\t\t\t*MESH_TVERT\t1\t2.000000", 0), std::string::npos);
  // Channel 5 has a single vertex, so a vertex 1 after its heading would mean the block ran past
  // its slice.
  EXPECT_EQ(text.find("\t\t\t*MESH_TVERT\t1\t", second), std::string::npos);
}

TEST(Mesh, ArraysThatDisagreeWithTheirCountsAreNotWritten) {
  struct Case {
    const char* what;
    // Each function breaks one agreement on a freshly filled triangle, so a refusal can have no
    // other cause. For example, first vertex 1 plus the channel's two vertices reaches 3, past the
    // shared total of 2.
    void (*spoil)(ZR_Mesh&);
  } cases[] = {
      {"a vertex short", [](ZR_Mesh& m) { m.vertices.pop_back(); }},
      {"texture count without texture arrays", [](ZR_Mesh& m) { m.texVertices.clear(), m.texFaces.clear(); }},
      {"colour faces short", [](ZR_Mesh& m) { m.colorFaces.resize(2); }},
      {"normals missing", [](ZR_Mesh& m) { m.normals.clear(); }},
      {"channel past the shared vertices", [](ZR_Mesh& m) { m.channels[0].firstVertex = 1; }},
      {"negative channel face count", [](ZR_Mesh& m) { m.channels[0].faceCount = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZR_Mesh m;
    FillTriangle(m);
    c.spoil(m);
    MessageCapture capture;
    for (int mode : {Binary, Text}) {
      // The empty output matters as much as the 0 returned: the check has to come before the first
      // byte, or a refused mesh would leave part of a record in the stream.
      EXPECT_EQ(StreamBytes(mode, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 0); }), "");
    }
    // One message for each of the two forms; the capture is created anew for every case, so counts
    // do not carry over.
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(capture.messages[0].text, "Error Writing ZR_Mesh Data");
  }
}

TEST(Mesh, ReadsWhatItWrote) {
  ZR_Mesh m;
  FillTriangle(m);
  // FillTriangle's mesh is written with a flag of 0, so 1 makes the value that comes back
  // distinguishable from it.
  m.backfaceCull = 1;
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { m.Write(&s); });
  ZR_Mesh back;
  ASSERT_EQ(ReadBack(bytes, back), 1);
  EXPECT_EQ(back.size, 276);
  EXPECT_EQ(back.vertices, m.vertices);
  EXPECT_EQ(back.faces, m.faces);
  EXPECT_EQ(back.texVertexCount, 3);
  EXPECT_EQ(back.texVertices, m.texVertices);
  EXPECT_EQ(back.texFaces, m.texFaces);
  ASSERT_EQ(back.channels.size(), 1u);
  EXPECT_EQ(back.channels[0].channel, 5);
  EXPECT_EQ(back.channels[0].vertexCount, 2);
  EXPECT_EQ(back.channelVertices, m.channelVertices);
  EXPECT_EQ(back.channelFaces, m.channelFaces);
  EXPECT_EQ(back.colorVertices, m.colorVertices);
  EXPECT_EQ(back.colorFaces, m.colorFaces);
  EXPECT_EQ(back.normals, m.normals);
  EXPECT_EQ(back.materialRef, 2);
  EXPECT_EQ(back.backfaceCull, 1);
  // Written again, the record gives the same bytes.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { back.Write(&s); }), bytes);
}

// Version 2 has neither the channel part, its count included, nor the flag; version 3 adds the
// channels. The colours and normals lie behind the channel part, so checking them shows that the
// reader kept its place.
TEST(Mesh, OlderVersionsLackChannelsAndCullFlag) {
  struct Case {
    int version;
    bool channels;
    bool cull;
  } cases[] = {{2, false, false}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ZR_Mesh back;
    // 7 is a marker: reading a record without the flag must leave the field as it was, not reset
    // it.
    back.backfaceCull = 7;
    // The header gives a size of 0 and the read still succeeds, so for these versions the arrays
    // are sized from the counts and not from that field.
    ASSERT_EQ(ReadBack(Ints({16, c.version, 0}) + TrianglePayload(c.channels, c.cull), back), 1);
    EXPECT_EQ(back.version, c.version);
    EXPECT_EQ(back.channels.size(), c.channels ? 1u : 0u);
    EXPECT_EQ(back.colorVertices, (std::vector<float>{1, 0, 0.5f}));
    EXPECT_EQ(back.normals.size(), 12u);
    EXPECT_EQ(back.backfaceCull, 7);
  }
}

TEST(Mesh, DamagedInputNamesFileAndOffset) {
  const std::string good = Ints({16, 4, 276}) + TrianglePayload();
  // Works on a copy of the good record and swaps four bytes for four, so damage does not add up
  // between cases and all later offsets stay valid.
  auto with = [&](size_t offset, int32_t value) {
    std::string b = good;
    b.replace(offset, 4, I32(value));
    return b;
  };
  // Offsets: header 0..11, counts 12..35, vertices 36, faces 72, texture 88 and 124, channel
  // count 136, descriptor 140 (its first vertex at 152), totals 168 and 172.
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"another record type", with(0, 17), "0: not a mesh record"},
      {"a version from the future", with(4, 5), "4: unknown record version"},
      {"a negative vertex count", with(16, -3), "16: vertex count: negative count -3"},
      {"more faces than the file holds", with(20, 100000000), "72: the data ends early"},
      {"a channel outside the shared arrays", with(152, 1), "140: mapping channel outside its arrays"},
      {"cut inside the normals", good.substr(0, good.size() - 10), "236: the data ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageCapture capture;
    ZR_Mesh back;
    std::string path;
    EXPECT_EQ(ReadBack(c.bytes, back, &path), 0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(capture.messages[0].text, "Error Reading ZR_Mesh Data (" + path + ", byte " + c.expected + ")");
  }
}

TEST(Mesh, TextNumbersAreThoseOfPrintf) {
  // Ties at the sixth decimal (1/128, 3/128), signed zeros, tiny and huge values, non-finite
  // values, then pseudo-random bit patterns of every kind.
  std::vector<float> values = {0.0f,           -0.0f,        0.0078125f,   0.0234375f, -0.0078125f,
                               -1e-7f,         1e-45f,       5e-7f,        0.9999995f, 1.0000005f,
                               123456.789f,    -98765.4321f, 999999936.0f, 1e9f,       3.4028235e38f,
                               -3.4028235e38f, INFINITY,     -INFINITY,    NAN,        -2147483648.0f};
  // A fixed seed and wrapping unsigned arithmetic give the same values on every run, so a failure
  // can be repeated.
  uint32_t state = 12345;
  for (int i = 0; i < 30000; ++i) {
    state = state * 1664525u + 1013904223u;
    uint32_t bits = state;
    // Keeps the sign and mantissa and replaces the exponent. As i is a multiple of 3 here, i % 60
    // yields 0, 3, ... 57 and the exponent field 100 to 157, which is 2^-27 up to just below 2^31.
    if (i % 3 == 0) bits = (bits & 0x807FFFFF) | (uint32_t(100 + i % 60) << 23);  // magnitudes near 1e-8..1e9
    float v;
    std::memcpy(&v, &bits, 4);
    // The expected text comes from the local printf, so where the helper says that library differs
    // for a value, its sign is dropped.
    values.push_back(LibraryPrintsLikeGlibc(v) ? v : std::fabs(v));
  }
  while (values.size() % 3) values.push_back(1.0f);
  ZR_Mesh m;
  // The 20 listed values and 30000 generated ones are padded by one to 30021, a multiple of three,
  // giving 10007 vertices.
  m.vertexCount = int32_t(values.size() / 3);
  m.vertices = values;
  std::string expected;
  for (int i = 0; i < m.vertexCount; ++i) {
    char line[1200];
    std::snprintf(line, sizeof line, "\t\t*MESH_VERTEX\t%d\t%f\t%f\t%f\r\n", i, values[i * 3], values[i * 3 + 1],
                  values[i * 3 + 2]);
    expected += line;
  }
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
  const std::string head = "\t*MESH_VERTEX_LIST\r\n\t{\r\n";
  const size_t begin = text.find(head);
  ASSERT_NE(begin, std::string::npos);
  // Comparing the whole block at once also catches lines that are missing, extra or out of order.
  EXPECT_EQ(text.substr(begin + head.size(), expected.size()), expected);
  // These two lines are written by hand so that the test does not rest on snprintf alone. Vertex 1
  // holds listed values 3 to 5: 0.0234375, -0.0078125 and -1e-7.
  EXPECT_NE(text.find("\t\t*MESH_VERTEX\t1\t0.023438\t-0.007812\t-0.000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t*MESH_VERTEX\t0\t0.000000\t-0.000000\t0.007812\r\n"), std::string::npos);
}

TEST(Mesh, NumberClassesPrintAsPrintfDoes) {
  // "%f": exact ties at the sixth decimal go to even, values that round up across a power of ten,
  // signed zeros and negative values that round to zero, the smallest and largest magnitudes
  // formatted in integer arithmetic and the ones beyond them, non-finite values.
  struct Case {
    float value;
    const char* expected;
  } cases[] = {
      {0.0f, "0.000000"},
      {-0.0f, "-0.000000"},
      {0.0078125f, "0.007812"},  // 7812.5 millionths: the tie goes down to even
      {0.0234375f, "0.023438"},  // 23437.5: up to even
      {-0.0390625f, "-0.039062"},
      {123456.7890625f, "123456.789062"},  // a tie with many digits
      {-98765.4296875f, "-98765.429688"},
      {0.99999994f, "1.000000"},  // the float below 1
      {0.9999995f, "1.000000"},   // 0.99999952316...
      {0.09999996f, "0.100000"},  // 0.09999995678...
      {9.9999995f, "9.999999"},   // the float below 10 is 9.99999904632...
      {-1e-7f, "-0.000000"},
      {5e-7f, "0.000000"},            // 4.99999998737e-7
      {5.0000006e-7f, "0.000001"},    // 5.00000055581e-7
      {1e-45f, "0.000000"},           // the smallest subnormal
      {1.17549435e-38f, "0.000000"},  // the smallest normal
      {8388607.5f, "8388607.500000"},
      {999999936.0f, "999999936.000000"},  // the largest float below 1e9
      {1e9f, "1000000000.000000"},
      {-3.4028235e38f, "-340282346638528859811704183484516925440.000000"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {NAN, "nan"},
  };
  ZR_Mesh m;
  // Each value fills all three coordinates of its own vertex, so the case index is also the vertex
  // number and every column is tested.
  for (const Case& c : cases) m.vertices.insert(m.vertices.end(), {c.value, c.value, c.value});
  m.vertexCount = int32_t(std::size(cases));
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.expected);
    char formatted[400];
    std::snprintf(formatted, sizeof formatted, "%f", double(c.value));
    // Checks the table against the C library first, which tells a wrong expectation or a differing
    // library apart from a wrong record.
    EXPECT_STREQ(formatted, c.expected);
    const std::string e = c.expected;
    const std::string line = "\t\t*MESH_VERTEX\t" + std::to_string(i) + "\t" + e + "\t" + e + "\t" + e + "\r\n";
    EXPECT_NE(text.find(line), std::string::npos);
  }
}

TEST(Mesh, FaceAndCornerNumbersPrintAsPrintfDoes) {
  // "%4d" and "%d" of the face lines and the corner normal lines, for widths below, at and
  // beyond four characters and for negative values (a record read back can hold any).
  const int32_t values[] = {0, 7, 999, 1000, 9999, 10000, -1, -999, -1000, INT32_MAX, INT32_MIN, 65535};
  ZR_Mesh m;
  m.faceCount = int32_t(std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) {
    const int32_t v = values[i], w = values[(i + 1) % std::size(values)];
    // Negating INT32_MIN would overflow, so that value is kept as it is. The neighbour w wraps
    // round at the end, which puts different widths side by side on a line.
    m.faces.insert(m.faces.end(), {v, w, v == INT32_MIN ? v : -v, w});
  }
  m.normals.assign(size_t(m.faceCount) * 12, 0.0f);
  // The mesh has no vertices, yet writing succeeds with these corner numbers: array lengths are
  // checked against the counts, but corner numbers are not checked against the vertex count.
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
  for (int i = 0; i < m.faceCount; ++i) {
    const int32_t* f = m.faces.data() + i * 4;
    SCOPED_TRACE(f[0]);
    char line[200];
    std::snprintf(line, sizeof line, "\t\t*MESH_FACE\t%4d\tA: %4d\tB: %4d\tC: %4d\t%s %d\r\n", i, f[0], f[1], f[2],
                  "*MESH_MTLID", f[3]);
    EXPECT_NE(text.find(line), std::string::npos) << line;
    // A corner normal line is labelled with the vertex number of that corner, f[2] for the third,
    // and not with 0 to 2.
    std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEXNORMAL\t%d\t%f\t%f\t%f\r\n", f[2], 0.0, 0.0, 0.0);
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // By hand: one value short of four characters, and the widest one.
  EXPECT_NE(text.find("\t\t*MESH_FACE\t   6\tA:   -1\tB: -999\tC:    1\t*MESH_MTLID -999\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t*MESH_FACE\t  10\tA: -2147483648\tB: 65535\tC: -2147483648\t*MESH_MTLID 65535\r\n"),
            std::string::npos);
}

TEST(Mesh, LongestLinesAtTheDeepestLevel) {
  // At the stream's deepest level every line carries 255 tabs (a vertex normal line 256), and
  // the widest numbers; a hundred faces fill the text buffer several times.
  const int n = 100;
  const float wide = -3.4028235e38f;
  ZR_Mesh m;
  m.vertexCount = n;
  m.vertices.assign(n * 3, wide);
  m.faceCount = n;
  m.faces.assign(n * 4, INT32_MIN);
  m.normals.assign(n * 12, wide);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    // Starts at the limit, so the levels Write adds for its own blocks cannot deepen the
    // indentation any more. That is why the expected lines below have exactly kMaxIndent tabs.
    for (int i = 0; i < kMaxIndent; ++i) s.IncIndent();
    EXPECT_EQ(m.Write(&s), 1);
  });
  const std::string tabs(size_t(kMaxIndent), '\t');
  std::string vertices, faces, normals;
  char line[2000];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "%s%s\t%d\t%f\t%f\t%f\r\n", tabs.c_str(), "*MESH_VERTEX", i, wide, wide, wide);
    vertices += line;
    std::snprintf(line, sizeof line, "%s%s\t%4d\tA: %4d\tB: %4d\tC: %4d\t%s %d\r\n", tabs.c_str(), "*MESH_FACE", i,
                  INT32_MIN, INT32_MIN, INT32_MIN, "*MESH_MTLID", INT32_MIN);
    faces += line;
    std::snprintf(line, sizeof line, "%s%s\t%d\t%f\t%f\t%f\r\n", tabs.c_str(), "*MESH_FACENORMAL", i, wide, wide, wide);
    normals += line;
    for (int c = 0; c < 3; ++c) {
      // The extra tab is part of the corner line itself and not a stream level, so it remains even
      // at the limit. Corner lines follow their face's line directly, hence the shared string.
      std::snprintf(line, sizeof line, "%s\t%s\t%d\t%f\t%f\t%f\r\n", tabs.c_str(), "*MESH_VERTEXNORMAL", INT32_MIN,
                    wide, wide, wide);
      normals += line;
    }
  }
  for (const std::string* block : {&vertices, &faces, &normals}) {
    // Finds a block by its first line, then compares all of it from there, so a line damaged or
    // lost where the buffer is emptied shows up.
    const size_t at = text.find(block->substr(0, block->find('\n') + 1));
    ASSERT_NE(at, std::string::npos);
    // A plain comparison with a 300-character excerpt keeps a failure readable; an equality check
    // would print the very long strings in full.
    EXPECT_TRUE(text.compare(at, block->size(), *block) == 0) << block->substr(0, 300);
  }
}
