/*
 * Checks the light record from three sides: the text and binary forms of values set by hand,
 * reading good and damaged bytes back, and building a record from the lights of a scene. The
 * hand-made cases start from Fill, and their expected output is put together from TransformText
 * and TransformBytes, which must agree with SetTransform on the identity axes and the translation
 * (1, 2, 3). Reading goes through a temporary file, and the type is consumed before Read is
 * called. The build cases depend on the global unit scale, which a scoped helper changes and
 * restores.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/io.h"
#include "format/messages.h"
#include "format/settings.h"
#include "records/light.h"
#include "tests/support/test_support.h"

namespace {

// A transform named name with the identity axes and the translation (1, 2, 3).
void SetTransform(ZR_NodeTM& tm, const std::string& name) {
  // Only the diagonal and the translation row are set, so the transform passed in has to be a
  // fresh one whose other cells are zero.
  tm.SetName(name.c_str());
  tm.tm[0][0] = tm.tm[1][1] = tm.tm[2][2] = 1;
  tm.tm[3][0] = 1, tm.tm[3][1] = 2, tm.tm[3][2] = 3;
}
// That transform's record in the text form, one level below the light.
std::string TransformText(const std::string& name) {
  return "\t*NODE_TM\n\t{\n\t\t*NODE_NAME\t" + name + "\n\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n" +
         "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n" +
         "\t\t*TM_ROW3 1.000000\t2.000000\t3.000000\n\t}\n";
}
// And in the binary form: header (payload = name length + 52), name, 12 values.
std::string TransformBytes(const std::string& name) {
  // size() leaves out the NUL, hence 53 here. "Spot01" gives 6 + 53 = 59: 4 for the length, 7 for
  // the name and 48 for twelve floats.
  return I32(17) + I32(2) + I32(int32_t(name.size()) + 53) + Str(name) + F32(1) + F32(0) + F32(0) + F32(0) + F32(1) +
         F32(0) + F32(0) + F32(0) + F32(1) + F32(1) + F32(2) + F32(3);
}

// A light with every value set, so that the lines left out are visibly left out.
void Fill(ZR_Light& light, int32_t lightType, bool target) {
  light.SetName("Spot01");
  SetTransform(light.nodeTM, "Spot01");
  // Without a target, hasTarget and targetTM are left as they are, so the light passed in should
  // be new.
  if (target) {
    light.hasTarget = 1;
    SetTransform(light.targetTM, "Spot01.Target");
  }
  light.lightType = lightType;
  light.shadows = 1;
  light.useLight = 1;
  light.spotShape = 1;
  light.color = 0xff;
  light.intensity = 1.5f;
  light.aspect = 1.0f;
  light.hotspot = 43;
  light.falloff = 45;
  light.attenStart = 10;
  light.attenEnd = 100.5f;
  light.targetDistance = 240;
  light.useFarAttenuation = 1;
}

// One row of the text test: a light type and which optional lines it is expected to write.
struct TextCase {
  const char* label;
  int32_t lightType;
  bool target;
  const char* typeLine;  // nullptr: none
  bool hotspotLines;
  bool attenuationLines;
};

// Returns the result of Read, or -1 when the file cannot be opened or does not start with a
// light's type. The distinct value keeps a broken setup from passing as the 0 that the failure
// tests expect. The stream is declared after the directory and so is destroyed before it.
int ReadBack(const std::string& bytes, ZR_Light& light) {
  TempDir dir;
  WriteFile(dir.file("in.zrf"), bytes);
  ZR_Stream stream;
  if (!stream.OpenRead(dir.file("in.zrf").c_str())) return -1;
  int32_t type = 0;
  if (!ReadValue(&stream, type) || type != ZRID_LIGHT) return -1;
  return light.Read(&stream);
}

}  // namespace

TEST(LightRecord, TextLinesByLightType) {
  // The type decides the lines. Type 1 is written as "Target" with or without a target node, and
  // type 3 has no type line. Omni lacks hotspot and falloff, and directional lacks the attenuation
  // range.
  const TextCase cases[] = {
      {"omni", 0, false, "Omni", false, true},
      {"spot with target", 1, true, "Target", true, true},
      {"spot without target", 1, false, "Target", true, true},
      {"directional", 2, false, "Directional", true, false},
      {"ambient", 3, false, nullptr, true, true},
      {"free", 4, false, "Free", true, true},
  };
  for (const TextCase& c : cases) {
    ZR_Light light;
    Fill(light, c.lightType, c.target);
    std::string expected = "*LIGHT\n{\n\t*NODE_NAME\tSpot01\n" + TransformText("Spot01");
    // The target's transform follows the light's own directly, before any light value.
    if (c.target) expected += TransformText("Spot01.Target");
    if (c.typeLine) expected += std::string("\t*LIGHT_TYPE\t") + c.typeLine + "\n";
    expected +=
        "\t*LIGHT_SHADOWS\tMapped\n\t*LIGHT_USELIGHT\t1\n\t*LIGHT_SPOTSHAPE\tCircle\n\t*LIGHT_COLOR\t0xff\n"
        "\t*LIGHT_INTENS\t1.500000\n\t*LIGHT_ASPECT\t1.000000\n";
    if (c.hotspotLines) expected += "\t*LIGHT_HOTSPOT\t43.000000\n\t*LIGHT_FALLOFF\t45.000000\n";
    if (c.attenuationLines) expected += "\t*LIGHT_ATTNSTART\t10.000000\n\t*LIGHT_ATTNEND\t100.500000\n";
    expected += "\t*LIGHT_TDIST\t240.000000\n\t*USE FAR ATTENUATION = \t1\n}\n";
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
      EXPECT_EQ(light.Write(&s), 1) << c.label;
      // Writing must close every level it opened, or the next record in the stream would be
      // indented.
      EXPECT_EQ(s.indentLevel, 0) << c.label;
    });
    EXPECT_EQ(text, CRLF(expected)) << c.label;
  }
}

TEST(LightRecord, TextNamesOfShadowsAndSpotShape) {
  // The remaining shadow value, 1 for "Mapped", is covered by the test above. The light type here
  // is omni, which shows that the spot shape line does not depend on the light being a spot.
  const struct {
    int32_t shadows, spotShape;
    const char* lines;
  } cases[] = {
      {0, 0, "\t*LIGHT_SHADOWS\tOff\n\t*LIGHT_USELIGHT\t0\n\t*LIGHT_SPOTSHAPE\tRect\n"},
      {2, 1, "\t*LIGHT_SHADOWS\tRaytraced\n\t*LIGHT_USELIGHT\t0\n\t*LIGHT_SPOTSHAPE\tCircle\n"},
  };
  for (const auto& c : cases) {
    ZR_Light light;
    Fill(light, 0, false);
    light.shadows = c.shadows;
    light.spotShape = c.spotShape;
    light.useLight = 0;
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { light.Write(&s); });
    EXPECT_NE(text.find(CRLF(c.lines)), std::string::npos) << text;
  }
}

TEST(LightRecord, BinaryWithTarget) {
  ZR_Light light;
  Fill(light, 1, true);
  // 4 + 7 + (12 + 59) + 4 + (12 + 66) + 48
  EXPECT_EQ(light.Size(), 212);
  const std::string expected = I32(5) + I32(3) + I32(212) + Str("Spot01") + TransformBytes("Spot01") + I32(1) +
                               TransformBytes("Spot01.Target") + I32(1) + I32(1) + I32(1) + I32(0xff) + F32(1.5f) +
                               F32(1.0f) + F32(43) + F32(45) + F32(10) + F32(100.5f) + F32(240) + I32(1);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(light.Write(&s), 1); });
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.size(), 12u + 212u);
}

TEST(LightRecord, BinaryWithoutTargetHasNoSecondTransform) {
  ZR_Light light;
  Fill(light, 3, false);
  SetTransform(light.targetTM, "Unused");  // not part of the record without has target
  // 68 + name length 7 + node transform 59
  EXPECT_EQ(light.Size(), 134);
  // Size() also stores its result, and this is the number the header carries. It is 212 less the
  // 78 bytes of the target transform.
  EXPECT_EQ(light.size, 134);
  // The has-target 0 is followed directly by the light type. Type 3 has no type line in text, but
  // the binary form does store the 3.
  const std::string expected = I32(5) + I32(3) + I32(134) + Str("Spot01") + TransformBytes("Spot01") + I32(0) + I32(3) +
                               I32(1) + I32(1) + I32(0xff) + F32(1.5f) + F32(1.0f) + F32(43) + F32(45) + F32(10) +
                               F32(100.5f) + F32(240) + I32(1);
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(light.Write(&s), 1); }), expected);
}

TEST(LightRecord, ReadsBackWhatItWrote) {
  // Both layouts are read, since has-target decides whether a second transform lies between it and
  // the light type.
  for (bool target : {true, false}) {
    ZR_Light light;
    Fill(light, target ? 1 : 2, target);
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { light.Write(&s); });
    ZR_Light back;
    ASSERT_EQ(ReadBack(bytes, back), 1);
    EXPECT_EQ(back.version, 3);
    // Size() is not called in this test, so Write itself has to leave the size in the record.
    EXPECT_EQ(back.size, light.size);
    EXPECT_EQ(*back.name, "Spot01");
    EXPECT_EQ(*back.nodeTM.name, "Spot01");
    EXPECT_EQ(back.nodeTM.tm[3][1], 2.0f);
    EXPECT_EQ(back.hasTarget, target ? 1 : 0);
    // Without a target the second transform must stay untouched, with no name at all rather than
    // an empty one.
    EXPECT_EQ(back.targetTM.name, target ? std::optional<std::string>("Spot01.Target") : std::nullopt);
    EXPECT_EQ(back.lightType, target ? 1 : 2);
    EXPECT_EQ(back.shadows, 1);
    EXPECT_EQ(back.color, 0xffu);
    EXPECT_EQ(back.attenEnd, 100.5f);
    EXPECT_EQ(back.targetDistance, 240.0f);
    EXPECT_EQ(back.useFarAttenuation, 1u);
    // Written again, the same bytes.
    EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { back.Write(&s); }), bytes);
  }
}

TEST(LightRecord, ReadOfVersion2HasNoFarAttenuationField) {
  ZR_Light light;
  Fill(light, 0, false);
  std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { light.Write(&s); });
  // Turns a version 3 record into version 2: bytes 4 to 7 hold the version, and the last four
  // bytes hold the far attenuation flag. The size in the header keeps its old value, 134, and the
  // read succeeds all the same.
  bytes.replace(4, 4, I32(2));
  bytes.resize(bytes.size() - 4);
  ZR_Light back;
  ASSERT_EQ(ReadBack(bytes, back), 1);
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.targetDistance, 240.0f);
  // Fill wrote a 1, so the 0 shows that the field was left at its default.
  EXPECT_EQ(back.useFarAttenuation, 0u);
}

TEST(LightRecord, ReadFailures) {
  ZR_Light light;
  Fill(light, 1, true);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { light.Write(&s); });
  // The first cut leaves two bytes of the last four-byte value. The second ends 20 bytes into the
  // target transform, after its header, the name length and four characters of the name. The third
  // puts an unsupported version 9 into otherwise intact bytes.
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"cut in the last field", bytes.substr(0, bytes.size() - 2)},
      {"cut in the target transform", bytes.substr(0, 12 + 4 + 7 + 71 + 4 + 20)},
      {"unknown version", bytes.substr(0, 4) + I32(9) + bytes.substr(8)},
  };
  for (const auto& c : cases) {
    MessageCapture capture;
    ZR_Light back;
    EXPECT_EQ(ReadBack(c.bytes, back), 0) << c.label;
    ASSERT_FALSE(capture.messages.empty()) << c.label;
    // The light's own message has to come last. Earlier ones are allowed, because a nested
    // transform may report its failure first.
    EXPECT_EQ(capture.messages.back().caption, "Quorvex Error") << c.label;
    EXPECT_EQ(capture.messages.back().text.rfind("Error Reading ZR_Light Data", 0), 0u) << c.label;
  }
}

namespace {

// Lengths scaled by factor while it lives.
struct UnitScale {
  // Saves the old value before changing the global, and the destructor restores it even when an
  // ASSERT leaves the test early.
  explicit UnitScale(double factor) : saved(unitScale) { unitScale = factor; }
  ~UnitScale() { unitScale = saved; }
  double saved;
};

// Values left out of a light show up as defaults in the cases below: white, intensity 1, hotspot
// 43, falloff 45 and a target distance of 240 before scaling. Spot01 names a target node that
// comes later in the list and has no object.
const char* kLightScene = R"({"version": 1, "nodes": [
  {"name": "Omni01", "object": {"type": "light", "kind": "omni", "color": [1, 1, 1], "hotspot": 10,
   "falloff": 20, "farAttenuation": {"use": true, "start": 5, "end": 50}, "shadows": "map"}},
  {"name": "Sun", "object": {"type": "light", "kind": "directional", "color": [1, 0, 0], "hotspot": 10,
   "falloff": 20, "farAttenuation": {"use": true, "start": 5, "end": 50}}},
  {"name": "Fill", "object": {"type": "light", "kind": "ambient", "color": [0, 0, 1], "intensity": 0.5}},
  {"name": "Spot01", "target": "Spot01.Target", "transform": {"position": [10, 20, 30]},
   "object": {"type": "light", "kind": "spot", "color": [1.5, 0.5, -0.2], "spotShape": "rect", "on": false,
              "shadows": "raytraced", "aspect": 1.25, "targetDistance": 100}},
  {"name": "Spot01.Target", "transform": {"position": [1, 2, 3]}},
  {"name": "Spot02", "object": {"type": "light", "kind": "spot",
   "farAttenuation": {"use": false, "start": 5, "end": 50}}}
]})";

// The values expected of one scene light. The rows are filled by position, so the order of these
// fields must match them.
struct BuildCase {
  const char* node;
  int32_t lightType, hasTarget, shadows, useLight, spotShape;
  uint32_t color;
  float intensity, aspect, hotspot, falloff;
  uint32_t useFar;
  float attenStart, attenEnd, targetDistance;
};

}  // namespace

TEST(LightRecord, BuiltFromTheHostLight) {
  auto scene = SceneFromJson(kLightScene);
  ASSERT_TRUE(scene);
  // A factor other than 1 tells scaled values from unscaled ones: the default target distance
  // gives 240 * 2.5 = 600 and Spot01 gives 100 * 2.5 = 250, while an attenuation end of 50 must
  // not become 125.
  UnitScale scale(2.5);
  const BuildCase cases[] = {
      // Omni: no hotspot or falloff taken; white.
      {"Omni01", 0, 0, 1, 1, 1, 0xffffff, 1, 1, 0, 0, 1, 5, 50, 600},
      // Directional: far attenuation never taken; red.
      {"Sun", 2, 0, 0, 1, 1, 0xff, 1, 1, 10, 20, 0, 0, 0, 600},
      // Ambient: blue.
      {"Fill", 3, 0, 0, 1, 1, 0xff0000, 0.5f, 1, 43, 45, 0, 0, 0, 600},
      // Over-bright red gives full red (not 383's low byte 0x7f), 0.5 rounds up to 0x80, a
      // negative blue gives none.
      {"Spot01", 1, 1, 2, 0, 0, 0x0080ff, 1, 1.25f, 43, 45, 0, 0, 0, 250},
      // Far attenuation off: its values are not taken.
      {"Spot02", 1, 0, 0, 1, 1, 0xffffff, 1, 1, 43, 45, 0, 0, 0, 600},
  };
  for (const BuildCase& c : cases) {
    INode* node = scene->FindNode(c.node);
    ASSERT_TRUE(node) << c.node;
    ZR_Light light(node, node->EvalWorldState(0).obj, 0);
    EXPECT_EQ(light.type, 5) << c.node;
    EXPECT_EQ(light.version, 3) << c.node;
    EXPECT_EQ(light.name, std::optional<std::string>(c.node));
    // The length counts the NUL, so "Omni01" gives 7.
    EXPECT_EQ(light.nameLength, int32_t(std::string(c.node).size() + 1)) << c.node;
    EXPECT_EQ(light.nodeTM.name, std::optional<std::string>(c.node));
    EXPECT_EQ(light.lightType, c.lightType) << c.node;
    EXPECT_EQ(light.hasTarget, c.hasTarget) << c.node;
    EXPECT_EQ(light.shadows, c.shadows) << c.node;
    EXPECT_EQ(light.useLight, c.useLight) << c.node;
    EXPECT_EQ(light.spotShape, c.spotShape) << c.node;
    EXPECT_EQ(light.color, c.color) << c.node;
    EXPECT_FLOAT_EQ(light.intensity, c.intensity) << c.node;
    EXPECT_FLOAT_EQ(light.aspect, c.aspect) << c.node;
    EXPECT_FLOAT_EQ(light.hotspot, c.hotspot) << c.node;
    EXPECT_FLOAT_EQ(light.falloff, c.falloff) << c.node;
    EXPECT_EQ(light.useFarAttenuation, c.useFar) << c.node;
    // Attenuation stays in scene units; the target distance is scaled.
    EXPECT_FLOAT_EQ(light.attenStart, c.attenStart) << c.node;
    EXPECT_FLOAT_EQ(light.attenEnd, c.attenEnd) << c.node;
    EXPECT_FLOAT_EQ(light.targetDistance, c.targetDistance) << c.node;
    // The binary form ends with these values as they are: zeros where nothing was taken.
    const std::string tail = I32(c.lightType) + I32(c.shadows) + I32(c.useLight) + I32(int32_t(c.color)) +
                             F32(c.intensity) + F32(c.aspect) + F32(c.hotspot) + F32(c.falloff) + F32(c.attenStart) +
                             F32(c.attenEnd) + F32(c.targetDistance) + I32(int32_t(c.useFar));
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { light.Write(&s); });
    // Guards the subtraction below, which would wrap round if the record were shorter than the
    // tail.
    ASSERT_GE(bytes.size(), tail.size());
    // Compares the last 48 bytes, so the names and transforms before them, which differ in length,
    // need not be rebuilt here.
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail) << c.node;
  }
}

TEST(LightRecord, TargetTransformIsTheTargetNodes) {
  auto scene = SceneFromJson(kLightScene);
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("Spot01");
  ASSERT_TRUE(node);
  ZR_Light light(node, node->EvalWorldState(0).obj, 0);
  ASSERT_EQ(light.hasTarget, 1);
  EXPECT_EQ(light.targetTM.name, std::optional<std::string>("Spot01.Target"));
  // Row 3 holds the position of the target node, (1, 2, 3). The light itself sits at z = 30, so a
  // mix-up of the two nodes would show.
  EXPECT_FLOAT_EQ(light.targetTM.tm[3][0], 1);
  EXPECT_FLOAT_EQ(light.targetTM.tm[3][1], 2);
  EXPECT_FLOAT_EQ(light.targetTM.tm[3][2], 3);
  EXPECT_FLOAT_EQ(light.nodeTM.tm[3][2], 30);
  // 4 + 7 + (12 + 59) + 4 + (12 + 66) + 48
  EXPECT_EQ(light.Size(), 212);

  INode* free = scene->FindNode("Spot02");
  ZR_Light untargeted(free, free->EvalWorldState(0).obj, 0);
  // Spot02 is a spot too, but it names no target, so the second transform stays empty and does not
  // count towards the size.
  EXPECT_FALSE(untargeted.targetTM.name);
  // 68 + 7 + 59
  EXPECT_EQ(untargeted.Size(), 134);
}
