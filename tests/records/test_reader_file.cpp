// Reading a whole model file back: the header, the scene record and the framing of the lists,
// on files built byte by byte.
#include <gtest/gtest.h>

#include "tests/support/reader_support.h"

namespace {

using namespace reader_test;

// The closing 15 counts the header bytes in front of it: 3 for the letters plus three 4-byte
// numbers. It leaves out its own 4 bytes, so a header without a comment is 19 bytes long. The zero
// before it is the comment length: no comment means no text and no NUL either.
std::string Header(int32_t modelType = 1) { return "ZRI" + I32(3) + I32(modelType) + I32(0) + I32(15); }

// Unlike Header, this form stores a NUL even for an empty comment, so "" gives length 1 rather
// than 0.
std::string HeaderWithComment(const std::string& comment, int32_t modelType = 1) {
  const int32_t length = int32_t(comment.size() + 1);
  // The comment sits before the header size word and so counts in it. For "abc" the length is 4
  // and the size word 19, which makes the whole header 23 bytes.
  return "ZRI" + I32(3) + I32(modelType) + I32(length) + comment + std::string(1, '\0') + I32(15 + length);
}

// The scene record: file name, frames first and last, frame rate, ticks per frame, colours.
std::string Scene(const std::string& fileName = "", int32_t first = 0, int32_t last = 100, int32_t speed = 30,
                  int32_t ticks = 160, uint32_t background = 0, uint32_t ambient = 0) {
  // The size word covers the payload after the type, version and size words: the name with its
  // NUL, plus 28 for the name's 4-byte length word and the six 4-byte numbers. An empty name gives
  // 1 + 28 = 29, and 41 bytes for the whole record. A field added here must be added to the 28
  // too, or the reader's comparison of size word and bytes read fails.
  return I32(1) + I32(2) + I32(int32_t(fileName.size() + 1 + 28)) + Str(fileName) + I32(first) + I32(last) +
         I32(speed) + I32(ticks) + I32(int32_t(background)) + I32(int32_t(ambient));
}

// 19 header bytes and 41 scene bytes: the first list starts at offset 60.
const std::string kStart = Header() + Scene();

TEST(ReaderFile, HeaderAndSceneAreRead) {
  ZR_ModelFile model;
  // The values differ from the helpers' defaults where a mix-up could otherwise go unseen. The
  // ambient colour has its top bit set, so it passes through int32_t as a negative number and must
  // come back unsigned.
  const ReadResult r = ReadBytes(
      HeaderWithComment("abc", 4) + Scene("C:\\scenes\\yard.max", 0, 20, 30, 160, 0xff4080, 0xffffffff), model);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(model.formatVersion, 3);
  EXPECT_EQ(model.modelType, 4);
  // The stored length counts the NUL, while the comment string read back does not hold it.
  EXPECT_EQ(model.commentLength, 4);
  EXPECT_EQ(model.comment, "abc");
  EXPECT_EQ(model.headerSize, 19);
  // The sum is 82: 23 header bytes, 12 for the scene's type, version and size, 19 for the file
  // name's 18 characters and NUL, and 28 for its length word and the six numbers.
  EXPECT_EQ(model.fileSize, 23 + 12 + 19 + 28);
  EXPECT_EQ(model.scene.fileName, "C:\\scenes\\yard.max");
  EXPECT_EQ(model.scene.lastFrame, 20);
  EXPECT_EQ(model.scene.frameSpeed, 30);
  EXPECT_EQ(model.scene.ticksPerFrame, 160);
  EXPECT_EQ(model.scene.background, 0xff4080u);
  EXPECT_EQ(model.scene.ambient, 0xffffffffu);
  // The file ends right after the scene, which is accepted and leaves both lists empty.
  EXPECT_EQ(model.materials.count, 0);
  EXPECT_EQ(model.objects.count, 0);
}

// The model is read from binary and written as text, so a fault on either side shows here. The
// comment length, header size and scene size word have no line in the text, and colours are
// hexadecimal without padding.
TEST(ReaderFile, TextFormIsTheExportsText) {
  ZR_ModelFile model;
  ASSERT_TRUE(ReadBytes(HeaderWithComment("first run") + Scene("", 0, 20, 30, 160, 0xff4080, 0x0), model).ok);
  // A failed write is recorded without ending the test, so the text comparison below still runs
  // and shows how far the output got.
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_TRUE(model.WriteText(s)); });
  EXPECT_EQ(text, CRLF("ZRA\n"
                       "*TARVOLD_ASCIIEXPORT\t3\n"
                       "*MODEL_TYPE\tBasic Model\n"
                       "*COMMENT\tfirst run\n"
                       "*SCENE\n"
                       "{\n"
                       "\t*SCENE_FILENAME\t\n"
                       "\t*SCENE_FIRSTFRAME\t0\n"
                       "\t*SCENE_LASTFRAME\t20\n"
                       "\t*SCENE_FRAMESPEED\t30\n"
                       "\t*SCENE_TICKSPERFRAME\t160\n"
                       "\t*SCENE_BACKGROUND_STATIC\t0xff4080\n"
                       "\t*SCENE_AMBIENT_STATIC\t0x0\n"
                       "}\n"));
}

// Here the lists are present with count 0, a different case from a file that stops after its
// scene. Each size word is 4 because the payload is the count alone, and the material list has to
// come first.
TEST(ReaderFile, EmptyListsAreAccepted) {
  ZR_ModelFile model;
  const ReadResult r =
      ReadBytes(kStart + I32(7) + I32(2) + I32(4) + I32(0) + I32(18) + I32(2) + I32(4) + I32(0), model);
  EXPECT_TRUE(r.ok) << r.error;
}

// No byte has been read, so the message starts with the path instead of an offset. Its tail is the
// system's own text for a missing file.
TEST(ReaderFile, MissingFileIsNamed) {
  ZR_ModelFile model;
  EXPECT_FALSE(model.Read("/nonexistent/folder/model.zrf"));
  EXPECT_EQ(model.error, "/nonexistent/folder/model.zrf: cannot be opened for reading: No such file or directory");
}

// The suite name must differ from that of the other parameterised fixture: GoogleTest refuses two
// fixture classes under one suite name within a program.
class ReaderDamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(ReaderDamagedFile, GivesItsError) {
  ZR_ModelFile model;
  const ReadResult r = ReadBytes(GetParam().bytes, model);
  // Both checks are non-fatal, so input that is wrongly accepted also shows what the error held.
  // The message is compared whole, so rewording one in the reader means changing its case here.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
}

// These 16 bytes put the first record at offset 76. The zero size word does no harm in the cases
// using it, because they fail on the count or inside the record before the size is compared with
// the bytes read.
const std::string kList = I32(18) + I32(2) + I32(0) + I32(1);  // object list of one, size word 0

// Case labels become test names without an index, so they must stay unique. Offsets follow from
// the layout: a list at 60 has its version at 64, size at 68 and count at 72. Remaining bytes
// count from after the word just read: the huge comment length leaves 4 + 41 = 45.
// Scene().substr(8) drops type and version, and substr(12) the size word too, so a case can supply
// its own. The model type cut passes a length of 2 because a plain literal would stop at its zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderDamagedFile,
    testing::Values(
        Damage{"empty", "", "offset 0: file header: the file is empty"},
        Damage{"one byte", "Z", "offset 0: file header: magic: unexpected end of file: 2 bytes needed, 1 remain"},
        Damage{"other magic", "ZQI" + I32(3), "offset 0: file header: not a model file: it does not begin with ZR"},
        Damage{"text form without its scene", "ZRA\r\n*TARVOLD_ASCIIEXPORT\t3\r\n",
               "line 3: *SCENE: the file ends here: more lines were expected"},
        Damage{"other letter", "ZRB" + I32(3),
               "offset 2: file header: not a model file: the form letter after ZR is 0x42 (I for the binary "
               "form, A for the text form)"},
        Damage{"format version", "ZRI" + I32(2) + I32(1) + I32(0) + I32(15),
               "offset 3: file header: format version 2 is not supported (this reader knows version 3)"},
        Damage{"cut in the model type", "ZRI" + I32(3) + std::string("\x01\x00", 2),
               "offset 7: file header: model type: unexpected end of file: 4 bytes needed, 2 remain"},
        Damage{"huge comment length", "ZRI" + I32(3) + I32(1) + I32(1000000) + I32(15) + Scene(),
               "offset 11: file header: comment: text of 1000000 bytes, 45 remain"},
        Damage{"negative comment length", "ZRI" + I32(3) + I32(1) + I32(-1) + I32(15),
               "offset 11: file header: comment: negative text length -1"},
        Damage{"comment cut", "ZRI" + I32(3) + I32(1) + I32(4) + "ab",
               "offset 11: file header: comment: text of 4 bytes, 2 remain"},
        Damage{"comment without its NUL", "ZRI" + I32(3) + I32(1) + I32(3) + "abc" + I32(18) + Scene(),
               "offset 11: file header: comment: text of 3 bytes does not end with its NUL"},
        Damage{"header size", "ZRI" + I32(3) + I32(1) + I32(0) + I32(19) + Scene(),
               "offset 15: file header: header size 19 does not match the 15 header bytes before it"},
        Damage{"header only", Header(),
               "offset 19: *SCENE: the file ends after its header: the scene record is missing"},
        Damage{"another record first", Header() + I32(2) + I32(4),
               "offset 19: *SCENE: expected the scene record (type 1), found type 2 (*GEOMOBJECT)"},
        Damage{"cut in the scene version", Header() + I32(1) + "\x02",
               "offset 23: *SCENE: record version: unexpected end of file: 4 bytes needed, 1 remain"},
        Damage{"scene version", Header() + I32(1) + I32(3) + Scene().substr(8),
               "offset 23: *SCENE: record version 3 is not known (1 to 2)"},
        Damage{"scene size past the end", Header() + I32(1) + I32(2) + I32(100) + Scene().substr(12),
               "offset 27: *SCENE: record size 100 runs past the end of the file (29 bytes remain)"},
        Damage{"negative scene size", Header() + I32(1) + I32(2) + I32(INT32_MIN) + Scene().substr(12),
               "offset 27: *SCENE: record size -2147483648 is negative"},
        Damage{"scene size short", Header() + I32(1) + I32(2) + I32(28) + Scene().substr(12),
               "offset 31: *SCENE: the size word says 28 payload bytes, the fields took 29"},
        Damage{"cut in the scene file name", Header() + I32(1) + I32(2) + I32(0) + I32(4) + "ab",
               "offset 31: *SCENE: file name: text of 4 bytes, 2 remain"},
        Damage{"unknown list", kStart + I32(99),
               "offset 60: expected the material list (type 7) or the object list (type 18), found type 99"},
        Damage{"two material lists", kStart + I32(7) + I32(2) + I32(4) + I32(0) + I32(7),
               "offset 76: expected the object list (type 18) after the material list, found type 7 "
               "(*MATERIAL_LIST)"},
        Damage{"negative material count", kStart + I32(7) + I32(2) + I32(4) + I32(-1),
               "offset 72: *MATERIAL_LIST: material count -1 is negative"},
        Damage{"huge material count", kStart + I32(7) + I32(2) + I32(0) + I32(1000000),
               "offset 72: *MATERIAL_LIST: material count 1000000 needs at least 12000000 bytes (12 per "
               "material), 0 remain"},
        Damage{"object list version", kStart + I32(18) + I32(3) + I32(4) + I32(0),
               "offset 64: *OBJECT_LIST: record version 3 is not known (1 to 2)"},
        Damage{"negative object count", kStart + I32(18) + I32(2) + I32(4) + I32(-1),
               "offset 72: *OBJECT_LIST: object count -1 is negative"},
        Damage{"huge object count", kStart + I32(18) + I32(2) + I32(4) + I32(1000000),
               "offset 72: *OBJECT_LIST: object count 1000000 needs at least 8000000 bytes (8 per record), 0 "
               "remain"},
        Damage{"object list size", kStart + I32(18) + I32(2) + I32(8) + I32(0) + I32(0),
               "offset 72: *OBJECT_LIST: the size word says 8 payload bytes, the fields took 4"},
        Damage{"unknown record type", kStart + kList + I32(77) + I32(2) + I32(0),
               "offset 76: *OBJECT_LIST (object 0): unknown record type 77"},
        Damage{"record this reader does not read", kStart + kList + I32(34) + I32(2) + I32(0),
               "offset 76: *OBJECT_LIST (object 0): records of type 34 (*ZRID_HAVOK_FCCOLLECTION) cannot be read "
               "back by this reader"},
        Damage{"cut before a record", kStart + kList,
               "offset 72: *OBJECT_LIST: object count 1 needs at least 8 bytes (8 per record), 0 remain"},
        Damage{"cut in a record header", kStart + kList + I32(2) + I32(4) + "\x01",
               "offset 84: *GEOMOBJECT (object 0): record size: unexpected end of file: 4 bytes needed, 1 remain"},
        Damage{"bytes after the object list", kStart + I32(18) + I32(2) + I32(4) + I32(0) + "junk",
               "offset 76: 4 bytes follow the object list"}),
    [](const testing::TestParamInfo<Damage>& info) { return CaseName(info.param.what); });

}  // namespace
