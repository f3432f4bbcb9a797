/*
 * Pins down, byte for byte, how records and lists of records are written in the binary and the
 * text form, along with the type numbers and names both forms rely on. The writing tests mostly
 * pass a lambda to StreamBytes, which runs it on a stream of the wanted form and returns what was
 * written, to be compared with an expected string put together by hand. Lists are filled with a
 * small test record of chosen size and letter, so that sizes, order and nesting can be worked out
 * on paper. The same record can count its destructions, which shows who owns it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/io.h"
#include "format/object.h"
#include "tests/support/test_support.h"

// A type's number is its position in this list, so an entry added or dropped in the middle would
// shift the names of all types after it.
TEST(TypeTable, EveryNameInOrder) {
  const char* const names[] = {"*NULL",
                               "*SCENE",
                               "*GEOMOBJECT",
                               "*SHAPE",
                               "*CAMERA",
                               "*LIGHT",
                               "*HELPER",
                               "*MATERIAL_LIST",
                               "*MATERIAL",
                               "Constant",
                               "Phong",
                               "Metal",
                               "Blinn",
                               "Other",
                               "*TEXTURE_LIST",
                               "*TEXTURE",
                               "*MESH",
                               "*NODE_TM",
                               "*OBJECT_LIST",
                               "*MODEL_LIST",
                               "*MESH_LIST",
                               "*ZRID_ATTACHMENTPT",
                               "*ZRID_ATTACHMENTPTLIST",
                               "*ZRID_COLLISION_OBJECT",
                               "*ZRID_COLLISION_MESH",
                               "*ZRID_COLLISION_BOX",
                               "*ZRID_COLLISION_SPHERE",
                               "*ZRID_COLLISION_CYLINDER",
                               "*ZRID_COLLISION_PLANE",
                               "*ZRID_COLLISION_OBJECT_LIST",
                               "*ZRID_HAVOK_SIMOBJECT",
                               "*ZRID_HAVOK_RBCOLLECTION",
                               "*ZRID_HAVOK_RIGIDBODY",
                               "*ZRID_HAVOK_RIGIDBODY_LIST",
                               "*ZRID_HAVOK_FCCOLLECTION",
                               "*ZRID_HAVOK_FASTCLOTH",
                               "*ZRID_HAVOK_FSCOLLECTION",
                               "*ZRID_HAVOK_FASTSOFT",
                               "*ZRID_HAVOK_FRCOLLECTION",
                               "*ZRID_HAVOK_FASTROPE",
                               "*ZRID_HAVOK_DASHPOT",
                               "*ZRID_GENERIC_GROUPING",
                               "*ZRID_HAVOK_CONSTRAINTSOLVER",
                               "*ZRID_HAVOK_CONSTRAINT",
                               "*ZRID_HAVOK_CONSTRAINT_LIST",
                               "*ZRID_HAVOK_LIMITEDPTTOPT",
                               "*ZRID_HAVOK_WHEEL_CONSTRAINT",
                               "*ZRID_HAVOK_HINGE_CONSTRAINT",
                               "*ZRID_HAVOK_LINEAR_DASHPOT",
                               "*ZRID_HAVOK_ANGULAR_DASHPOT",
                               "*ZRID_HAVOK_COLLISION_PAIR",
                               "*ZRID_HAVOK_DIS_COLLISION_PAIRS",
                               "*ZRID_DATA_TAG",
                               "*ZRID_HAVOK_POINTTOPOINT"};
  // Ties the array to the loop below, which runs over types 0 to 53; with fewer names it would
  // read past the end.
  static_assert(std::size(names) == 54);
  for (int i = 0; i < 54; ++i) EXPECT_STREQ(ZR_TypeName(i), names[i]) << "type " << i;
  // A number below the table gets the name of type 0 instead of an access out of range.
  EXPECT_STREQ(ZR_TypeName(-1), "*NULL");
}

// The number itself goes into each binary header, so renumbering a type would change the meaning
// of files while the code still compiled.
TEST(TypeTable, EnumeratorsKeepTheirNumbers) {
  const std::pair<int, int> values[] = {{ZRID_SCENE, 1},
                                        {ZRID_GEOMOBJECT, 2},
                                        {ZRID_CAMERA, 4},
                                        {ZRID_LIGHT, 5},
                                        {ZRID_MATERIAL_LIST, 7},
                                        {ZRID_MATERIAL, 8},
                                        {ZRID_CONSTANT, 9},
                                        {ZRID_OTHER, 13},
                                        {ZRID_TEXTURE_LIST, 14},
                                        {ZRID_MESH, 16},
                                        {ZRID_NODE_TM, 17},
                                        {ZRID_OBJECT_LIST, 18},
                                        {ZRID_ATTACHMENTPT, 21},
                                        {ZRID_HAVOK_SIMOBJECT, 30},
                                        {ZRID_HAVOK_CONSTRAINTSOLVER, 42},
                                        {ZRID_HAVOK_LINEAR_DASHPOT, 48},
                                        {ZRID_HAVOK_ANGULAR_DASHPOT, 49},
                                        {ZRID_DATA_TAG, 52},
                                        {ZRID_HAVOK_POINTTOPOINT, 53}};
  for (auto [value, expected] : values) EXPECT_EQ(value, expected);
}

namespace {

// A record with a fixed payload of `payload` bytes, each the letter `fill`.
class Payload : public ZR_Object {
 public:
  // No payload is built here, only its length is kept, so a record can claim a huge size without
  // using the memory. The counter is optional and has to outlive the record.
  Payload(int32_t t, int bytes, char fill = 'p', int* destroyed = nullptr)
      : bytes(bytes), fill(fill), destroyed(destroyed) {
    type = t;
  }
  ~Payload() override {
    if (destroyed) ++*destroyed;
  }
  // Besides returning the length, this stores it in the size field, which the header is written
  // from.
  int Size() override { return size = bytes; }
  int Write(ZR_Stream* s) override {
    if (!s) return 0;
    // Must come before the header is written: a new record's size is 0, and the header would carry
    // that instead of the payload's length.
    Size();
    if (!ZR_Object::Write(s)) return 0;
    if (s->mode == Binary) return s->WriteRaw(std::string(size_t(bytes), fill).data(), 1, size_t(bytes));
    // The braces stand at the stream's current level and the content one tab deeper, so the record
    // fits in at any depth. Each \n reaches the file as CR LF, as the expected texts show.
    return s->Printf("%s{\n%s\t*FILL\t%c\n%s}\n", s->Indent(), s->Indent(), fill, s->Indent());
  }

  int bytes;
  char fill;
  int* destroyed;
};

}  // namespace

TEST(Record, NewRecordDefaults) {
  ZR_Object r;
  EXPECT_EQ(r.nameLength, 0);
  EXPECT_FALSE(r.name.has_value());
  EXPECT_EQ(r.type, ZRID_NULL);
  EXPECT_EQ(r.version, 2);
  EXPECT_EQ(r.size, 0);
  EXPECT_EQ(r.next, nullptr);
  EXPECT_EQ(r.prev, nullptr);
  // Size leaves out the record's own header, so a bare record has size 0.
  EXPECT_EQ(r.Size(), 0);
  // Without a stream the two directions differ: Read reports success and Write reports that
  // nothing was written.
  EXPECT_EQ(r.Read(nullptr), 1);
  EXPECT_EQ(r.Write(nullptr), 0);
}

TEST(Record, NamesCountTheirNul) {
  ZR_Object r;
  r.SetName("Box01");
  // Five letters and the closing NUL make 6. An empty name therefore has length 1, which keeps it
  // distinct from no name at all, with length 0.
  EXPECT_EQ(r.nameLength, 6);
  EXPECT_STREQ(r.NameOrNull(), "Box01");
  r.SetName("");
  EXPECT_EQ(r.nameLength, 1);
  r.SetName(static_cast<const char*>(nullptr));
  EXPECT_EQ(r.nameLength, 0);
  EXPECT_EQ(r.NameOrNull(), nullptr);
  // Long enough to show that names are not cut to a fixed buffer.
  const std::string longName(5000, 'n');
  r.SetName(longName.c_str());
  EXPECT_EQ(r.nameLength, 5001);
  EXPECT_EQ(*r.name, longName);
}

TEST(Record, HeaderInBothForms) {
  ZR_Object r;
  r.type = ZRID_LIGHT;
  r.version = 3;
  // Three 32-bit numbers, low byte first: type 5, version 3, size 0. The length 12 has to be
  // given, because the string would otherwise end at the first zero byte. The text form below
  // holds only the type's name, without version or size.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(r.Write(&s), 1); }),
            std::string("\x05\0\0\0\x03\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(r.Write(&s), 1); }), "*LIGHT\r\n");
  // Two raised levels put two tabs in front of the name.
  EXPECT_EQ(StreamBytes(Text,
                        [&](ZR_Stream& s) {
                          s.IncIndent();
                          s.IncIndent();
                          r.Write(&s);
                        }),
            "\t\t*LIGHT\r\n");
}

TEST(Record, HeaderOnAStreamOfNoFormWritesNothing) {
  TempDir dir;
  ZR_Stream s;
  s.Open(dir.file("x").c_str(), Binary);
  // Changed after opening, so the file is open and usable but the mode is neither of the two
  // forms. The 0 returned is the only sign: there are no bytes and no message.
  s.mode = 7;
  ZR_Object r;
  MessageCapture messages;
  EXPECT_EQ(r.Write(&s), 0);
  // Closed before reading, so that anything still buffered would reach the file and be seen.
  s.Close();
  EXPECT_EQ(ReadFile(dir.file("x")), "");
  EXPECT_TRUE(messages.messages.empty());
}

TEST(ObjectList, EmptyListWritesNothing) {
  ZR_ObjectList list;
  EXPECT_EQ(list.type, ZRID_OBJECT_LIST);
  EXPECT_EQ(list.version, 1);
  for (int mode : {Binary, Text}) {
    // Starts at a value Write is not expected to return, so a lambda that never ran could not pass
    // for a result of 0.
    int result = -1;
    EXPECT_EQ(StreamBytes(mode, [&](ZR_Stream& s) { result = list.Write(&s); }), "");
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(list.Write(nullptr), 0);
  // The record count takes 4 bytes even in an empty list, although such a list is not written.
  EXPECT_EQ(list.Size(), 4);
}

TEST(ObjectList, OneRecordFraming) {
  ZR_ObjectList list;
  list.Append(new Payload(ZRID_LIGHT, 10));
  // 4 bytes for the count, 12 for the record's header and 10 for its payload; the list's own
  // header is not included.
  EXPECT_EQ(list.Size(), 26);
  const std::string binary = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 1); });
  // First the list's header with type 18, 2 and size 26, then the count 1, then the record's
  // header with type 5, version 2 and size 10, then the payload. The 2 in the list's header is not
  // the value of list.version, which is 1.
  EXPECT_EQ(binary, I32(18) + I32(2) + I32(26) + I32(1) + I32(5) + I32(2) + I32(10) + std::string(10, 'p'));
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 1); });
  EXPECT_EQ(text, CRLF("*OBJECT_LIST\n{\n\t*OBJECT_COUNT\t1\n\t*LIGHT\n\t{\n\t\t*FILL\tp\n\t}\n}\n"));
}

TEST(ObjectList, RecordsKeepTheirOrder) {
  ZR_ObjectList list;
  Payload* a = new Payload(ZRID_GEOMOBJECT, 1, 'a');
  Payload* b = new Payload(ZRID_LIGHT, 2, 'b');
  // A record without payload still takes up its 12-byte header.
  Payload* c = new Payload(ZRID_CAMERA, 0, 'c');
  list.Append(a);
  list.Append(b);
  list.Append(c);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.CountLinks(), 3);
  // The links are checked in both directions, since writing in order alone would not reveal a
  // wrong prev or tail.
  EXPECT_EQ(list.head, a);
  EXPECT_EQ(list.tail, c);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  EXPECT_EQ(c->next, nullptr);
  // 4 + (12 + 1) + (12 + 2) + (12 + 0)
  EXPECT_EQ(list.Size(), 43);
  const std::string binary = StreamBytes(Binary, [&](ZR_Stream& s) { list.Write(&s); });
  EXPECT_EQ(binary, I32(18) + I32(2) + I32(43) + I32(3) + I32(2) + I32(2) + I32(1) + "a" + I32(5) + I32(2) + I32(2) +
                        "bb" + I32(4) + I32(2) + I32(0));
  // Nested under a raised level, the whole block moves right.
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    s.IncIndent();
    list.Write(&s);
    // Writing raises the level for the nested records and has to bring it back, or whatever is
    // written next would be indented too far.
    EXPECT_EQ(s.indentLevel, 1);
  });
  EXPECT_EQ(text, CRLF("\t*OBJECT_LIST\n\t{\n\t\t*OBJECT_COUNT\t3\n"
                       "\t\t*GEOMOBJECT\n\t\t{\n\t\t\t*FILL\ta\n\t\t}\n"
                       "\t\t*LIGHT\n\t\t{\n\t\t\t*FILL\tb\n\t\t}\n"
                       "\t\t*CAMERA\n\t\t{\n\t\t\t*FILL\tc\n\t\t}\n"
                       "\t}\n"));
}

TEST(ObjectList, OwnsItsRecords) {
  int destroyed = 0;
  {
    ZR_ObjectList list;
    // The list deletes what is appended to it, so records must come from new and must not be
    // deleted by the caller.
    for (int i = 0; i < 3; ++i) list.Append(new Payload(ZRID_LIGHT, 0, 'x', &destroyed));
    list.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.cursor, nullptr);
    // The list can be filled again after Clear. These two records are left for its destructor, and
    // 3 + 2 = 5 shows that each record was destroyed exactly once.
    list.Append(new Payload(ZRID_LIGHT, 0, 'x', &destroyed));
    list.Append(new Payload(ZRID_LIGHT, 0, 'x', &destroyed));
    EXPECT_EQ(list.count, 2);
  }
  EXPECT_EQ(destroyed, 5);
}

TEST(ObjectList, BinaryPayloadTooLargeForItsHeader) {
  ZR_ObjectList list;
  list.Append(new Payload(ZRID_GEOMOBJECT, INT32_MAX - 20));
  list.Append(new Payload(ZRID_LIGHT, 10));
  // 4 + (12 + 2^31 - 21) + (12 + 10) = 2^31 + 17: one more than a size field holds, and 17 more.
  EXPECT_EQ(list.PayloadBytes(), int64_t(1) << 31 | 17);
  EXPECT_EQ(list.Size(), INT32_MAX);
  MessageCapture messages;
  int result = -1;
  // Refused before anything is written, rather than written with a wrong size.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { result = list.Write(&s); }), "");
  EXPECT_EQ(result, 0);
  // The refusal is reported once, by the list itself; the records are not asked to write and add
  // no messages.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
  EXPECT_EQ(messages.messages[0].text, "Error Writing ZR_ObjectList Data");
  // The text form has no size field.
  messages.messages.clear();
  // Only the first line is compared: 12 characters and CR LF make 14. The large record writes just
  // its fill letter in this form, so the output stays small.
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { result = list.Write(&s); }).substr(0, 14), "*OBJECT_LIST\r\n");
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(messages.messages.empty());
}
