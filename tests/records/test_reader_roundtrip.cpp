// Round trips: every scene file of tests/scenes/ and examples/ exported in the Both form, its
// binary file read back and written in text form, compared with the text file; its text file
// read back, giving the binary file's records and its own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "export/export_driver.h"
#include "format/settings.h"
#include "host/scene/materials.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "model/model_file.h"
#include "sdk/maxconst.h"
#include "tests/support/test_support.h"

namespace {

std::vector<std::string> SceneFiles() {
  std::vector<std::string> files;
  const std::pair<const char*, const char*> places[] = {{"tests/scenes", ""}, {"examples", ""}};
  for (const auto& [folder, prefix] : places) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".scene.json")) files.push_back(std::string(folder) + "/" + name);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Options {
  const char* name;
  void (*apply)(ExportSettings&);
};

const Options kOptions[] = {
    {"defaults", [](ExportSettings&) {}},
    {"Direct3D", [](ExportSettings& s) { s.direct3DFormat = true; }},
    {"world space", [](ExportSettings& s) { s.worldSpace = true; }},
    {"Direct3D, scaling removed, inches",
     [](ExportSettings& s) {
       s.direct3DFormat = true;
       s.removeScaling = true;
       s.units = int32_t(ExportUnits::Inches);
     }},
    {"world space, scaling removed, meters, arena, comment",
     [](ExportSettings& s) {
       s.worldSpace = true;
       s.removeScaling = true;
       s.units = int32_t(ExportUnits::Meters);
       s.modelType = int32_t(ModelType::Arena);
       s.comment = "round trip";
     }},
};

// What dump writes for a text file: the binary form has no spot shape, so every light reads
// as "Rect".
std::string WithoutSpotShapes(const std::string& text) {
  static const std::regex spotShape("(\\t*\\*LIGHT_SPOTSHAPE\\t)[A-Za-z]*\\r\\n");
  return std::regex_replace(text, spotShape, "$1Rect\r\n");
}

// The first line where two texts differ, with its number; empty when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  size_t at = 0, line = 1, start = 0;
  for (; at < expected.size() && at < actual.size() && expected[at] == actual[at]; ++at) {
    if (expected[at] == '\n') {
      ++line;
      start = at + 1;
    }
  }
  auto lineOf = [start](const std::string& text) {
    const size_t end = text.find('\n', start);
    return testing::PrintToString(text.substr(start, end == std::string::npos ? end : end + 1 - start));
  };
  return "line " + std::to_string(line) + ": expected " + lineOf(expected) + ", dumped " + lineOf(actual);
}

class ReaderRoundTrip : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    saved = exportSettings;
    savedScale = unitScale;
  }
  void TearDown() override {
    exportSettings = saved;
    unitScale = savedScale;
    host::SetCurrentScene(nullptr);
  }
  ExportSettings saved;
  double savedScale = 1.0;
};

// Exports the current scene in the Both form into dir (model.zrf, model_txt.zrf).
void ExportBoth(const Options& options, const TempDir& dir, TimeValue t) {
  exportSettings = ExportSettings();
  exportSettings.outputFormat = int32_t(OutputFormat::Both);
  options.apply(exportSettings);
  MessageCapture messages;  // the scene's information messages
  ExportDriver exporter;
  ASSERT_TRUE(exporter.ExportTo(t, false, ExportTarget::File(dir.file("model.zrf")), exporter.lastReport));
}

// Runs check on the Both export of the parameter's scene under every set of options.
void ForEachExport(const std::string& sceneFile, const std::function<void(const TempDir& dir)>& check) {
  std::string error;
  auto scene = host::LoadSceneFile(SourcePath(sceneFile), &error);
  ASSERT_TRUE(scene) << error;
  scene->MakeCurrent();
  for (const Options& options : kOptions) {
    SCOPED_TRACE(options.name);
    TempDir dir;
    ExportBoth(options, dir, scene->GetTime());
    check(dir);
  }
}

TEST_P(ReaderRoundTrip, DumpOfTheBinaryFileIsTheTextFile) {
  ForEachExport(GetParam(), [](const TempDir& dir) {
    const std::string text = ReadFile(dir.file("model_txt.zrf"));
    ASSERT_FALSE(text.empty());

    MessageCapture reports;
    ZR_ModelFile model;
    ASSERT_TRUE(model.Read(dir.file("model.zrf"))) << model.error;
    EXPECT_TRUE(reports.messages.empty() && reports.debug.empty()) << "a record reported a failed read";
    const std::string dumped = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_TRUE(model.WriteText(s)); });
    EXPECT_EQ(FirstDifference(WithoutSpotShapes(text), dumped), "");
  });
}

// The text file reads back: to the records of the binary file as far as the text form shows
// them (the numbers with six decimals; the spot shape only the text form carries), the same
// records with the same binary size, and to its own bytes.
TEST_P(ReaderRoundTrip, TheTextFileGivesTheBinaryFilesRecords) {
  ForEachExport(GetParam(), [](const TempDir& dir) {
    MessageCapture reports;
    ZR_ModelFile fromText, fromBinary;
    ASSERT_TRUE(fromText.Read(dir.file("model_txt.zrf"))) << fromText.error;
    ASSERT_TRUE(fromBinary.Read(dir.file("model.zrf"))) << fromBinary.error;
    EXPECT_TRUE(fromText.textForm);
    EXPECT_FALSE(fromBinary.textForm);
    EXPECT_TRUE(reports.messages.empty() && reports.debug.empty()) << "a record reported a failed read";
    auto binary = [](ZR_ModelFile& m) {
      return StreamBytes(Binary, [&](ZR_Stream& s) {
        const char* comment = m.commentLength > 0 && m.comment ? m.comment->c_str() : nullptr;
        ASSERT_TRUE(s.WriteHeader(comment, m.modelType));
        ASSERT_TRUE(m.scene.Write(&s));
        m.materials.Write(&s);
        m.objects.Write(&s);
      });
    };
    const std::string binaryFile = ReadFile(dir.file("model.zrf"));
    EXPECT_EQ(binary(fromText).size(), binaryFile.size());
    EXPECT_TRUE(binary(fromBinary) == binaryFile);
    const std::string text = ReadFile(dir.file("model_txt.zrf"));
    auto textOf = [](ZR_ModelFile& m) { return StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_TRUE(m.WriteText(s)); }); };
    EXPECT_EQ(FirstDifference(text, textOf(fromText)), "");
    EXPECT_EQ(FirstDifference(WithoutSpotShapes(text), WithoutSpotShapes(textOf(fromBinary))), "");
  });
}

// The loader takes materials and maps as deeply nested as the reader reads them, and no
// deeper: a chain of 255 sub-materials with a map below the last (256 levels) exports to a file
// that reads back; one more level, added past the loader, makes a file the reader refuses.
TEST_F(ReaderRoundTrip, NestingAtTheLoadersLimitReadsBack) {
  std::string materials;
  for (int i = 0; i + 2 < MAX_MTL_NESTING; ++i)
    materials += (i ? ", " : "") + std::string(R"({"name": "m)") + std::to_string(i) + R"(", "subMaterials": ["m)" +
                 std::to_string(i + 1) + "\"]}";
  materials += R"(, {"name": "m254", "maps": {"diffuse": {"map": "Deepest"}}})";
  const std::string json = R"({"version": 1, "maps": [{"name": "Deepest", "file": "d.bmp"}], "materials": [)" +
                           materials + R"(], "nodes": [{"name": "M", "material": "m0", "object": {"type": "box"}}]})";
  std::string error;
  auto scene = host::LoadSceneText(json, "deep.json", &error);
  ASSERT_TRUE(scene) << error;
  scene->MakeCurrent();
  auto exportAndRead = [&](std::string& readError) {
    TempDir dir;
    exportSettings = ExportSettings();
    exportSettings.outputFormat = int32_t(OutputFormat::Binary);
    ExportDriver exporter;
    EXPECT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("deep.zrf")), exporter.lastReport));
    MessageCapture messages;
    ZR_ModelFile model;
    const bool read = model.Read(dir.file("deep.zrf"));
    readError = model.error;
    return read;
  };
  std::string readError;
  EXPECT_TRUE(exportAndRead(readError)) << readError;
  // A material between the last one and its map: 257 levels.
  auto* extra = scene->Own(std::make_unique<host::StandardMtl>());
  extra->v.name = "between";
  auto* last = static_cast<host::StandardMtl*>(scene->materials.back());
  std::swap(extra->v.slots, last->v.slots);
  extra->v.hasMaps = true;
  last->v.subMaterials.push_back(extra);
  EXPECT_FALSE(exportAndRead(readError));
  EXPECT_NE(readError.find("nested too deeply"), std::string::npos) << readError;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReaderRoundTrip, testing::ValuesIn(SceneFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : std::filesystem::path(info.param).filename().string())
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
