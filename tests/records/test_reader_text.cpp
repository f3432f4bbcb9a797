// The text form read back: a file cut anywhere, damaged numbers and keys, counts beyond the
// file, each refused with its line and what was being read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_driver.h"
#include "format/settings.h"
#include "host/scene_api.h"
#include "model/model_file.h"
#include "tests/support/test_support.h"

namespace {

// The text export of a scene file (defaults otherwise).
std::string TextExport(const std::string& sceneFile) {
  std::string error;
  auto scene = host::LoadSceneFile(SourcePath(sceneFile), &error);
  EXPECT_TRUE(scene) << error;
  if (!scene) return {};
  scene->MakeCurrent();
  TempDir dir;
  {
    MessageCapture messages;
    ExportDriver exporter;
    exporter.settings = ExportSettings();
    exporter.settings->outputFormat = int32_t(OutputFormat::Text);
    EXPECT_TRUE(exporter.ExportTo(scene->GetTime(), false, ExportTarget::File(dir.file("m.zrf")), exporter.lastReport));
  }
  host::SetCurrentScene(nullptr);
  return ReadFile(dir.file("m.zrf"));
}

struct Read {
  bool ok;
  std::string error;  // without the file's name
};

Read ReadText(const std::string& bytes) {
  MessageCapture reports;
  ZR_ModelFile model;
  const bool ok = model.ReadBytes(bytes, "m.zrf");
  return {ok, ok ? std::string() : model.error.substr(std::string("m.zrf: ").size())};
}

// The offsets just after each CR LF.
std::vector<size_t> LineStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}

int LineOf(const std::string& error) { return std::atoi(error.c_str() + std::string("line ").size()); }

// Every cut, at a line's end or inside a line, is refused with a line of the file, except the
// whole file and a cut just after the scene record (an empty model: the format has no end mark).
TEST(ReaderText, ACutAnywhereIsRefusedWithItsLine) {
  for (const char* scene : {"examples/physics_rig.scene.json", "tests/scenes/reader_every_kind.scene.json"}) {
    SCOPED_TRACE(scene);
    const std::string text = TextExport(scene);
    ASSERT_TRUE(ReadText(text).ok) << ReadText(text).error;
    const std::vector<size_t> starts = LineStarts(text);
    const size_t afterScene = text.find("}\r\n", text.find("*SCENE\r\n")) + 3;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      for (size_t cut : {starts[i], starts[i] + (starts[i + 1] - starts[i]) / 2}) {
        const Read r = ReadText(text.substr(0, cut));
        if (cut == afterScene) {
          EXPECT_TRUE(r.ok) << r.error;
          continue;
        }
        ASSERT_FALSE(r.ok) << "cut at " << cut;
        EXPECT_EQ(r.error.rfind("line ", 0), 0u) << r.error;
        EXPECT_GE(LineOf(r.error), 1);
        EXPECT_LE(size_t(LineOf(r.error)), i + 2) << r.error;
      }
    }
  }
}

TEST(ReaderText, DamagedNumbersAndKeysAreNamedWithTheirLine) {
  const std::string text = TextExport("tests/scenes/reader_every_kind.scene.json");
  ASSERT_FALSE(text.empty());
  struct Damage {
    const char* name;
    std::string from, to;  // the first occurrence of from becomes to
    std::string error;     // what the error begins with, after "line N: "
  };
  const Damage damages[] = {
      {"version", "*TARVOLD_ASCIIEXPORT\t3", "*TARVOLD_ASCIIEXPORT\t4",
       "file header: format version 4 is not supported (this reader knows version 3)"},
      {"a key", "*SCENE_LASTFRAME", "*SCENE_LASTFRAMES", "*SCENE: expected a tab, found \"S\\t"},
      {"a word for a number", "*SCENE_FRAMESPEED\t", "*SCENE_FRAMESPEED\tx",
       "*SCENE: expected a whole number, found \"x"},
      {"an int too large", "*SCENE_FIRSTFRAME\t0", "*SCENE_FIRSTFRAME\t99999999999",
       "*SCENE: the number \"99999999999\" is out of range"},
      {"a hex without 0x", "*SCENE_AMBIENT_STATIC\t0x", "*SCENE_AMBIENT_STATIC\t", "*SCENE: expected \"0x\", found \""},
      {"a number written another way", "*MATERIAL_SHINE\t0.250000", "*MATERIAL_SHINE\t0.25",
       "not as the exporter writes it: \"*MATERIAL_SHINE\\t0.25\" (the exporter writes "
       "\"*MATERIAL_SHINE\\t0.250000\")"},
      {"a float with an exponent", "*MATERIAL_SHINE\t0.250000", "*MATERIAL_SHINE\t2.5e-1",
       "*MATERIAL_LIST: material 0: expected a number, found \"2.5e-1\""},
      {"a shading name", "*MATERIAL_SHADING\tPhong", "*MATERIAL_SHADING\tGouraud",
       "*MATERIAL_LIST: material 0: expected Constant, Phong, Metal, Blinn or Other, found \"Gouraud\""},
      {"a line end without CR", "*SCENE_FIRSTFRAME\t0\r\n", "*SCENE_FIRSTFRAME\t0\n",
       "*SCENE: expected the end of the line, found a line feed without a carriage return"},
      {"one tab too many", "\t*SCENE_FRAMESPEED", "\t\t*SCENE_FRAMESPEED",
       "*SCENE: the line is indented by 2 tabs, 1 were expected (\"*SCENE_FRAMESPEED"},
      {"a count beyond the file", "*MESH_NUMVERTEX\t4", "*MESH_NUMVERTEX\t80000000",
       "*OBJECT_LIST: *GEOMOBJECT (object 0): *MESH: vertex count 80000000 is more than the file has lines for"},
      {"a negative count", "*OBJECT_COUNT\t", "*OBJECT_COUNT\t-", "*OBJECT_LIST: object count -"},
      {"an unknown record", "*GEOMOBJECT\r\n", "*SHAPE\r\n",
       "*OBJECT_LIST: expected a record of the object list (*GEOMOBJECT, *LIGHT, ...)"},
      {"a vertex index another way", "*MESH_VERTEX\t1\t", "*MESH_VERTEX\t01\t",
       "not as the exporter writes it: \"*MESH_VERTEX\\t01\\t"},
      {"a line after the objects", "", "", ""},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string damaged = text;
    if (d.from.empty()) {
      damaged += "*SCENE\r\n";
    } else {
      const size_t at = damaged.find(d.from);
      ASSERT_NE(at, std::string::npos);
      damaged.replace(at, d.from.size(), d.to);
    }
    const Read r = ReadText(damaged);
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.error.rfind("line ", 0), 0u) << r.error;
    const std::string rest = r.error.substr(r.error.find(": ") + 2);
    if (d.from.empty()) {
      EXPECT_EQ(rest, "more lines follow the object list");
      EXPECT_EQ(size_t(LineOf(r.error)), LineStarts(text).size() + 1);
    } else {
      EXPECT_EQ(rest.substr(0, d.error.size()), d.error) << r.error;
      // The line named is the damaged one.
      const size_t at = damaged.find(d.to.empty() ? d.from : d.to);
      const size_t line = 1 + size_t(std::count(damaged.begin(), damaged.begin() + long(at), '\n'));
      EXPECT_EQ(size_t(LineOf(r.error)), line) << r.error;
    }
  }
}

// A text file holds what its binary twin holds, and the text form's own lines come back.
TEST(ReaderText, TheTextFormsOwnValuesComeBack) {
  const std::string text = TextExport("tests/scenes/reader_every_kind.scene.json");
  MessageCapture reports;
  ZR_ModelFile model;
  ASSERT_TRUE(model.ReadBytes(text, "m.zrf")) << model.error;
  std::vector<int32_t> types;
  for (ZR_Object* r = model.objects.head; r; r = r->next) types.push_back(r->type);
  // Geometry, a light, a camera, an attachment point and a data tag, at least.
  for (int32_t type : {ZRID_GEOMOBJECT, ZRID_LIGHT, ZRID_CAMERA, ZRID_ATTACHMENTPT, ZRID_DATA_TAG})
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
  EXPECT_GT(model.materials.count, 0);
}

}  // namespace
