// tarvold export's planning of its outputs, called in this process: the model file of every
// scene, batches, and the requests it refuses before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/export/plan.h"
#include "tools/export/scene_export.h"
#include "win32/paths.h"

namespace {

// The tests pass the form as an int32_t, the same value they store in
// ExportSettings::outputFormat, so the enum is converted once here.
constexpr int32_t kBinary = int32_t(OutputFormat::Binary);
constexpr int32_t kBoth = int32_t(OutputFormat::Both);

// An empty output or outputDir stands for an option that was not given. The depfile is left at its
// default; the tests that need one set it on the returned request.
OutputRequest Request(std::vector<std::string> scenes, std::string output = "", std::string outputDir = "") {
  OutputRequest r;
  r.scenes = std::move(scenes);
  r.output = std::move(output);
  r.outputDir = std::move(outputDir);
  return r;
}

}  // namespace

// The name is the scene's path with its extension swapped, folder included. ".scene.json" counts
// as one extension: cars/red.scene.json gives cars/red.zrf, not cars/red.scene.zrf. A name without
// an extension just gains .zrf.
TEST(CliPlan, DefaultOutputNameReplacesTheSceneExtension) {
  const struct {
    const char* scene;
    const char* model;
  } cases[] = {
      {"cars/red.scene.json", "cars/red.zrf"},
      {"level.glb", "level.zrf"},
      {"models/crate.fbx", "models/crate.zrf"},
      // A dot in a folder name is no extension.
      {"data.v2/model", "data.v2/model.zrf"},
      {"plain", "plain.zrf"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultOutputName(c.scene), c.model) << c.scene;
}

// A "-" given as the output passes through unchanged. A "-" given as the scene has no name to
// derive a model from, so its row names the output.
TEST(CliPlan, OneSceneWritesTheNamedFileOrOneBesideIt) {
  const struct {
    OutputRequest request;
    std::string model;
  } cases[] = {
      {Request({"cars/red.scene.json"}), "cars/red.zrf"},
      {Request({"cars/red.scene.json"}, "out.zrf"), "out.zrf"},
      {Request({"cars/red.scene.json"}, "-"), "-"},
      {Request({"-"}, "m.zrf"), "m.zrf"},
  };
  // Plan and error are new for every row, so a flag or output left by one request cannot satisfy
  // the checks of the next.
  for (const auto& c : cases) {
    OutputPlan plan;
    std::string error;
    ASSERT_TRUE(PlanOutputs(c.request, kBinary, plan, &error)) << error;
    EXPECT_FALSE(plan.batch);
    EXPECT_EQ(plan.outputs, std::vector<std::string>{c.model});
  }
}

TEST(CliPlan, AFolderOrSeveralScenesMakeABatch) {
  OutputPlan plan;
  std::string error;
  // The trailing slash is what marks -o as a folder. Only the scene's file name is carried over:
  // a/x.scene.json becomes out/x.zrf, without the a/.
  ASSERT_TRUE(PlanOutputs(Request({"a/x.scene.json", "b/y.gltf"}, "out/"), kBinary, plan, &error)) << error;
  EXPECT_TRUE(plan.batch);
  EXPECT_EQ(plan.folder, "out/");
  EXPECT_EQ(plan.outputs, (std::vector<std::string>{"out/x.zrf", "out/y.zrf"}));

  // Start from an empty plan, so that the batch flag and outputs checked below come from this
  // call.
  plan = OutputPlan();
  // One scene is still a batch when --output-dir is given. This folder has no trailing slash, so
  // the expected name is joined with kPathSeparator.
  ASSERT_TRUE(PlanOutputs(Request({"a/x.scene.json"}, "", "out"), kBinary, plan, &error)) << error;
  EXPECT_TRUE(plan.batch);
  EXPECT_EQ(plan.outputs, std::vector<std::string>{std::string("out") + kPathSeparator + "x.zrf"});

  // Without a folder, each model beside its scene.
  plan = OutputPlan();
  // Even in the both form the plan lists one output per scene; ModelFiles expands such an output
  // into the files really written, a/x.zrf and a/x_txt.zrf.
  ASSERT_TRUE(PlanOutputs(Request({"a/x.scene.json", "b/y.obj"}), kBoth, plan, &error)) << error;
  EXPECT_TRUE(plan.batch);
  EXPECT_EQ(plan.folder, "");
  EXPECT_EQ(plan.outputs, (std::vector<std::string>{"a/x.zrf", "b/y.zrf"}));
  EXPECT_EQ(ModelFiles("a/x.zrf", kBoth), (std::vector<std::string>{"a/x.zrf", "a/x_txt.zrf"}));
}

// Each message is compared whole, so a change to its wording or to the option names in it has to
// be made here too.
TEST(CliPlan, RequestsThatCannotBeDoneAreRefused) {
  const struct {
    OutputRequest request;
    int32_t format;
    std::string error;
  } cases[] = {
      {Request({"a.scene.json"}, "m.zrf", "out"), kBinary, "give -o or --output-dir, not both"},
      {Request({"a.scene.json", "b.scene.json"}, "-"), kBinary,
       "-o -: the standard output takes the model of one scene"},
      {Request({"a.scene.json", "b.scene.json"}, "m.zrf"), kBinary,
       "-o names one file; several scenes need a folder: -o DIR/ or --output-dir DIR"},
      {Request({"-", "b.scene.json"}, "out/"), kBinary,
       "- (a scene on the standard input) is exported alone, not in a batch"},
      {Request({"-"}), kBinary, "a scene on the standard input needs -o FILE (or -o - for the standard output)"},
      {Request({"a/x.scene.json", "b/x.gltf"}, "out/"), kBinary,
       "a/x.scene.json and b/x.gltf would both write out/x.zrf"},
      // In the both form the text copy of one model can be the model of another scene.
      {Request({"m.scene.json", "m_txt.scene.json"}, "out/"), kBoth,
       "m.scene.json and m_txt.scene.json would both write out/m_txt.zrf"},
  };
  for (const auto& c : cases) {
    OutputPlan plan;
    std::string error;
    EXPECT_FALSE(PlanOutputs(c.request, c.format, plan, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The plan is made once, before a depfile is set; DepfileClash then compares each depfile with
// that same plan and request.
TEST(CliPlan, TheDependencyFileMayNotTakeThePlaceOfAModelOrAScene) {
  OutputRequest request = Request({"a.scene.json"}, "m.zrf");
  OutputPlan plan;
  std::string error;
  ASSERT_TRUE(PlanOutputs(request, kBoth, plan, &error)) << error;
  // The plan's only output is m.zrf, but the both form also writes m_txt.zrf, so the check has to
  // cover the text copy too.
  request.depfile = "m_txt.zrf";
  EXPECT_EQ(DepfileClash(request, plan, kBoth), "--depfile m_txt.zrf is the model file of a.scene.json");
  // The leading ./ makes the two spellings differ although they name one file, so comparing the
  // raw strings would miss this clash. The message keeps both spellings.
  request.depfile = "./a.scene.json";
  EXPECT_EQ(DepfileClash(request, plan, kBoth), "--depfile ./a.scene.json is the scene file a.scene.json");
  request.depfile = "m.d";
  EXPECT_EQ(DepfileClash(request, plan, kBoth), "");
}

// An empty string means there is no problem. Each step undoes the previous obstacle before adding
// the next, so every message has a single cause.
TEST(CliPlan, TheStandardOutputTakesOneFormAndNoBitmaps) {
  OutputRequest request = Request({"a.scene.json"}, kStandardStream);
  ExportSettings settings;
  settings.outputFormat = kBinary;
  EXPECT_EQ(StandardOutputProblem(request, settings), "");
  settings.outputFormat = kBoth;
  EXPECT_EQ(StandardOutputProblem(request, settings),
            "-o -: the standard output takes one form; give --format text or --format binary");
  settings.outputFormat = kBinary;
  settings.copyTextures = true;
  EXPECT_EQ(StandardOutputProblem(request, settings),
            "-o -: the bitmaps cannot be copied next to the standard output; give --no-copy-textures or a file");
  settings.copyTextures = false;
  request.depfile = "m.d";
  EXPECT_EQ(StandardOutputProblem(request, settings), "-o -: a dependency file needs the model's file name");
}
