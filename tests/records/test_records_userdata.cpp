/*
 * Checks two record types, with type words 21 and 52, that share one payload: a name, a node
 * transform and an optional property text. Records are filled by hand or built from the nodes of a
 * small JSON scene, then written in binary and text form and compared byte for byte. For reading
 * back, the caller takes the type word from the stream first and calls Read on the matching
 * record, which goes on from the version word. Damaged input must make Read return 0 with one
 * message that names the record type.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/io.h"
#include "records/userdata.h"
#include "tests/support/test_support.h"

namespace {

// The length counts the closing zero, so "a = 1" would give 6, and 0 means that there is no text
// at all. The name goes into the record and its transform because both write it. Cells of the
// matrix not set here are expected to be 0 already.
void Fill(ZR_UserDataNode& record, const std::optional<std::string>& text) {
  record.SetName("Hook");
  record.nodeTM.SetName("Hook");
  record.nodeTM.tm[0][0] = record.nodeTM.tm[1][1] = record.nodeTM.tm[2][2] = 1;
  record.nodeTM.tm[3][2] = 4;
  record.userData = text;
  record.userDataLength = text ? int32_t(text->size() + 1) : 0;
}

const std::string kTransformText =
    "\t*NODE_TM\n\t{\n\t\t*NODE_NAME\tHook\n\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
    "\t\t*TM_ROW3 0.000000\t0.000000\t4.000000\n\t}\n";

std::string TransformBytes() {
  // The 57 is 4 for the name length, 5 for Hook with its zero and 48 for twelve floats. The
  // transform's own 12-byte header is not in it.
  std::string bytes = I32(17) + I32(2) + I32(57) + Str("Hook");
  for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 4.0f}) bytes += F32(v);
  return bytes;
}

}  // namespace

TEST(UserDataRecord, WithoutProperties) {
  ZR_AttachmentPt point;
  // The fixed 20 in the sizes below is the transform's header of 12 bytes and two length words,
  // for the name and the property text.
  Fill(point, std::nullopt);
  // 20 + name length 5 + node transform 57
  EXPECT_EQ(point.Size(), 82);
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(point.Write(&s), 1); }),
            CRLF("*ZRID_ATTACHMENTPT\n{\n\t*NODE_NAME\tHook\n" + kTransformText + "}\n"));
  // An absent text is a length word of 0 with no closing zero after it, and the text form leaves
  // out its USER DATA line.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(point.Write(&s), 1); }),
            I32(21) + I32(2) + I32(82) + Str("Hook") + TransformBytes() + I32(0));
}

TEST(UserDataRecord, TwoLinePropertyTextExactBytes) {
  const std::string props = "Mass = 2.5\r\nSocket = hand";  // 25 characters
  ZR_DataTag tag;
  Fill(tag, props);
  EXPECT_EQ(tag.Size(), 20 + 5 + 57 + 26);
  // The host's CR LF goes through the text form's line ends like any "\n": CR CR LF.
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(tag.Write(&s), 1); });
  // The tail stays outside CRLF() because its line ends are already spelled out as they must
  // appear.
  EXPECT_EQ(text, CRLF("*ZRID_DATA_TAG\n{\n\t*NODE_NAME\tHook\n" + kTransformText) +
                      "\tUSER DATA\tMass = 2.5\r\r\nSocket = hand\r\n}\r\n");
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(tag.Write(&s), 1); }),
            I32(52) + I32(2) + I32(108) + Str("Hook") + TransformBytes() + I32(26) + props + std::string(1, '\0'));
}

TEST(UserDataRecord, BothTypesShareThePayload) {
  const std::string props = "a = 1\r\nb = 2";
  ZR_AttachmentPt point;
  ZR_DataTag tag;
  Fill(point, props);
  Fill(tag, props);
  const std::string a = StreamBytes(Binary, [&](ZR_Stream& s) { point.Write(&s); });
  const std::string b = StreamBytes(Binary, [&](ZR_Stream& s) { tag.Write(&s); });
  EXPECT_EQ(a.substr(0, 4), I32(21));
  EXPECT_EQ(b.substr(0, 4), I32(52));
  EXPECT_EQ(a.substr(4), b.substr(4));

  const std::string ta = StreamBytes(Text, [&](ZR_Stream& s) { point.Write(&s); });
  const std::string tb = StreamBytes(Text, [&](ZR_Stream& s) { tag.Write(&s); });
  // The first line names the type, so the comparison starts at its line end.
  EXPECT_EQ(ta.substr(ta.find("\r\n")), tb.substr(tb.find("\r\n")));
}

TEST(UserDataRecord, ReadsBackBothTypes) {
  const std::string props = "line one\r\nline two";
  ZR_AttachmentPt point;
  Fill(point, props);
  ZR_DataTag tag;
  Fill(tag, std::nullopt);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) {
    point.Write(&s);
    tag.Write(&s);
  });
  TempDir dir;
  WriteFile(dir.file("in.zrf"), bytes);
  ZR_Stream stream;
  ASSERT_EQ(stream.OpenRead(dir.file("in.zrf").c_str()), 1);
  int32_t type = 0;
  ZR_AttachmentPt pointBack;
  // The type word has to be consumed here, or Read would take it for the version.
  ASSERT_TRUE(ReadValue(&stream, type) && type == 21);
  ASSERT_EQ(pointBack.Read(&stream), 1);
  EXPECT_EQ(pointBack.userData, props);
  EXPECT_EQ(pointBack.userDataLength, 19);
  EXPECT_EQ(*pointBack.nodeTM.name, "Hook");
  ZR_DataTag tagBack;
  ASSERT_TRUE(ReadValue(&stream, type) && type == 52);
  ASSERT_EQ(tagBack.Read(&stream), 1);
  EXPECT_FALSE(tagBack.userData);
  EXPECT_EQ(tagBack.userDataLength, 0);
  EXPECT_EQ(stream.Remaining(), 0);
}

TEST(UserDataRecord, FailuresNameTheirRecord) {
  struct Case {
    ZR_UserDataNode* record;
    const char* readError;
  };
  ZR_AttachmentPt point;
  ZR_DataTag tag;
  const Case cases[] = {{&point, "Error Reading ZR_AttachmentPt Data"}, {&tag, "Error Reading ZR_DataTag Data"}};
  for (const Case& c : cases) {
    Fill(*c.record, std::string("key = value"));
    // "key = value" takes 12 bytes with its zero, so the length word in front of it starts 16
    // bytes before the end of the record.
    std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { c.record->Write(&s); });
    // A user data length past the end of the file.
    bytes.replace(bytes.size() - 16, 4, I32(1 << 30));
    TempDir dir;
    WriteFile(dir.file("bad.zrf"), bytes.substr(4));
    MessageCapture capture;
    {
      // The stream is destroyed before the messages are counted, so one reported at its end would
      // be noticed too.
      ZR_Stream stream;
      ASSERT_EQ(stream.OpenRead(dir.file("bad.zrf").c_str()), 1);
      EXPECT_EQ(c.record->Read(&stream), 0);
    }
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(capture.messages[0].text.rfind(c.readError, 0), 0u) << capture.messages[0].text;
  }
}

TEST(UserDataRecord, BuiltFromHelperNodes) {
  // The raw string leaves \r\n for the JSON parser to turn into line ends. Properties given as an
  // object become "key = value" lines joined by CR LF, with none after the last.
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "Hook", "object": {"type": "helper", "class": "point"}, "userProps": "Socket = hand\r\nSide = left",
     "transform": {"position": [4, 5, 6]}},
    {"name": "Tag01", "object": {"type": "helper", "class": "dataTag"},
     "userProps": {"Mass": 2.5, "Proxy_Geometry": "Box01"}},
    {"name": "Bare", "object": {"type": "helper", "class": "point"}}
  ]})");
  ASSERT_TRUE(scene);
  INode* hook = scene->FindNode("Hook");
  ZR_AttachmentPt point(hook, hook->EvalWorldState(0).obj, 0);
  EXPECT_EQ(point.type, 21);
  EXPECT_EQ(point.version, 2);
  EXPECT_EQ(point.name, std::optional<std::string>("Hook"));
  EXPECT_EQ(point.nodeTM.name, std::optional<std::string>("Hook"));
  EXPECT_FLOAT_EQ(point.nodeTM.tm[3][1], 5);
  EXPECT_EQ(point.userData, std::optional<std::string>("Socket = hand\r\nSide = left"));
  // 13 + 2 + 11 characters and the closing zero.
  EXPECT_EQ(point.userDataLength, 27);
  // 20 + 5 + 57 + 27
  EXPECT_EQ(point.Size(), 109);

  INode* tagNode = scene->FindNode("Tag01");
  ZR_DataTag tag(tagNode, tagNode->EvalWorldState(0).obj, 0);
  EXPECT_EQ(tag.type, 52);
  EXPECT_EQ(tag.userData, std::optional<std::string>("Mass = 2.5\r\nProxy_Geometry = Box01"));
  EXPECT_EQ(tag.userDataLength, 35);  // 34 characters

  INode* bare = scene->FindNode("Bare");
  ZR_AttachmentPt empty(bare, bare->EvalWorldState(0).obj, 0);
  EXPECT_FALSE(empty.userData);
  EXPECT_EQ(empty.userDataLength, 0);
  // 20 + 5 + 57
  EXPECT_EQ(empty.Size(), 82);
}

TEST(UserDataRecord, LongPropertyTextIsWrittenWhole) {
  // Far beyond one formatted line of 511 characters; a percent sign is no format.
  std::string props;
  // The lines add up to 10 * 13 + 90 * 14 characters, 1397 with the last one.
  for (int i = 0; i < 100; ++i) props += "Key" + std::to_string(i) + " = 100%\r\n";
  props += "End = 1";
  ZR_DataTag tag;
  Fill(tag, props);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(tag.Write(&s), 1); });
  EXPECT_EQ(text, CRLF("*ZRID_DATA_TAG\n{\n\t*NODE_NAME\tHook\n" + kTransformText + "\tUSER DATA\t" + props + "\n}\n"));
  EXPECT_GT(text.size(), 1500u);
}
