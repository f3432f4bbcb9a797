// The stand-in physics module havokplugins.dlu, loaded by name as the exporter loads it.
#include <gtest/gtest.h>

#include "sdk/inode.h"
#include "tests/support/test_support.h"
#include "win32/exports.h"
#include "win32/windows.h"

namespace {

using GroupsFn = int (*)(void**, void**);
using PairsFn = int (*)(INode*, Tab<INode*>*, Tab<INode*>*);

class PhysicsModule : public ::testing::Test {
 protected:
  // The search path must be set before the load, because the module is asked for by its bare name.
  // A fatal assertion here keeps the test body from running, so the tests call both function
  // pointers without checking them again.
  void SetUp() override {
    win32::SetModuleSearchPath(BinaryPath(""));
    module = LoadLibraryA("havokplugins.dlu");
    ASSERT_NE(module, nullptr);
    groups = ExportOf<GroupsFn>(module, "GetEnabledCollisionGroups");
    pairs = ExportOf<PairsFn>(module, "GetDisabledPairsInfo");
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(pairs, nullptr);
  }
  void TearDown() override { win32::SetModuleSearchPath(""); }
  HMODULE module = nullptr;
  GroupsFn groups = nullptr;
  PairsFn pairs = nullptr;
};

TEST_F(PhysicsModule, ReportsTheWorldsCollisionGroups) {
  auto scene = SceneFromJson(R"({"version": 1, "utilities": [{"class": "physicsWorld", "collisionGroups": 5}]})");
  // Each pointer starts out holding its own address, so it is not null. The null checks below
  // therefore prove that the call wrote both outputs.
  void* a = &a;
  void* b = &b;
  EXPECT_EQ(groups(&a, &b), 5);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  // The call takes no scene, so the count has to follow the scene loaded last: 5 groups before, 0
  // now, although the first scene is still held.
  auto empty = SceneFromJson(R"({"version": 1})");
  EXPECT_EQ(groups(&a, &b), 0);
}

TEST_F(PhysicsModule, ReportsACollectionsDisabledPairs) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [
      {"name": "A"}, {"name": "B"}, {"name": "C"},
      {"name": "RB", "object": {"type": "helper", "class": "rigidBodyCollection",
                                "disabledPairs": [["A", "B"], ["C", "A"]]}},
      {"name": "D", "object": {"type": "helper", "class": "dummy"}}]})");
  ASSERT_TRUE(scene);
  Tab<INode*> first, second;
  ASSERT_EQ(pairs(scene->FindNode("RB"), &first, &second), 2);
  // The returned count says how many entries are valid; the tables themselves may be longer.
  ASSERT_GE(first.Count(), 2);
  ASSERT_GE(second.Count(), 2);
  EXPECT_EQ(first[0], scene->FindNode("A"));
  EXPECT_EQ(second[0], scene->FindNode("B"));
  // Entry i of both tables makes one pair, in the order written: ["C", "A"] gives C in first[1]
  // and A in second[1].
  EXPECT_EQ(first[1], scene->FindNode("C"));
  EXPECT_EQ(second[1], scene->FindNode("A"));
  zfree(first);
  zfree(second);

  Tab<INode*> x, y;
  EXPECT_EQ(pairs(scene->FindNode("D"), &x, &y), 0);
  EXPECT_EQ(pairs(scene->FindNode("A"), &x, &y), 0);  // no object at all
  EXPECT_EQ(pairs(nullptr, &x, &y), 0);
  EXPECT_EQ(x.Count(), 0);
}

}  // namespace
