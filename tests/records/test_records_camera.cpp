/*
 * Tests the camera record from both ends: what it writes, what it reads back, and how it is built
 * from a scene's camera node. The first three tests share one hand-filled camera, with or without
 * a target, while the expected text and bytes are spelled out separately by the transform helpers,
 * so a change in layout shows up as a mismatch. The last test loads a small scene and changes the
 * global unit scale, which it has to put back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/io.h"
#include "format/settings.h"
#include "records/camera.h"
#include "tests/support/test_support.h"

namespace {

// The identity axes with the translation (0, -5, 2.5).
void SetTransform(ZR_NodeTM& tm, const std::string& name) {
  tm.SetName(name.c_str());
  // Only the non-zero cells are set; the others must already be 0 in a new transform, as the
  // expected text and bytes show them as zeros. Row 3 holds the translation.
  tm.tm[0][0] = tm.tm[1][1] = tm.tm[2][2] = 1;
  tm.tm[3][1] = -5, tm.tm[3][2] = 2.5f;
}
// The block is indented by one tab because it sits inside the camera's braces. Lines end in a
// plain line feed here; the caller converts the whole text with CRLF.
std::string TransformText(const std::string& name) {
  return "\t*NODE_TM\n\t{\n\t\t*NODE_NAME\t" + name + "\n\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n" +
         "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n" +
         "\t\t*TM_ROW3 0.000000\t-5.000000\t2.500000\n\t}\n";
}
std::string TransformBytes(const std::string& name) {
  // The third number is the size of what follows it: 4 for the name's length field, the name with
  // its NUL, and 12 floats of 4 bytes, so name length + 1 + 52. "Cam01" gives 58 and
  // "Cam01.Target" gives 65.
  std::string bytes = I32(17) + I32(2) + I32(int32_t(name.size()) + 53) + Str(name);
  for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -5.0f, 2.5f}) bytes += F32(v);
  return bytes;
}

// Without a target, targetTM is left untouched, and the read test relies on its name then being
// absent.
void Fill(ZR_Camera& camera, bool target) {
  camera.SetName("Cam01");
  SetTransform(camera.nodeTM, "Cam01");
  if (target) {
    camera.hasTarget = 1;
    SetTransform(camera.targetTM, "Cam01.Target");
  }
  camera.manualClip = 1;
  camera.hither = 1.5f;
  camera.yon = 1000;
  camera.nearRange = 0;
  camera.farRange = 500.25f;
  camera.fov = 0.785398f;
  camera.targetDistance = 160;
}

}  // namespace

TEST(CameraRecord, BothFormsFreeAndTarget) {
  for (bool target : {false, true}) {
    ZR_Camera camera;
    Fill(camera, target);
    // 48 + name length 6 + node transform 58, and 12 + 65 more for the target's transform.
    const int size = target ? 48 + 6 + 58 + 12 + 65 : 48 + 6 + 58;
    // The 48 is 4 for the name's length field, 12 for the node transform's header, 4 for the
    // target flag and 28 for the clip flag and six floats. The totals are 112 free and 189 with a
    // target; the camera's own 12-byte header is not counted.
    EXPECT_EQ(camera.Size(), size);

    // The manual clip flag has no line in the text form; only the binary form carries it.
    std::string text = std::string("*CAMERA\n{\n\t*NODE_NAME\tCam01\n\t*CAMERA_TYPE\t") + (target ? "Target" : "Free") +
                       "\n" + TransformText("Cam01");
    if (target) text += TransformText("Cam01.Target");
    text +=
        "\t*CAMERA_HITHER\t1.500000\n\t*CAMERA_YON\t1000.000000\n\t*CAMERA_NEAR\t0.000000\n"
        "\t*CAMERA_FAR\t500.250000\n\t*CAMERA_FOV\t0.785398\n\t*CAMERA_TDIST\t160.000000\n}\n";
    EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(camera.Write(&s), 1); }), CRLF(text));

    // The target flag comes right before the place of the target's transform, so a reader knows
    // whether one follows.
    std::string bytes = I32(4) + I32(2) + I32(size) + Str("Cam01") + TransformBytes("Cam01") + I32(target ? 1 : 0);
    if (target) bytes += TransformBytes("Cam01.Target");
    bytes += I32(1) + F32(1.5f) + F32(1000) + F32(0) + F32(500.25f) + F32(0.785398f) + F32(160);
    EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(camera.Write(&s), 1); }), bytes);
  }
}

TEST(CameraRecord, ReadsBackWhatItWrote) {
  for (bool target : {false, true}) {
    ZR_Camera camera;
    Fill(camera, target);
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { camera.Write(&s); });
    TempDir dir;
    WriteFile(dir.file("in.zrf"), bytes);
    ZR_Stream stream;
    ASSERT_EQ(stream.OpenRead(dir.file("in.zrf").c_str()), 1);
    // The type number is read here because the record's Read starts after it; without this step
    // every field would be taken 4 bytes too early.
    int32_t type = 0;
    ASSERT_EQ(ReadValue(&stream, type), 1);
    EXPECT_EQ(type, 4);
    ZR_Camera back;
    ASSERT_EQ(back.Read(&stream), 1);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(back.hasTarget, target ? 1 : 0);
    EXPECT_EQ(back.targetTM.name, target ? std::optional<std::string>("Cam01.Target") : std::nullopt);
    EXPECT_EQ(back.manualClip, 1);
    EXPECT_EQ(back.farRange, 500.25f);
    EXPECT_EQ(back.targetDistance, 160.0f);
    // Writing the copy again covers the fields that are not compared one by one above.
    EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { back.Write(&s); }), bytes);
  }
}

TEST(CameraRecord, FailuresNameTheCamera) {
  ZR_Camera camera;
  Fill(camera, true);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { camera.Write(&s); });
  TempDir dir;
  // Six bytes off the end remove the whole target distance and half of the field of view, so the
  // read breaks inside the last fields, after the name and transforms.
  WriteFile(dir.file("cut.zrf"), bytes.substr(0, bytes.size() - 6));
  // The capture is opened outside the block so that its messages can still be checked once the
  // stream and the record are gone.
  MessageCapture capture;
  {
    ZR_Stream stream;
    ASSERT_EQ(stream.OpenRead(dir.file("cut.zrf").c_str()), 1);
    int32_t type = 0;
    ReadValue(&stream, type);
    ZR_Camera back;
    EXPECT_EQ(back.Read(&stream), 0);
  }
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
  EXPECT_EQ(capture.messages[0].text.rfind("Error Reading ZR_Camera Data", 0), 0u) << capture.messages[0].text;
  EXPECT_NE(capture.messages[0].text.find("cut.zrf"), std::string::npos) << capture.messages[0].text;
}

TEST(CameraRecord, BuiltFromTheHostCamera) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "CamFree", "object": {"type": "camera", "fov": 60, "manualClip": false, "hither": 5, "yon": 500,
     "environmentRange": [10, 900], "targetDistance": 100}},
    {"name": "CamTarget", "target": "CamTarget.Target", "object": {"type": "camera", "fov": 45,
     "manualClip": true, "hither": 2, "yon": 800, "environmentRange": [10, 900], "targetDistance": 50}},
    {"name": "CamTarget.Target", "transform": {"position": [0, 0, -4]}}
  ]})");
  ASSERT_TRUE(scene);
  // Saves the global scale before it is changed and restores it on every way out, including the
  // early return of a failed ASSERT.
  struct Restore {
    double saved = unitScale;
    ~Restore() { unitScale = saved; }
  } restore;
  unitScale = 2.0;
  // With a scale of 2, the expected lengths are twice the scene's: yon 800 becomes 1600.
  // CamTarget's distance of 100 comes from the camera object's 50, not from where the target node
  // stands.
  const struct {
    const char* node;
    int32_t hasTarget, manualClip;
    float hither, yon, fovDegrees, targetDistance;
    int size;
  } cases[] = {
      // Clipping off: no clip distances, whatever the camera holds. 48 + 8 + 60.
      {"CamFree", 0, 0, 0, 0, 60, 200, 116},
      // 4 + 10 + (12 + 62) + 4 + (12 + 69) + 28.
      {"CamTarget", 1, 1, 4, 1600, 45, 100, 201},
  };
  for (const auto& c : cases) {
    INode* node = scene->FindNode(c.node);
    ASSERT_TRUE(node) << c.node;
    ZR_Camera camera(node, node->EvalWorldState(0).obj, 0);
    EXPECT_EQ(camera.type, 4);
    EXPECT_EQ(camera.version, 2);
    EXPECT_EQ(camera.name, std::optional<std::string>(c.node));
    EXPECT_EQ(camera.hasTarget, c.hasTarget) << c.node;
    EXPECT_EQ(camera.manualClip, c.manualClip) << c.node;
    EXPECT_FLOAT_EQ(camera.hither, c.hither) << c.node;
    EXPECT_FLOAT_EQ(camera.yon, c.yon) << c.node;
    // The environment ranges and the target distance are lengths; the field of view is not.
    EXPECT_FLOAT_EQ(camera.nearRange, 20) << c.node;
    EXPECT_FLOAT_EQ(camera.farRange, 1800) << c.node;
    // The scene gives degrees and the record holds radians: 60 becomes about 1.0472, untouched by
    // the unit scale.
    EXPECT_NEAR(camera.fov, c.fovDegrees * 3.14159265 / 180, 1e-6) << c.node;
    EXPECT_FLOAT_EQ(camera.targetDistance, c.targetDistance) << c.node;
    EXPECT_EQ(camera.Size(), c.size) << c.node;
  }
  INode* node = scene->FindNode("CamTarget");
  ZR_Camera camera(node, node->EvalWorldState(0).obj, 0);
  EXPECT_EQ(camera.targetTM.name, std::optional<std::string>("CamTarget.Target"));
  // The target node's z of -4 times the scale of 2.
  EXPECT_FLOAT_EQ(camera.targetTM.tm[3][2], -8);  // translation in export units too
}
