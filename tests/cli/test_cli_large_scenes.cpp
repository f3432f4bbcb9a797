// Small files that ask for a great deal: a mesh used by thousands of nodes (each node's record
// holds a mesh of its own), a name of megabytes. tarvold export refuses them before it builds
// anything, as a file it cannot take (exit 2), with the numbers; the files that were there stay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/cli.h"
#include "tests/support/interchange_files.h"

namespace fs = std::filesystem;

namespace {

// The number that follows `before` in text, or 0.
long long NumberAfter(const std::string& text, const std::string& before) {
  const size_t at = text.find(before);
  return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + before.size());
}

}  // namespace

// 3000 nodes of one 10,000-triangle mesh: each record needs at least 12 bytes per vertex and
// 64 per face, some 2.6 GB in all, which no model file's object list (its size a 32-bit
// number) can hold. The text form has no such limit.
TEST(CliLargeScenes, GeometryPastTheModelFilesLimitIsRefusedBeforeItIsBuilt) {
  TempDir dir;
  WriteFile(dir.file("many.glb"), InstancedMeshGlb(10000, 3000));
  WriteFile(dir.file("many.zrf"), "earlier");
  const CliResult r = Tarvold({"export", "many.glb", "-o", "many.zrf", "--no-prefs", "--format", "binary"}, dir);
  EXPECT_EQ(r.status, 2);
  const std::string prefix =
      "tarvold export: many.glb: the model does not fit a model file: the meshes of its 3000 nodes with geometry need "
      "at least ";
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_GT(NumberAfter(r.err, prefix), 3000LL * (12 * 10000 + 64 * 10000));
  EXPECT_NE(r.err.find("more than the 2147483647 a model file's object list holds\n"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir.file("many.zrf")), "earlier");
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"many.glb", "many.zrf"}));
}

// 20 nodes of one 1000-triangle mesh need at least 20 x (12 x 1000 + 64 x 1000) bytes, 1.4 MB,
// and half as much again while the export builds them: past a budget of 1 MB.
TEST(CliLargeScenes, GeometryPastTheMemoryBudgetIsRefusedBeforeItIsBuilt) {
  TempDir dir;
  WriteFile(dir.file("some.glb"), InstancedMeshGlb(1000, 20));
  const CliResult r = Tarvold({"export", "some.glb", "-o", "some.zrf", "--no-prefs", "--max-memory", "1M"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("tarvold export: some.glb: the meshes of its 20 nodes with geometry need about ", 0), 0u)
      << r.err;
  EXPECT_TRUE(r.err.ends_with(" MB of memory to export, more than the 1.0 MB allowed (--max-memory)\n")) << r.err;
  EXPECT_FALSE(fs::exists(dir.file("some.zrf")));
  // Without a budget it is exported.
  const CliResult unlimited =
      Tarvold({"export", "some.glb", "-o", "some.zrf", "--no-prefs", "--max-memory", "0", "-q"}, dir);
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
  EXPECT_TRUE(fs::exists(dir.file("some.zrf")));
}

// A name of 40,000 bytes is refused where it stands, before anything copies it.
TEST(CliLargeScenes, ANamePastTheLongestIsRefusedAtLoad) {
  TempDir dir;
  WriteFile(dir.file("long.scene.json"),
            R"({"version": 1, "nodes": [{"name": ")" + std::string(40000, 'n') + R"(", "object": {"type": "box"}}]})");
  const CliResult r = Tarvold({"export", "long.scene.json", "-o", "long.zrf", "--no-prefs"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tarvold export: long.scene.json: nodes[0].name: a text of 40000 bytes, longer than the 32767 a name or "
            "file name may be\n");
}
