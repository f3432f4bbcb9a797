// The physics records in whole exports: where they stand in the object list, the time they are
// built at, and the shipped example exported as users export it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_driver.h"
#include "havok/collection.h"
#include "records/geoobject.h"
#include "tests/support/cli.h"
#include "tests/support/havok_records.h"
#include "tests/support/havok_support.h"
#include "tests/support/test_support.h"

namespace {

using havok_test::ModuleFolder;

class HavokExport : public testing::Test {
 protected:
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    for (const ZR_Object* r = exporter.objectList.head; r; r = r->next)
      records.push_back(std::string(ZR_TypeName(r->type)) + " " + r->name.value_or("-"));
    return records;
  }
  ScopedExportDefaults defaults;
  ModuleFolder folder{ModuleFolder::StandIn};
  ExportDriver exporter;  // its records go with it
};

const char* kTwoCollections = R"({"version": 1, "utilities": [{"class": "physicsWorld"}], "nodes": [
    {"name": "Box1", "selected": true, "object": {"type": "box"}},
    {"name": "RB1", "object": {"type": "helper", "class": "rigidBodyCollection",
                               "paramBlocks": {"0": {"0": {"nodes": ["Box1"]}}}}},
    {"name": "Group", "object": {"type": "helper", "class": "dummy"}, "children": [
        {"name": "RB2", "object": {"type": "helper", "class": "rigidBodyCollection"}},
        {"name": "Box2", "selected": true, "object": {"type": "box"}}]}]})";

}  // namespace

TEST_F(HavokExport, WalkRecordsThenTheWorldThenTheCollectionsInScanOrder) {
  auto scene = SceneFromJson(kTwoCollections);
  exporter.GatherScene(0);
  EXPECT_EQ(Records(), (std::vector<std::string>{"*GEOMOBJECT Box1", "*GEOMOBJECT Group", "*GEOMOBJECT Box2",
                                                 "*ZRID_HAVOK_SIMOBJECT -", "*ZRID_HAVOK_RBCOLLECTION RB1",
                                                 "*ZRID_HAVOK_RBCOLLECTION RB2"}));
  exporter.ClearRecords();

  // The physics set-up comes from the whole scene, selected or not.
  exporter.selectedOnly = true;
  exporter.GatherScene(0);
  EXPECT_EQ(Records(), (std::vector<std::string>{"*GEOMOBJECT Box1", "*GEOMOBJECT Box2", "*ZRID_HAVOK_SIMOBJECT -",
                                                 "*ZRID_HAVOK_RBCOLLECTION RB1", "*ZRID_HAVOK_RBCOLLECTION RB2"}));
}

TEST_F(HavokExport, BodiesAreBuiltAtTheHostsCurrentTime) {
  // The time slider stands at frame 10, where Mover has risen to 100; the export is at frame 0.
  auto scene = SceneFromJson(R"({"version": 1, "scene": {"currentFrame": 10}, "utilities": [{"class": "physicsWorld"}],
      "nodes": [
      {"name": "Mover", "object": {"type": "box"},
       "transform": {"keys": [{"frame": 0}, {"frame": 10, "position": [0, 0, 100]}]}},
      {"name": "RB", "object": {"type": "helper", "class": "rigidBodyCollection",
                                "paramBlocks": {"0": {"0": {"nodes": ["Mover"]}}}}}]})");
  exporter.GatherScene(0);
  ASSERT_EQ(exporter.objectList.CountLinks(), 3);
  EXPECT_EQ(static_cast<ZR_GeoObject*>(exporter.objectList.head)->nodeTM.tm[3][2], 0.0f);
  const auto* collection = dynamic_cast<const ZR_HavokRBCollection*>(exporter.objectList.tail);
  ASSERT_NE(collection, nullptr);
  ASSERT_NE(collection->rigidBodies.head, nullptr);
  EXPECT_EQ(static_cast<const ZR_HavokRigidBody*>(collection->rigidBodies.head)->nodeTM.tm[3][2], 100.0f);
}

TEST(HavokExample, ExportsInBothFormsAndDumpGivesItsText) {
  struct Variant {
    const char* what;
    std::vector<std::string> flags;
    std::vector<std::string> present, absent;
    int pairs;  // the collection "Crates" has, as info --json gives them
  } variants[] = {
      {"with the physics module",
       {},
       {"\t\t*GRAVITY\t0.000000 0.000000 -9.800000\r\n", "\t\t*NUM_COLLISION_PAIRS\t3\r\n",
        "\t\t*NODE_NAME\tCrates\r\n\t\t*NUM_DISABLED_PAIRS\t2\r\n\t\t*SOLVER_TYPE\t0\r\n\t\t*COUNT\t4\r\n",
        "\t\t\t*COUNT\t2\r\n\t\t\t{ Crate01\tCrate02  }\r\n\t\t\t{ Cart01\tGround  }\r\n",
        "\t\t*NODE_NAME\tDebris\r\n\t\t*NUM_DISABLED_PAIRS\t0\r\n\t\t*SOLVER_TYPE\t1\r\n\t\t*COUNT\t0\r\n\t}\r\n",
        "\t\t\t\t\t\t*NODE_NAME\tHubcap01\r\n"},
       {},
       2},
      {"without it",
       {"--plugin-dir", "empty"},
       {"\t\t*NUM_COLLISION_PAIRS\t-1\r\n", "\t\t*NODE_NAME\tCrates\r\n\t\t*NUM_DISABLED_PAIRS\t-1\r\n",
        "\t\t*NODE_NAME\tDebris\r\n\t\t*NUM_DISABLED_PAIRS\t-1\r\n"},
       {"*ZRID_HAVOK_DIS_COLLISION_PAIRS"},
       -1},
      // Cart01 stands at (60, 0, 8), Wheel01 at (45, 0, 4).
      {"in Direct3D axes",
       {"--d3d"},
       {"\t\t*GRAVITY\t0.000000 -9.800000 0.000000\r\n", "*TM_ROW3 60.000000\t8.000000\t0.000000\r\n",
        "*TM_ROW3 45.000000\t4.000000\t0.000000\r\n"},
       {},
       2},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    TempDir dir;
    std::filesystem::create_directory(dir.file("empty"));
    // A module of that name in the folder the run starts in is not the plug-in folder's.
    std::filesystem::copy_file(BinaryPath("havokplugins.dlu"), dir.file("havokplugins.dlu"));
    std::vector<std::string> args = {
        "export", SourcePath("examples/physics_crates.scene.json"), "-o", "crates.zrf", "--format", "both"};
    args.insert(args.end(), v.flags.begin(), v.flags.end());
    const CliResult run = Tarvold(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string text = ReadFile(dir.file("crates_txt.zrf"));
    for (const std::string& line : v.present) EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const std::string& line : v.absent) EXPECT_EQ(text.find(line), std::string::npos) << line;

    const CliResult dump = Tarvold({"dump", "crates.zrf"}, dir);
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(dump.out == text) << "dump differs from the text export";
    const CliResult info = Tarvold({"info", "crates.zrf"}, dir);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("[8] *ZRID_HAVOK_RBCOLLECTION \"Crates\": solver type 0, 4 rigid bodies (7 with their "
                            "children), 1 plane, "),
              std::string::npos)
        << info.out;

    const CliResult json = Tarvold({"info", "--json", "crates.zrf"}, dir);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto nodes = nlohmann::json::parse(json.out)["files"][0]["nodes"];
    ASSERT_EQ(nodes.size(), 10u);
    EXPECT_EQ(nodes[7]["kind"], "physicsWorld");
    const auto& crates = nodes[8];
    EXPECT_EQ(crates["kind"], "rigidBodyCollection");
    EXPECT_EQ(crates["collection"]["disabledPairCount"], v.pairs);
    EXPECT_EQ(crates["collection"]["disabledPairs"].size(), size_t(std::max(v.pairs, 0)));
    std::vector<std::string> bodies;
    for (const auto& body : crates["collection"]["rigidBodies"]) bodies.push_back(body["name"]);
    EXPECT_EQ(bodies, (std::vector<std::string>{"Ground", "Crate01", "Crate02", "Cart01"}));
    const auto& wheels = crates["collection"]["rigidBodies"][3]["children"];
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0]["children"][0]["name"], "Hubcap01");
  }
}

// A whole model file as the tool writes it, byte for byte from the end of the scene record: one
// scene unit is 2 inches, the time slider stands at frame 10 and the export is at frame 0. The
// walk's solver holds the hinge at its frame-0 place; the world follows, then the collections
// in scan order with their bodies at frame 10. Lengths are doubled: gravity, tolerance, the
// hinge's point and the transforms' translations; the world scale, friction and angles are not.
TEST(HavokExample, AFileOfPhysicsRecordsByteForByte) {
  TempDir dir;
  WriteFile(dir.file("rig.scene.json"), R"({"version": 1,
    "scene": {"currentFrame": 10, "units": {"system": "inches", "scale": 2}},
    "utilities": [{"class": "physicsWorld", "collisionGroups": 3,
      "paramBlocks": {"1": {"14": [0, 0, -9.8]},
                      "3": {"35": 0, "36": 0.7, "37": 0.8, "39": 0.25, "40": 7, "41": 3, "47": 1, "48": 0.5,
                            "49": 0.75, "50": 4, "53": 5}}}],
    "nodes": [
      {"name": "Hinge", "transform": {"keys": [{"frame": 0, "position": [1, 2, 3]}, {"frame": 10, "position": [5, 5, 5]}]},
       "object": {"type": "helper", "class": "hinge",
                  "paramBlocks": {"0": {"0": {"node": "Mover"}, "8": 0, "2": 1, "4": 0.25, "9": 90, "10": -45}}}},
      {"name": "Solver", "object": {"type": "helper", "class": "constraintSolver",
                                    "paramBlocks": {"0": {"0": {"node": "RB"}, "1": {"nodes": ["Hinge"]}, "7": 0.5}}}},
      {"name": "Mover", "userProps": {"Mass": 12},
       "transform": {"keys": [{"frame": 0}, {"frame": 10, "position": [10, 0, 0]}]}},
      {"name": "RB", "object": {"type": "helper", "class": "rigidBodyCollection",
                                "paramBlocks": {"0": {"0": {"nodes": ["Mover"]}}, "1": {"1": 3}}}},
      {"name": "Empty", "object": {"type": "helper", "class": "rigidBodyCollection", "paramBlocks": {"1": {"1": 2}}}}]})");
  const CliResult run = Tarvold({"export", "rig.scene.json", "-o", "rig.zrf", "--format", "both", "--no-prefs",
                                 "--units", "inches", "--frame", "0"},
                                dir);
  ASSERT_EQ(run.status, 0) << run.err;

  const float d = 0.017453292f;
  const std::string one(1, '\1'), zero(1, '\0');
  const std::string solver = I32(42) + I32(3) + I32(0) + Str("Solver") + F32(0.5f) + Str("RB") + I32(1) + I32(44) +
                             I32(2) + I32(0) + I32(1) + I32(47) + I32(2) + I32(0) + Str("Hinge") +
                             NodeTMBytes("Hinge", 2, 4, 6) + Str("Mover") + I32(0) + Floats({2, 4, 6, 0, 0, 1}) + one +
                             F32(0.25f) + Floats({90 * d, -45 * d});
  const std::string world = I32(30) + I32(2) + I32(55) + I32(0) + Floats({0, 0, -19.6f, 3, 0.5f}) + I32(7) + zero +
                            Floats({0, 0}) + one + Floats({0.5f, 0.75f}) + one + F32(4) + I32(3);
  const std::string body = I32(32) + I32(4) + I32(0) + Str("Mover") + Floats({12, 0.3f, 0.3f, 0.5f}) + I32(0) + I32(2) +
                           I32(0) + zero + zero + zero + I32(0) + NodeTMBytes("Mover", 20, 0, 0) + I32(0) + I32(0);
  const std::string rb =
      I32(31) + I32(4) + I32(0) + Str("RB") + I32(0) + I32(1) + I32(33) + I32(2) + I32(0) + I32(1) + body;
  const std::string empty = I32(31) + I32(4) + I32(0) + Str("Empty") + I32(0) + I32(0);
  // The list's size word: 4, then 12 and the size word of each record (55 for the world alone).
  const std::string objects = I32(18) + I32(2) + I32(4 + 12 + 67 + 12 + 12) + I32(4) + solver + world + rb + empty;
  const std::string binary = ReadFile(dir.file("rig.zrf"));
  ASSERT_GT(binary.size(), objects.size());
  EXPECT_EQ(binary.substr(binary.size() - objects.size()), objects);

  const CliResult dump = Tarvold({"dump", "rig.zrf"}, dir);
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(dump.out == ReadFile(dir.file("rig_txt.zrf"))) << "dump differs from the text export";
}

// Every child node is a child body, so a body nests as deep as the scene's nodes may: such a
// file reads back.
TEST(HavokExample, BodiesNestedAsDeepAsTheNodesReadBack) {
  constexpr int kLevels = 1000;  // the deepest hierarchy a scene file may hold
  std::string chain;
  for (int i = 0; i < kLevels; ++i) chain += R"({"name": "B)" + std::to_string(i) + R"(", "children": [)";
  chain.resize(chain.size() - std::string(R"(, "children": [)").size());
  chain += "}";
  for (int i = 1; i < kLevels; ++i) chain += "]}";
  const std::string scene = R"({"version": 1, "utilities": [{"class": "physicsWorld"}], "nodes": [)" + chain +
                            R"(, {"name": "RB", "object": {"type": "helper", "class": "rigidBodyCollection",
                                 "paramBlocks": {"0": {"0": {"nodes": ["B0"]}}}}}]})";
  TempDir dir;
  WriteFile(dir.path() + "/deep.scene.json", scene);
  const CliResult exported = Tarvold({"export", "deep.scene.json", "-o", "deep.zrf", "--format", "binary"}, dir);
  ASSERT_EQ(exported.status, 0) << exported.err;
  const CliResult info = Tarvold({"info", "deep.zrf"}, dir);
  EXPECT_EQ(info.status, 0) << info.err;
}
