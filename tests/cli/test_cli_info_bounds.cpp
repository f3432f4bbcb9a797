// tarvold info's sizes: each mesh's box in its node's space and in the world, and the whole
// model's, the same for both forms of one export.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/cli.h"

namespace {

// A box of 20 standing on z = 0, moved up by 20; below a dummy at (100, 0, 0) turned +90 degrees
// about Z, a box of 10 x 4 x 2 moved up by 5 in the dummy's frame.
constexpr const char* kScene = R"({"version": 1, "nodes": [
  {"name": "Crate", "transform": {"position": [0, 0, 20]}, "object": {"type": "box", "size": [20, 20, 20]}},
  {"name": "Stand", "transform": {"position": [100, 0, 0], "rotation": {"axis": [0, 0, 1], "angle": 90}},
   "object": {"type": "helper", "class": "dummy"},
   "children": [{"name": "Top", "transform": {"position": [0, 0, 5]}, "object": {"type": "box", "size": [10, 4, 2]}}]}]})";

TEST(CliInfoBounds, EachMeshInNodeSpaceAndTheWorldAndTheWholeModel) {
  TempDir dir;
  WriteFile(dir.file("s.scene.json"), kScene);
  ASSERT_EQ(Tarvold({"export", "s.scene.json", "-o", "m.zrf", "--format", "both", "--no-prefs", "-q"}, dir).status, 0);
  const CliResult binary = Tarvold({"info", "m.zrf"}, dir), text = Tarvold({"info", "m_txt.zrf"}, dir);
  ASSERT_EQ(binary.status, 0) << binary.err;
  // The turned box: x = 100 - y in 98 to 102, y = x in -5 to 5, z = 5 + z in 5 to 7.
  const std::string expected =
      "Size:       112 x 20 x 35 in the file's units (world: x -10 to 102, y -10 to 10, z 5 to 40)\n"
      "  [0] \"Crate\": node space x -10 to 10, y -10 to 10, z 0 to 20; world x -10 to 10, y -10 to 10, z 20 to 40\n"
      "  [2] \"Top\": node space x -5 to 5, y -2 to 2, z 0 to 2; world x 98 to 102, y -5 to 5, z 5 to 7\n";
  EXPECT_EQ(binary.out.substr(binary.out.find("Size:")), expected);
  EXPECT_EQ(text.out.substr(text.out.find('\n')), binary.out.substr(binary.out.find('\n')));

  const CliResult json = Tarvold({"info", "--json", "m.zrf", "m_txt.zrf"}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  const auto& bounds = doc["files"][0]["bounds"];
  EXPECT_EQ(bounds["world"],
            nlohmann::json::parse(R"({"min": [-10, -10, 5], "max": [102, 10, 40], "size": [112, 20, 35]})"));
  EXPECT_EQ(bounds["meshes"][1]["index"], 2);
  EXPECT_EQ(bounds["meshes"][1]["world"]["min"], nlohmann::json::parse("[98, -5, 5]"));
  EXPECT_EQ(doc["files"][1]["bounds"], bounds);
}

}  // namespace
