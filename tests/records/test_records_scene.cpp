// The scene record: colour packing, size, both forms written out by hand, reading back.
#include <gtest/gtest.h>

#include "format/io.h"
#include "records/common.h"
#include "records/scene.h"
#include "tests/support/test_support.h"

namespace {

TEST(PackColor, ChannelsRoundAndClamp) {
  struct Case {
    Color c;
    uint32_t packed;
  };
  // Each channel is multiplied by 255, raised by 0.5, cut to an integer and held within 0 to 255.
  // Red goes into the lowest byte and blue into the third: 0.25 gives 63.75 + 0.5 = 64.25, stored
  // as 0x40 in the middle of 0xFF4080.
  const Case cases[] = {
      {{0.5f, 0.25f, 1.0f}, 0xFF4080},  // 128, 64, 255
      {{0.0f, 0.0f, 0.0f}, 0x0},          {{1.0f, 0.5f, 0.0f}, 0x0080FF},
      {{1.0f, 1.0f, 1.0f}, 0xFFFFFF},     {{1.2f, 0.0f, 0.0f}, 0x0000FF},  // 306 is clamped, not wrapped to 50
      {{0.0f, 1.5f, 0.0f}, 0x00FF00},                                      // 383 is clamped, not wrapped to 0x7f
      {{-0.3f, 0.0f, 0.2f}, 0x330000},                                     // negative gives 0; 0.2 gives 51
      {{0.001f, 0.002f, 0.0f}, 0x000100},                                  // 0.755 truncates to 0, 1.01 to 1
  };
  for (const Case& k : cases) EXPECT_EQ(PackColor(k.c), k.packed) << k.c.r << " " << k.c.g << " " << k.c.b;
  // A point packs like a colour, with x as red, y as green and z as blue.
  EXPECT_EQ(PackColor(Point3(0.5f, 0.25f, 1.0f)), 0xFF4080u);
}

// A saved scene of 20 frames at 30 frames per second, animated ambient light.
std::unique_ptr<ZR_Scene> SampleScene() {
  auto s = std::make_unique<ZR_Scene>();
  // Sets the text and its length together. The length counts the terminator, so 17 characters give
  // 18.
  CopyText(s->fileName, s->fileNameLength, "C:\\scenes\\car.max");
  s->firstFrame = 0;
  s->lastFrame = 20;
  s->frameSpeed = 30;
  s->ticksPerFrame = 160;
  s->background = 0xFF4080;
  // All bits set marks the animated light. No packed colour can equal it, as packing fills only
  // the lower three bytes.
  s->ambient = 0xFFFFFFFF;
  return s;
}

TEST(SceneRecord, SizeCountsTheNameAndSixValues) {
  ZR_Scene unsaved;
  CopyText(unsaved.fileName, unsaved.fileNameLength, "");
  // An empty name still has its terminator: 1 byte, plus 4 for the length field and 24 for the six
  // values.
  EXPECT_EQ(unsaved.Size(), 29);
  EXPECT_EQ(unsaved.size, 29);
  auto named = SampleScene();
  EXPECT_EQ(named->Size(), 18 + 28);  // "C:\scenes\car.max" has 17 characters
}

TEST(SceneRecord, BinaryForm) {
  auto scene = SampleScene();
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(scene->Write(&s), 1); });
  // Type, version and size come first, and the size 46 leaves out these 12 bytes. The ambient
  // marker 0xFFFFFFFF has the same four bytes as -1.
  const std::string expected = I32(1) + I32(2) + I32(46) + Str("C:\\scenes\\car.max") + I32(0) + I32(20) + I32(30) +
                               I32(160) + I32(0xFF4080) + I32(-1);
  EXPECT_EQ(bytes, expected);
}

TEST(SceneRecord, TextForm) {
  auto scene = SampleScene();
  const std::string bytes = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(scene->Write(&s), 1); });
  // Version and size do not appear in the text form. Frames are decimal, while colours are
  // lower-case hexadecimal without padding.
  EXPECT_EQ(bytes, CRLF("*SCENE\n{\n"
                        "\t*SCENE_FILENAME\tC:\\scenes\\car.max\n"
                        "\t*SCENE_FIRSTFRAME\t0\n"
                        "\t*SCENE_LASTFRAME\t20\n"
                        "\t*SCENE_FRAMESPEED\t30\n"
                        "\t*SCENE_TICKSPERFRAME\t160\n"
                        "\t*SCENE_BACKGROUND_STATIC\t0xff4080\n"
                        "\t*SCENE_AMBIENT_STATIC\t0xffffffff\n"
                        "}\n"));
}

TEST(SceneRecord, UnsavedSceneAndBlackInText) {
  ZR_Scene scene;
  CopyText(scene.fileName, scene.fileNameLength, "");
  // Black is set outright, so the last line does not rest on the constructor's value.
  scene.ambient = 0;
  const std::string bytes = StreamBytes(Text, [&](ZR_Stream& s) {
    s.IncIndent();  // nested one level: every line gets one more tab
    EXPECT_EQ(scene.Write(&s), 1);
  });
  // An empty name leaves its key and tab with nothing after them. Zero keeps its 0x prefix, which
  // printf's "%#x" would drop.
  EXPECT_EQ(bytes, CRLF("\t*SCENE\n\t{\n"
                        "\t\t*SCENE_FILENAME\t\n"
                        "\t\t*SCENE_FIRSTFRAME\t0\n"
                        "\t\t*SCENE_LASTFRAME\t0\n"
                        "\t\t*SCENE_FRAMESPEED\t0\n"
                        "\t\t*SCENE_TICKSPERFRAME\t0\n"
                        "\t\t*SCENE_BACKGROUND_STATIC\t0x0\n"
                        "\t\t*SCENE_AMBIENT_STATIC\t0x0\n"
                        "\t}\n"));
}

TEST(SceneRecord, ReadsBackWhatItWrote) {
  auto scene = SampleScene();
  TempDir dir;
  WriteFile(dir.file("s.zrf"), StreamBytes(Binary, [&](ZR_Stream& s) { scene->Write(&s); }));
  // Declared after the directory, so it is destroyed before the directory that holds its file.
  ZR_Stream in;
  ASSERT_EQ(in.OpenRead(dir.file("s.zrf").c_str()), 1);
  int32_t type = 0;
  ASSERT_EQ(ReadValue(&in, type), 1);  // the caller consumes the type
  EXPECT_EQ(type, ZRID_SCENE);
  ZR_Scene back;
  // Read starts at the version. With the type still in the stream, its value 1 would be taken for
  // the version and every later field would be off by four bytes.
  ASSERT_EQ(back.Read(&in), 1);
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.size, 46);
  EXPECT_EQ(back.fileNameLength, 18);
  EXPECT_EQ(back.fileName, std::optional<std::string>("C:\\scenes\\car.max"));
  EXPECT_EQ(back.firstFrame, 0);
  EXPECT_EQ(back.lastFrame, 20);
  EXPECT_EQ(back.frameSpeed, 30);
  EXPECT_EQ(back.ticksPerFrame, 160);
  EXPECT_EQ(back.background, 0xFF4080u);
  EXPECT_EQ(back.ambient, 0xFFFFFFFFu);
}

TEST(SceneRecord, ReadFailuresGoToTheDebuggerOutput) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The bytes start at the version, as if the type had been consumed already. The first case has
  // two of the version's four bytes, the second promises 1000 bytes of name and has three, and the
  // third holds two of the six values although its size, 29, is right for an empty name.
  const Case cases[] = {
      {"short version", std::string("\x02\x00", 2)},
      {"name past the end", I32(2) + I32(30) + I32(1000) + "abc"},
      {"cut after the frames", I32(2) + I32(29) + Str("") + I32(0) + I32(20)},
  };
  for (const Case& k : cases) {
    TempDir dir;
    WriteFile(dir.file("s.zrf"), k.bytes);
    ZR_Stream in;
    ASSERT_EQ(in.OpenRead(dir.file("s.zrf").c_str()), 1);
    // Starts after the file is open, so only what Read reports is counted.
    MessageCapture capture;
    ZR_Scene back;
    EXPECT_EQ(back.Read(&in), 0) << k.what;
    // Unlike the node transform, this record shows no message to the user; the failure is seen in
    // the return value and one debug line, which is the same wherever the data ends.
    EXPECT_TRUE(capture.messages.empty()) << k.what;
    ASSERT_EQ(capture.debug.size(), 1u) << k.what;
    EXPECT_EQ(capture.debug[0], "Error Reading ZR_Scene Data\n");
  }
}

}  // namespace
