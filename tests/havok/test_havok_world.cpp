// The Havok world: which scenes have one, the settings read from the world utility, the
// collision-group count asked of the physics module, and the simulation record in both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_driver.h"
#include "format/settings.h"
#include "havok/simulation.h"
#include "havok/world.h"
#include "tests/support/havok_records.h"
#include "tests/support/havok_support.h"
#include "tests/support/test_support.h"

namespace {

using havok_test::ModuleFolder;

// Makes one helper node as JSON. The children are further nodes joined by commas, so calls can be
// nested to build a tree.
std::string Helper(const std::string& name, const std::string& cls, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "object": {"type": "helper", "class": ")" + cls + R"("}, "children": [)" +
         children + "]}";
}

// The world utility with every setting; drag and deactivator as given.
std::string World(int includeDrag, int includeDeactivator, int groups = 3) {
  // Parameters are keyed by block number and then by parameter number: gravity is entry 14 of
  // block 1, everything else is in block 3. Entry 41, for example, comes back as the world scale
  // 1.5, and entry 50 as 2 updates per time step. The values are present even when a switch is 0.
  return R"({"class": "physicsWorld", "collisionGroups": )" + std::to_string(groups) +
         R"(, "paramBlocks": {"1": {"14": [0, 0, -9.8]}, "3": {"35": )" + std::to_string(includeDrag) +
         R"(, "36": 0.1, "37": 0.05, "39": 0.1, "40": 1, "41": 1.5, "47": )" + std::to_string(includeDeactivator) +
         R"(, "48": 0.2, "49": 0.8, "50": 2, "53": 1}}})";
}

// Without the second argument the scene has no utilities, and so no world settings to find.
std::string Scene(const std::string& nodes, const std::string& utilities = "") {
  return R"({"version": 1, "nodes": [)" + nodes + R"(], "utilities": [)" + utilities + "]}";
}

class HavokWorld : public testing::Test {
 protected:
  // The tests set globals such as unitScale and exportSettings.direct3DFormat and do not put them
  // back themselves. They rely on this member, which is made anew with the fixture for each test.
  ScopedExportDefaults defaults;
};

// Keeps the order of the table, so comparing the names also checks the order in which the nodes
// were gathered.
std::vector<std::string> NodeNames(const Tab<INode*>& table) {
  std::vector<std::string> names;
  for (int i = 0; i < table.Count(); ++i) names.push_back(table[i]->GetName());
  return names;
}

}  // namespace

// Each scene has the world utility and a box, so the helper's class alone decides. A deformable
// collection is tabled when a world exists, as the next test shows, but does not bring one about.
TEST_F(HavokWorld, OnlyTheFirstFourHavokClassesMakeAWorld) {
  struct Case {
    const char* helper;
    bool world;
  } cases[] = {
      {"rigidBodyCollection", true},
      {"clothCollection", true},
      {"softBodyCollection", true},
      {"ropeCollection", true},
      {"deformableCollection", false},
      {"constraintSolver", false},
      {"dummy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    // The folder must be set up before the world is gathered, as gathering is what may load the
    // module from it.
    ModuleFolder folder(ModuleFolder::StandIn);
    const std::string box = R"({"name": "Box", "object": {"type": "box"}})";
    auto scene = SceneFromJson(Scene(Helper("H", c.helper) + ", " + box, World(1, 1)));
    MessageCapture capture;
    EXPECT_EQ(GatherHavokWorld() != nullptr, c.world);
    // Without a world the physics module is not asked, so not even loaded.
    EXPECT_EQ(folder.Loaded(), c.world);
    EXPECT_TRUE(capture.messages.empty());
  }
}

// The walk visits Group, RB1, Rope1, Cloth1, RB2, Deform1 and Soft1. RB1 therefore comes before
// RB2 in their table, and Rope1 is found although it hangs below another collection.
TEST_F(HavokWorld, NodesAreTabledByClassInDepthFirstOrder) {
  // No module is present at all, which does not keep the nodes from being tabled.
  ModuleFolder folder(ModuleFolder::Nothing);
  auto scene =
      SceneFromJson(Scene(Helper("Group", "dummy",
                                 Helper("RB1", "rigidBodyCollection", Helper("Rope1", "ropeCollection")) + ", " +
                                     Helper("Cloth1", "clothCollection")) +
                              ", " + Helper("RB2", "rigidBodyCollection") + ", " +
                              Helper("Deform1", "deformableCollection") + ", " + Helper("Soft1", "softBodyCollection"),
                          World(0, 0)));
  const auto info = GatherHavokWorld();
  ASSERT_TRUE(info);
  EXPECT_EQ(NodeNames(info->havokNodes[kRigidBodyCollections]), (std::vector<std::string>{"RB1", "RB2"}));
  EXPECT_EQ(NodeNames(info->havokNodes[kSecondHavokClass]), (std::vector<std::string>{"Cloth1"}));
  EXPECT_EQ(NodeNames(info->havokNodes[kThirdHavokClass]), (std::vector<std::string>{"Soft1"}));
  EXPECT_EQ(NodeNames(info->havokNodes[kFourthHavokClass]), (std::vector<std::string>{"Rope1"}));
  EXPECT_EQ(NodeNames(info->havokNodes[kFifthHavokClass]), (std::vector<std::string>{"Deform1"}));
}

// The utility holds the same drag and deactivator values in every case. The zeros expected with a
// switch off thus show that the values were skipped, not that they were missing.
TEST_F(HavokWorld, DragAndDeactivatorValuesOnlyWhenSwitchedOn) {
  struct Case {
    int includeDrag, includeDeactivator;
    uint8_t drag, deactivator;
    float linear, angular, shortFrequency, longFrequency;
  } cases[] = {
      {0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
      {1, 0, 1, 0, 0.1f, 0.05f, 0.0f, 0.0f},
      {0, 1, 0, 1, 0.0f, 0.0f, 0.2f, 0.8f},
      {5, 5, 1, 1, 0.1f, 0.05f, 0.2f, 0.8f},  // any non-zero value switches on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.includeDrag) + " " + std::to_string(c.includeDeactivator));
    ModuleFolder folder(ModuleFolder::StandIn);
    auto scene = SceneFromJson(Scene(Helper("RB", "rigidBodyCollection"), World(c.includeDrag, c.includeDeactivator)));
    const auto info = GatherHavokWorld();
    ASSERT_TRUE(info);
    // Any non-zero switch is stored as 1, so 5 does not reach the record.
    EXPECT_EQ(info->includeDrag, c.drag);
    EXPECT_EQ(info->linearDrag, c.linear);
    EXPECT_EQ(info->angularDrag, c.angular);
    EXPECT_EQ(info->includeDeactivator, c.deactivator);
    EXPECT_EQ(info->shortFrequency, c.shortFrequency);
    EXPECT_EQ(info->longFrequency, c.longFrequency);
    // The rest whatever the switches.
    EXPECT_EQ(info->gravity[2], -9.8f);
    EXPECT_EQ(info->tolerance, 0.1f);
    EXPECT_EQ(info->resolver, 1);
    EXPECT_EQ(info->worldScale, 1.5f);
    EXPECT_EQ(info->updatesPerTimeStep, 2.0f);
    EXPECT_EQ(info->useFastSubspace, 1);
    EXPECT_EQ(info->collisionGroupCount, 3);
  }
}

// Seven groups, unlike the default of 3 used elsewhere. A module without the exports and a missing
// module give the same answer, -1, and neither is reported to the user.
TEST_F(HavokWorld, CollisionGroupCountComesFromThePhysicsModule) {
  struct Case {
    ModuleFolder::Content content;
    int32_t count;
  } cases[] = {{ModuleFolder::StandIn, 7}, {ModuleFolder::WithoutExports, -1}, {ModuleFolder::Nothing, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.content));
    ModuleFolder folder(c.content);
    auto scene = SceneFromJson(Scene(Helper("RB", "rigidBodyCollection"), World(1, 1, 7)));
    MessageCapture capture;
    const auto info = GatherHavokWorld();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->collisionGroupCount, c.count);
    EXPECT_EQ(info->gravity[2], -9.8f);  // nothing else changes
    EXPECT_TRUE(capture.messages.empty());
  }
}

// A missing utility is not a failure: the user gets one message, and a record is still made, with
// every setting zero.
TEST_F(HavokWorld, WithoutTheWorldUtilityTheRecordHoldsZeroSettings) {
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = SceneFromJson(Scene(Helper("RB", "rigidBodyCollection")));
  MessageCapture capture;
  const auto info = GatherHavokWorld();
  ASSERT_TRUE(info);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].caption, "Quorvex Information");
  EXPECT_EQ(capture.messages[0].text,
            "Havok World settings not found!\nThe world record is written with zero settings");
  EXPECT_EQ(info->collisionGroupCount, 0);  // the stand-in module finds no world either

  ZR_ObjectList objects;
  // Must succeed before the list's head is looked at, since the record examined below is the one
  // added here.
  ASSERT_TRUE(AddHavokRecords(objects, info.get()));
  ASSERT_NE(objects.head, nullptr);
  EXPECT_EQ(objects.head->type, ZRID_HAVOK_SIMOBJECT);
  // Skips the 12 header bytes. What remains is the four-byte length 0 of the absent name and 51
  // bytes of settings, 55 in all, the same payload size as in the test of a filled record.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { objects.head->Write(&s); }).substr(12),
            I32(0) + std::string(51, '\0'));
  // Without a world there is nothing to add, and the result says so.
  EXPECT_FALSE(AddHavokRecords(objects, nullptr));
}

TEST_F(HavokWorld, SimulationRecordInBothForms) {
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = SceneFromJson(Scene(Helper("RB", "rigidBodyCollection"), World(1, 1)));
  const auto info = GatherHavokWorld();
  ASSERT_TRUE(info);
  // Set after gathering, so the factor can only come in when the record is made or written.
  // Gravity goes from -9.8 to -19.6 and the tolerance from 0.1 to 0.2, while the world scale stays
  // at 1.5.
  unitScale = 2.0;
  ZR_HavokSimulation world(*info);
  // Gravity and tolerance are lengths; the world scale is not.
  EXPECT_EQ(WrittenBytes(world, Text), CRLF("*ZRID_HAVOK_SIMOBJECT\n{\n"
                                            "\t*NODE_NAME\t(null)\n"
                                            "\t*GRAVITY\t0.000000 0.000000 -19.600000\n"
                                            "\t*WORLDSCALE\t1.500000\n"
                                            "\t*SIMTOLERANCE\t0.200000\n"
                                            "\t*RESOLVER\t1\n"
                                            "\t*INCLUDE_DRAG\t1\n"
                                            "\t*LINEAR_DRAG\t0.100000\n"
                                            "\t*ANGULAR_DRAG\t0.050000\n"
                                            "\t*INCLUDE_DEACTIVATOR\t1\n"
                                            "\t*SHORTFREQ\t0.200000\n"
                                            "\t*LONGFREQ\t0.800000\n"
                                            "\t*USE_FAST_SUBSPACE\t1\n"
                                            "\t*UPDATES_PER_TIMESTEP\t2.000000\n"
                                            "\t*NUM_COLLISION_PAIRS\t3\n"
                                            "}\n"));
  // 55 payload bytes: the flags are single bytes, so what follows them is not aligned to four.
  const std::string one(1, '\1'), payload = I32(0) + F32(0) + F32(0) + F32(-19.6f) + F32(1.5f) + F32(0.2f) + I32(1) +
                                            one + F32(0.1f) + F32(0.05f) + one + F32(0.2f) + F32(0.8f) + one +
                                            F32(2.0f) + I32(3);
  // Checks the expectation itself: 4 for the name, 12 for gravity, 12 for scale, tolerance and
  // resolver, 9 for drag, 9 for the deactivator, 1 for the subspace flag and 8 for the last two
  // numbers.
  ASSERT_EQ(payload.size(), 55u);
  const std::string bytes = WrittenBytes(world, Binary);
  // The header is type 30, version 2 and the true payload size. Rigid body records differ here, as
  // they carry a size of 0.
  EXPECT_EQ(bytes, I32(30) + I32(2) + I32(55) + payload);
}

TEST_F(HavokWorld, Direct3DSwapsGravity) {
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = SceneFromJson(Scene(Helper("RB", "rigidBodyCollection"), World(1, 1)));
  ExportDriver exporter;
  // Must be set before the scene is gathered, because the records found afterwards are expected to
  // be converted already.
  exportSettings.direct3DFormat = true;
  exporter.GatherScene(0);
  ASSERT_NE(exporter.objectList.head, nullptr);
  // The simulation record is the first one in the list. The cast gives null if another kind of
  // record stands there.
  const auto* world = dynamic_cast<const ZR_HavokSimulation*>(exporter.objectList.head);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->gravity[0], 0.0f);
  // Y and Z change places: (0, 0, -9.8) becomes (0, -9.8, 0), with the sign kept.
  EXPECT_EQ(world->gravity[1], -9.8f);
  EXPECT_EQ(world->gravity[2], 0.0f);
  // Comes last because the pointer used above refers to a record in the exporter's list.
  exporter.ClearRecords();
}
