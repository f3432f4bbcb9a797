// Lights exported by the plug-in module as the host loads it: the module sees the host's light
// objects across the module boundary.
#include "tests/support/plugin_fixture.h"

using namespace plugin_test;

namespace {
using LightModuleTest = PluginTest;
}  // namespace

TEST_F(LightModuleTest, SpotShapeAndStateReachTheModule) {
  UseScene(R"({"version": 1, "nodes": [
    {"name": "Round", "object": {"type": "light", "kind": "spot", "color": [0, 1, 0]}},
    {"name": "Square", "object": {"type": "light", "kind": "spot", "spotShape": "rect", "shadows": "raytraced",
     "on": false}}
  ]})");
  const std::string path = outDir.file("lights.zrf");
  ASSERT_TRUE(ScriptExport(path.c_str(), 0, false));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find(CRLF("\t\t*LIGHT_SHADOWS\tOff\n\t\t*LIGHT_USELIGHT\t1\n\t\t*LIGHT_SPOTSHAPE\tCircle\n"
                           "\t\t*LIGHT_COLOR\t0xff00\n")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(CRLF("\t\t*LIGHT_SHADOWS\tRaytraced\n\t\t*LIGHT_USELIGHT\t0\n\t\t*LIGHT_SPOTSHAPE\tRect\n")),
            std::string::npos)
      << text;
}
