// User-defined properties: "key = value" lines, keys without regard to case, a missing key
// reports false and leaves the value as it was.
#include <gtest/gtest.h>

#include <climits>

#include "host/scene/scene.h"
#include "tests/support/test_support.h"

namespace {

TEST(HostUserProps, GettersParseKeyValueLines) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "P",
      "userProps": "Mass = 2.5\r\n  proxy_geometry=Box01 \r\nCount = 7\r\nNote = a = b\r\nEmpty =\r\nbare line"}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("P");
  struct Case {
    const char* key;
    bool found;
    const char* text;  // GetUserPropString
  } strings[] = {
      {"Mass", true, "2.5"},      {"MASS", true, "2.5"},        {"Proxy_Geometry", true, "Box01"},
      {"count", true, "7"},       {"Note", true, "a = b"},      {"Empty", true, ""},
      {"Missing", false, "kept"}, {"bare line", false, "kept"}, {"Mas", false, "kept"},
  };
  for (const Case& c : strings) {
    SCOPED_TRACE(c.key);
    TSTR value = "kept";
    EXPECT_EQ(node->GetUserPropString(c.key, value), c.found ? TRUE : FALSE);
    EXPECT_EQ(value, c.text);
  }

  // A missing key reports false and leaves the value as it was.
  float f = -1.0f;
  int i = -1;
  EXPECT_FALSE(node->GetUserPropFloat("Missing", f));
  EXPECT_FALSE(node->GetUserPropInt("bare line", i));
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(i, -1);
}

// The number getters report whether the node has the key; the value is the number the text
// starts with, as C's atoi and atof read it (0 when it starts with none).
TEST(HostUserProps, NumberGettersReadTheLeadingNumberOfAPresentKey) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "P",
      "userProps": "Mass = 2.5\r\nCount = 7\r\nTilt = -3\r\nBig = 1e3\r\nUnit = 12kg\r\nProxy = Box01\r\nEmpty =\r\nHuge = 99999999999"}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("P");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
  } cases[] = {
      {"mass", 2, 2.5f},   {"COUNT", 7, 7.0f}, {"Tilt", -3, -3.0f}, {"Big", 1, 1000.0f},
      {"Unit", 12, 12.0f}, {"Proxy", 0, 0.0f}, {"Empty", 0, 0.0f},  {"Huge", INT_MAX, 99999999999.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int i = -1;
    float f = -1.0f;
    EXPECT_TRUE(node->GetUserPropInt(c.key, i));
    EXPECT_TRUE(node->GetUserPropFloat(c.key, f));
    EXPECT_EQ(i, c.asInt);
    EXPECT_EQ(f, c.asFloat);
  }
}

// Numbers become the text they are written as (elsewhere in the file they stay numbers).
TEST(HostUserProps, ObjectFormBecomesLinesInFileOrder) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "P",
      "userProps": {"Zeta": "last", "Mass": 2.5, "Count": 3, "Proxy_Geometry": "Box01", "Flag": true,
                    "Scale": 2.50, "Big": 1e3, "Tiny": -0.125E-2, "Huge": 123456789012345678901234567890},
      "transform": {"position": [2.50, 0, 0]}}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("P");
  TSTR text;
  node->GetUserPropBuffer(text);
  EXPECT_EQ(text,
            "Zeta = last\r\nMass = 2.5\r\nCount = 3\r\nProxy_Geometry = Box01\r\nFlag = true\r\n"
            "Scale = 2.50\r\nBig = 1e3\r\nTiny = -0.125E-2\r\nHuge = 123456789012345678901234567890");
  int count = 0;
  EXPECT_TRUE(node->GetUserPropInt("count", count));
  EXPECT_EQ(count, 3);
  float scale = 0;
  EXPECT_TRUE(node->GetUserPropFloat("Scale", scale));
  EXPECT_EQ(scale, 2.5f);
  EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(2.5f, 0, 0));
}

}  // namespace
