// User-defined properties: "key = value" lines, keys without regard to case, a missing key
// reports false and leaves the value as it was.
#include <gtest/gtest.h>

#include "host/scene.h"
#include "tests/support/test_support.h"

namespace {

TEST(HostUserProps, GettersParseKeyValueLines) {
  // The lines vary the spacing around the key and the value. Only the first "=" splits a line, so
  // Note gives "a = b"; a line without one defines no key.
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "P",
      "userProps": "Mass = 2.5\r\n  proxy_geometry=Box01 \r\nCount = 7\r\nNote = a = b\r\nEmpty =\r\nbare line"}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("P");
  struct Case {
    const char* key;
    bool found;
    const char* text;  // GetUserPropString
  } strings[] = {
      {"Mass", true, "2.5"},         {"MASS", true, "2.5"},    {"Proxy_Geometry", true, "Box01"},
      {"count", true, "7"},          {"Note", true, "a = b"},  {"Empty", true, ""},
      {"Missing", false, "kept"},    {"bare line", false, "kept"}, {"Mas", false, "kept"},
  };
  for (const Case& c : strings) {
    SCOPED_TRACE(c.key);
    // Reset in each round, so a lookup that fails must leave "kept" behind.
    TSTR value = "kept";
    EXPECT_EQ(node->GetUserPropString(c.key, value), c.found ? TRUE : FALSE);
    EXPECT_EQ(value, c.text);
  }

  float f = -1.0f;
  EXPECT_TRUE(node->GetUserPropFloat("mass", f));
  EXPECT_FLOAT_EQ(f, 2.5f);
  int i = -1;
  EXPECT_TRUE(node->GetUserPropInt("COUNT", i));
  EXPECT_EQ(i, 7);
  // Missing keys and values that are no numbers leave the value.
  f = -1.0f, i = -1;
  EXPECT_FALSE(node->GetUserPropFloat("Missing", f));
  EXPECT_FALSE(node->GetUserPropFloat("Proxy_Geometry", f));
  EXPECT_FALSE(node->GetUserPropInt("Empty", i));
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(i, -1);
}

// Zeta stands before Mass and Count, so a result sorted by key would fail. Numbers and true become
// plain text, and CR LF stands between lines but not after the last.
TEST(HostUserProps, ObjectFormBecomesLinesInFileOrder) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "P",
      "userProps": {"Zeta": "last", "Mass": 2.5, "Count": 3, "Proxy_Geometry": "Box01", "Flag": true}}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("P");
  TSTR text;
  node->GetUserPropBuffer(text);
  EXPECT_EQ(text, "Zeta = last\r\nMass = 2.5\r\nCount = 3\r\nProxy_Geometry = Box01\r\nFlag = true");
  int count = 0;
  // The generated lines go through the same lookup, again without regard to case.
  EXPECT_TRUE(node->GetUserPropInt("count", count));
  EXPECT_EQ(count, 3);
}

}  // namespace
