// One scene's export as tarvold export runs it, called in this process: the export driver
// writes the named file with no dialog and no window, its messages come back in the result, and
// a failure names the file and its true reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/scene/scene.h"
#include "tests/support/test_support.h"
#include "tools/commands.h"
#include "tools/export/scene_export.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = R"({"version": 1, "nodes": [{"name": "Box", "object": {"type": "box"}}]})";

SceneLoader TextLoader(const std::string& json) {
  return [json](const std::string&, std::string* error, std::string*) { return SceneFromJson(json); };
}

SceneJob Job(const std::string& output) {
  SceneJob job;
  job.scene = "box.scene.json";
  job.output = output;
  job.settings.outputFormat = int32_t(OutputFormat::Binary);
  return job;
}

}  // namespace

TEST(CliSceneExport, WritesTheNamedFileWithoutAWindow) {
  TempDir dir;
  MessageCapture boxes;  // message boxes: none may be shown
  const SceneResult r = ExportScene(Job(dir.file("m.zrf")), TextLoader(kScene));
  EXPECT_EQ(r.status, kExitOk) << r.failure;
  EXPECT_EQ(r.records, 1);
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].path, dir.file("m.zrf"));
  EXPECT_EQ(ReadFile(dir.file("m.zrf")).substr(0, 3), "ZRI");  // the binary header
  EXPECT_TRUE(boxes.messages.empty());
}

TEST(CliSceneExport, AFailedExportNamesItsTrueReason) {
  TempDir dir;
  {
    // A folder in the model file's place: the exporter's own message, in the result rather than
    // in a message box, names the file it concerns.
    MessageCapture boxes;
    const std::string output = dir.file("m.zrf");
    fs::create_directory(output);
    const SceneResult r = ExportScene(Job(output), TextLoader(kScene));
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_TRUE(r.failure.starts_with(output + ": ")) << r.failure;
    EXPECT_TRUE(r.messages.starts_with(output + ": Quorvex Error: ")) << r.messages;
    EXPECT_TRUE(boxes.messages.empty());
    fs::remove(output);
  }
  {
    // Longer than any dialog's buffer: the platform's own refusal, not the dialog's ("the name
    // is too long to be written" whatever happened).
    MessageCapture boxes;
    const std::string output = dir.file(std::string(40000, 'n') + ".zrf");
    const SceneResult r = ExportScene(Job(output), TextLoader(kScene));
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_TRUE(r.failure.starts_with(output + ": could not be written in full: ")) << r.failure.substr(output.size());
#ifndef _WIN32
    EXPECT_TRUE(r.failure.ends_with("File name too long")) << r.failure.substr(output.size());
#endif
    EXPECT_FALSE(r.messages.empty());
    EXPECT_TRUE(boxes.messages.empty());
  }
  EXPECT_TRUE(FilesBelow(dir.path()).empty());
}

TEST(CliSceneExport, TheJobsSettingsLeaveTheModulesAsTheyWere) {
  TempDir dir;
  const ExportSettings before = exportSettings;
  const double scaleBefore = unitScale;
  SceneJob job = Job(dir.file("m.zrf"));
  job.settings.units = int32_t(ExportUnits::Meters);  // the scene is in inches
  const SceneResult r = ExportScene(job, TextLoader(kScene));
  EXPECT_EQ(r.status, kExitOk) << r.failure;
  EXPECT_DOUBLE_EQ(r.unitFactor, 0.0254);
  EXPECT_EQ(exportSettings.units, before.units);
  EXPECT_EQ(exportSettings.outputFormat, before.outputFormat);
  EXPECT_EQ(unitScale, scaleBefore);
}
