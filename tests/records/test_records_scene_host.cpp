// The scene record built from a host scene: frames, colours and the information messages.
#include <gtest/gtest.h>

#include "records/scene.h"
#include "tests/support/test_support.h"

namespace {

TEST(SceneFromHost, FramesAndColours) {
  struct Case {
    const char* scene;  // the "scene" object of the file
    int32_t firstFrame, lastFrame, frameSpeed, ticksPerFrame;
    uint32_t background, ambient;
  };
  // Frames are ticks divided by the ticks of a frame: 3200 / 160 = 20, and 1000 / 160 = 6.25 gives
  // 6. The last case names only a rate: 4800 ticks a second at 25 frames make 192 a frame. Colours
  // left out of the scene give 0.
  const Case cases[] = {
      {R"({"animationRangeTicks": [0, 3200], "ticksPerFrame": 160, "frameRate": 30,
           "background": [0.5, 0.25, 1.0], "ambient": [1.0, 0.5, 0.0]})",
       0, 20, 30, 160, 0xFF4080, 0x0080FF},
      // Integer division truncates toward zero: -100 ticks is frame 0, -300 is frame -1.
      {R"({"animationRangeTicks": [-100, 1000], "ticksPerFrame": 160})", 0, 6, 30, 160, 0x0, 0x0},
      {R"({"animationRangeTicks": [-300, 0], "ticksPerFrame": 160})", -1, 0, 30, 160, 0x0, 0x0},
      // Over-bright components are clamped.
      {R"({"frameRate": 25, "animationRange": [10, 50], "background": [1.2, 1.5, -0.5], "ambient": [1, 1, 1]})", 10, 50,
       25, 192, 0x00FFFF, 0xFFFFFF},
  };
  for (const Case& k : cases) {
    // Each case holds only the value of the "scene" key; the outer object is opened and closed
    // here.
    auto scene = SceneFromJson(std::string(R"({"version": 1, "scene": )") + k.scene + "}");
    ASSERT_TRUE(scene);
    // Created after loading, so only messages from building the record are counted.
    MessageCapture capture;
    ZR_Scene record(scene.get());
    EXPECT_TRUE(capture.messages.empty()) << k.scene;
    EXPECT_EQ(record.type, ZRID_SCENE);
    EXPECT_EQ(record.version, 2);
    EXPECT_EQ(record.firstFrame, k.firstFrame) << k.scene;
    EXPECT_EQ(record.lastFrame, k.lastFrame) << k.scene;
    EXPECT_EQ(record.frameSpeed, k.frameSpeed) << k.scene;
    EXPECT_EQ(record.ticksPerFrame, k.ticksPerFrame) << k.scene;
    EXPECT_EQ(record.background, k.background) << k.scene;
    EXPECT_EQ(record.ambient, k.ambient) << k.scene;
  }
}

TEST(SceneFromHost, FileName) {
  auto unsaved = SceneFromJson(R"({"version": 1})");
  ASSERT_TRUE(unsaved);
  ZR_Scene a(unsaved.get());
  // An unsaved scene has a name that is present but empty, so its terminator is counted: length 1
  // and size 29, against 0 and 28 when there is no interface at all.
  EXPECT_EQ(a.fileName, std::optional<std::string>(""));
  EXPECT_EQ(a.fileNameLength, 1);
  EXPECT_EQ(a.Size(), 29);

  // In a raw string both backslashes reach the JSON parser, which turns each pair into one. The
  // expected literal below gets its single backslashes from the C++ compiler.
  auto saved = SceneFromJson(R"({"version": 1, "scene": {"fileName": "C:\\scenes\\car.max"}})");
  ASSERT_TRUE(saved);
  ZR_Scene b(saved.get());
  EXPECT_EQ(b.fileName, std::optional<std::string>("C:\\scenes\\car.max"));
  EXPECT_EQ(b.fileNameLength, 18);
}

TEST(SceneFromHost, ValuesThatCannotBeExported) {
  struct Case {
    const char* scene;
    std::vector<std::string> messages;
    uint32_t background, ambient;
  };
  const char* env = "Environment Texture maps not supported!\nInformation will not be saved";
  const char* bg = "Animated Background Color not supported!";
  const char* amb = "Animated Ambient Light not supported!";
  // The two colours fail differently. An animated background, or one hidden by an environment map,
  // is stored as 0 even though the scene gives white. An animated ambient light is stored as
  // 0xFFFFFFFF, which differs from plain white, 0xFFFFFF. Where both are reported, the
  // background's message comes first.
  const Case cases[] = {
      {R"({"background": [1, 1, 1], "ambientAnimated": true, "ambient": [1, 1, 1]})", {amb}, 0xFFFFFF, 0xFFFFFFFF},
      {R"({"background": [1, 1, 1], "backgroundAnimated": true, "ambient": [1, 0, 0]})", {bg}, 0x0, 0x0000FF},
      // The environment map wins over the animated background: one message, not two.
      {R"({"background": [1, 1, 1], "backgroundAnimated": true, "environmentMap": "Sky"})", {env}, 0x0, 0x0},
      {R"({"environmentMap": "Sky", "ambientAnimated": true})", {env, amb}, 0x0, 0xFFFFFFFF},
  };
  for (const Case& k : cases) {
    // The map is declared in every case, so that "Sky" can be resolved where a scene refers to it.
    auto scene = SceneFromJson(
        std::string(R"({"version": 1, "maps": [{"name": "Sky", "file": "sky.jpg"}], "scene": )") + k.scene + "}");
    ASSERT_TRUE(scene);
    MessageCapture capture;
    ZR_Scene record(scene.get());
    // Stops the test on a wrong count, since the loop below indexes the captured messages by the
    // expected ones.
    ASSERT_EQ(capture.messages.size(), k.messages.size()) << k.scene;
    for (size_t i = 0; i < k.messages.size(); ++i) {
      EXPECT_EQ(capture.messages[i].caption, "Quorvex Information");
      EXPECT_EQ(capture.messages[i].text, k.messages[i]);
    }
    EXPECT_EQ(record.background, k.background) << k.scene;
    EXPECT_EQ(record.ambient, k.ambient) << k.scene;
  }
}

TEST(SceneFromHost, HostWithoutAFrameLengthGivesFrameZero) {
  auto scene = SceneFromJson(R"({"version": 1, "scene": {"animationRange": [5, 10]}})");
  ASSERT_TRUE(scene);
  // Cleared after loading, so the scene still has its range of 5 to 10. Without a frame length
  // that range cannot be turned into frames, and both ends become 0.
  scene->ticksPerFrame = 0;  // no division by zero
  ZR_Scene record(scene.get());
  EXPECT_EQ(record.firstFrame, 0);
  EXPECT_EQ(record.lastFrame, 0);
  EXPECT_EQ(record.ticksPerFrame, 0);
}

TEST(SceneFromHost, NoInterfaceLeavesZeros) {
  ZR_Scene record(nullptr);
  EXPECT_EQ(record.type, ZRID_SCENE);
  EXPECT_EQ(record.fileNameLength, 0);
  EXPECT_EQ(record.ambient, 0u);
  // With no name there is not even a terminator: 4 bytes of length field and 24 of values.
  EXPECT_EQ(record.Size(), 28);
}

}  // namespace
