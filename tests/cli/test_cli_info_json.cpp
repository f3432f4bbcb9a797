// tarvold info --json and several files per call, read back with a JSON parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/support/cli.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A box with a material (a bitmap, and a mask holding another bitmap), a child box without one,
// a spot light with its target, a free camera and an attachment point with two lines of user
// data.
const char* kScene = R"({"version": 1,
  "scene": {"fileName": "C:\\scenes\\crate.max", "animationRange": [0, 50]},
  "maps": [{"name": "Wood", "file": "art/wood.bmp"}, {"name": "Inner", "file": "inner.png"},
           {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Inner"]}],
  "materials": [{"name": "Crate", "maps": {"diffuse": {"map": "Wood", "amount": 0.5}, "bump": {"map": "Mask"}}}],
  "nodes": [
    {"name": "Box", "material": "Crate", "object": {"type": "box"},
     "children": [{"name": "Lid", "object": {"type": "box"}}]},
    {"name": "Spot", "target": "Spot.Target", "object": {"type": "light", "kind": "spot"}},
    {"name": "Spot.Target"},
    {"name": "Cam", "object": {"type": "camera", "fov": 60}},
    {"name": "Grip", "userProps": "A = 1\r\nB = 2", "object": {"type": "helper", "class": "point"}}]})";

// Each test gets a folder of its own with a freshly exported crate.zrf, so no test depends on what
// another left behind.
struct CliInfoJson : ::testing::Test {
  void SetUp() override {
    WriteFile(dir.file("crate.scene.json"), kScene);
    // --no-prefs keeps the user's preferences out of the expected values, and the comment c1 is
    // there to be read back.
    const CliResult r = Tarvold(
        {"export", "crate.scene.json", "-o", "crate.zrf", "--no-prefs", "--format", "binary", "--comment", "c1", "-q"},
        dir);
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a missing
    // crate.zrf.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  TempDir dir;
};

}  // namespace

// Follows kScene through export and info. Array sizes are asserted before elements are read,
// because indexing a const json array past its end is undefined.
TEST_F(CliInfoJson, TheSummaryReadsBack) {
  const CliResult r = Tarvold({"info", "--json", "crate.zrf"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["schemaVersion"], 1);
  ASSERT_EQ(doc["files"].size(), 1u);
  const json& f = doc["files"][0];
  EXPECT_EQ(f["file"], "crate.zrf");
  EXPECT_EQ(f["bytes"], fs::file_size(dir.file("crate.zrf")));
  EXPECT_EQ(f["formatVersion"], 3);
  EXPECT_EQ(f["modelType"], 1);
  EXPECT_EQ(f["modelTypeName"], "Basic Model");
  EXPECT_EQ(f["comment"], "c1");
  // Only the file name and the range 0 to 50 are set in kScene; the other values are what the
  // export fills in. In the raw string the doubled backslash is JSON's escape for one.
  EXPECT_EQ(f["scene"], json::parse(R"({"fileName": "C:\\scenes\\crate.max", "firstFrame": 0, "lastFrame": 50,
                                        "frameSpeed": 30, "ticksPerFrame": 160, "background": 0, "ambient": 0})"));

  ASSERT_EQ(f["materials"].size(), 1u);
  const json& m = f["materials"][0];
  EXPECT_EQ(m["index"], 0);
  EXPECT_EQ(m["name"], "Crate");
  EXPECT_EQ(m["class"], "Standard");
  EXPECT_EQ(m["shading"], "Blinn");
  EXPECT_EQ(m["subMaterials"], json::array());
  ASSERT_EQ(m["maps"].size(), 2u);
  // The scene names art/wood.bmp, but only the file name comes back. The amount 0.5 is exact in
  // binary floating point, so it can be compared without a tolerance.
  EXPECT_EQ(m["maps"][0], json::parse(R"({"slot": "diffuse", "name": "Wood", "class": "Bitmap", "bitmap": "wood.bmp",
                                          "amount": 0.5, "maps": []})"));
  EXPECT_EQ(m["maps"][1]["slot"], "bump");
  EXPECT_EQ(m["maps"][1]["class"], "Mask");
  // A mask has no bitmap of its own, so this is null and not an empty text; the bitmap it holds is
  // listed one level down.
  EXPECT_EQ(m["maps"][1]["bitmap"], nullptr);
  ASSERT_EQ(m["maps"][1]["maps"].size(), 1u);
  EXPECT_EQ(m["maps"][1]["maps"][0]["slot"], "sub-map");
  EXPECT_EQ(m["maps"][1]["maps"][0]["bitmap"], "inner.png");

  // The target node has no object and so no record.
  const json& nodes = f["nodes"];
  // kScene has six nodes and one gets no record, so the indices close up: Cam is 3 and Grip is 4.
  ASSERT_EQ(nodes.size(), 5u);
  // Record types by the type table: 2 "*GEOMOBJECT", 4 "*CAMERA", 5 "*LIGHT", 21 "*ZRID_ATTACHMENTPT".
  struct Node {
    int type;
    const char* typeName;
    const char* kind;
    const char* name;
    // A json value, as it must hold either null for a node at the root or a number: Lid's 0 is the
    // index of Box.
    json parent;
  } expected[] = {{2, "*GEOMOBJECT", "geometry", "Box", nullptr},
                  {2, "*GEOMOBJECT", "geometry", "Lid", 0},
                  {5, "*LIGHT", "light", "Spot", nullptr},
                  {4, "*CAMERA", "camera", "Cam", nullptr},
                  {21, "*ZRID_ATTACHMENTPT", "attachmentPoint", "Grip", nullptr}};
  // Bounded by the file's nodes; the size asserted above keeps it within the five expected
  // entries.
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(nodes[i]["index"], i);
    EXPECT_EQ(nodes[i]["type"], expected[i].type);
    EXPECT_EQ(nodes[i]["typeName"], expected[i].typeName);
    EXPECT_EQ(nodes[i]["kind"], expected[i].kind);
    EXPECT_EQ(nodes[i]["name"], expected[i].name);
    EXPECT_EQ(nodes[i]["parent"], expected[i].parent);
  }
  // A box of one segment: 8 vertices, 12 faces.
  EXPECT_EQ(nodes[0]["mesh"]["vertices"], 8);
  EXPECT_EQ(nodes[0]["mesh"]["faces"], 12);
  // An index into the file's materials. The material's bitmaps give the box no mapping channels,
  // so that list stays empty.
  EXPECT_EQ(nodes[0]["mesh"]["material"], 0);
  EXPECT_EQ(nodes[0]["mesh"]["mapChannels"], json::array());
  EXPECT_EQ(nodes[1]["parentName"], "Box");
  // A child does not take over its parent's material: Lid has none although Box has one.
  EXPECT_EQ(nodes[1]["mesh"]["material"], nullptr);
  // The target is given by name, so it is still told although it has no record of its own.
  EXPECT_EQ(nodes[2]["light"], json::parse(R"({"type": "spot", "target": "Spot.Target", "on": true})"));
  EXPECT_EQ(nodes[3]["camera"]["target"], nullptr);
  // The angle may come back slightly off through rounding, so it gets a tolerance.
  EXPECT_NEAR(nodes[3]["camera"]["fieldOfView"].get<double>(), 60.0, 1e-4);
  EXPECT_EQ(nodes[4]["userDataLines"], 2);
  // Totals over Box and Lid: 2 x 8 vertices and 2 x 12 faces.
  EXPECT_EQ(f["meshes"], json::parse(R"({"count": 2, "vertices": 16, "faces": 24})"));
}

// Two unreadable files stand between two good ones: each argument keeps its entry in the order
// given, a file named twice is listed twice, and the status is 2 although the last file is fine.
TEST_F(CliInfoJson, SeveralFilesEachWithItsEntry) {
  const std::string empty = EmptySceneText();
  WriteFile(dir.file("text.zrf"), empty.substr(0, empty.size() - 3));  // a text cut before its last "}"
  const CliResult r = Tarvold({"info", "--json", "crate.zrf", "text.zrf", "missing.zrf", "crate.zrf"}, dir);
  EXPECT_EQ(r.status, 2);
  const json doc = json::parse(r.out);
  ASSERT_EQ(doc["files"].size(), 4u);
  EXPECT_EQ(doc["files"][0], doc["files"][3]);
  for (int i : {1, 2}) {
    EXPECT_EQ(doc["files"][i].size(), 2u);  // the file and its error
    const std::string error = doc["files"][i]["error"];
    EXPECT_TRUE(error.starts_with(doc["files"][i]["file"].get<std::string>() + ": ")) << error;
    // The same error text goes to the error output as well, behind the command's name.
    EXPECT_NE(r.err.find("tarvold info: " + error + "\n"), std::string::npos) << r.err;
  }

  // The text form: one summary after the other; -q only tells by its status.
  const CliResult text = Tarvold({"info", "crate.zrf", "crate.zrf"}, dir);
  EXPECT_EQ(text.status, 0);
  // The match begins at the line break that parts the summaries, so the text before it is the
  // first one and the text from second + 1 the other. The same file twice must give equal halves.
  const size_t second = text.out.find("\nFile:       crate.zrf (");
  ASSERT_NE(second, std::string::npos) << text.out;
  EXPECT_EQ(text.out.substr(0, second), text.out.substr(second + 1));
  EXPECT_EQ(Tarvold({"info", "-q", "crate.zrf"}, dir).out, "");
  EXPECT_EQ(Tarvold({"info", "-q", "crate.zrf"}, dir).status, 0);
  // With -q the status must still tell that one of the files could not be read.
  EXPECT_EQ(Tarvold({"info", "-q", "crate.zrf", "text.zrf"}, dir).status, 2);
}
