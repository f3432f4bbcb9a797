// A whole export of a scene with standard, multi and other materials: the scene record and the
// material list in both forms, and the meshes' references into the list.
#include <gtest/gtest.h>

#include <sstream>

#include "export/export_driver.h"
#include "format/settings.h"
#include "model/model_file.h"
#include "tests/support/test_support.h"

namespace {

// The lines of text (CR LF ended) whose key, after the indentation, is one of keys.
std::string Outline(const std::string& text, const std::vector<std::string>& keys) {
  // The kept lines retain their order and indentation but end in a plain LF, so they can be
  // compared with literals that have not gone through CRLF.
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) {
    // getline stops at the LF and leaves the CR on the line, where it would otherwise become part
    // of the key of lines such as "{" that have no value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of('\t');
    if (start == std::string::npos) continue;
    // The key ends at the next tab. Without one, find gives npos and the count stays far larger
    // than the line, so substr takes the rest: "\t\t*MAP_BUMP" yields "*MAP_BUMP". Keys are
    // compared whole, so "*MATERIAL_REF" does not pick up "*MATERIAL_REF_NO" lines.
    const std::string key = line.substr(start, line.find('\t', start) - start);
    for (const std::string& k : keys)
      if (key == k) {
        out += line + "\n";
        // One match is enough; going on would repeat the line if a key were listed twice.
        break;
      }
  }
  return out;
}

std::string Indented(const std::string& block, int levels) {
  // Adds the same number of tabs to each line of a block, which lets one literal stand for the
  // same record at different depths.
  std::string out, tabs(size_t(levels), '\t');
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) out += tabs + line + "\n";
  return out;
}

// Default settings while it lives; the previous ones afterwards.
struct DefaultSettings {
  // The saved copy is made in the initialiser list, before the body overwrites the global
  // settings. Changes a test makes afterwards are undone by the destructor, also when an assertion
  // ends the test early.
  DefaultSettings() : saved(exportSettings) { exportSettings = ExportSettings(); }
  ~DefaultSettings() { exportSettings = saved; }
  ExportSettings saved;
};

struct MaterialExport : ::testing::Test {
  void SetUp() override {
    // With Both, a single export to house.zrf produces the binary form under that name and the
    // text form beside it as house_txt.zrf. The settings member was constructed before SetUp runs,
    // so this change is undone with the rest.
    exportSettings.outputFormat = int32_t(OutputFormat::Both);
    std::string error;
    scene = host::LoadSceneFile(SourcePath("tests/scenes/material_mix.scene.json"), &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests below can use the
    // scene and the text without checking them again.
    ASSERT_TRUE(scene) << error;
    // ExportTo is given no scene, so the one to export has to be made current first.
    scene->MakeCurrent();
    ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("house.zrf")), exporter.lastReport));
    text = ReadFile(dir.file("house_txt.zrf"));
  }
  // Declared first, hence destroyed last: the previous settings come back only after the exporter,
  // the scene and the temporary directory are gone.
  DefaultSettings settings;
  TempDir dir;
  std::unique_ptr<host::Scene> scene;
  ExportDriver exporter;
  std::string text;
};

// The first material, Brick, written at level 0 of its list's members.
const char* kBrick =
    "*MATERIAL\n"
    "{\n"
    "\t*MATERIAL_REF_NO\t0\n"
    "\t*MATERIAL_NAME\tBrick\n"
    "\t*MATERIAL_CLASS\tStandard\n"
    "\t*MATERIAL_DIFFUSE\t0x808080\n"
    "\t*MATERIAL_SHADING\tBlinn\n"
    "\t*MATERIAL_XP_TYPE\tFilter\n"
    "\t*TEXTURE_LIST\n"
    "\t{\n"
    "\t\t*TEXTURE_COUNT\t2\n"
    "\t\t*TEXTURE\n"
    "\t\t{\n"
    "\t\t\t*MAP_NAME\tBrickMap\n"
    "\t\t\t*BITMAP\tbrick.tga\n"
    "\t\t\t*MAP_AMOUNT\t1.000000\n"
    "\t\t\t*MAP_DIFFUSE\n"
    "\t\t\t*MAP_TYPE\tExplicit\n"
    "\t\t\t*UVW_U_TILING\t1.000000\n"
    "\t\t\t*BITMAP_MAP_CHANNEL\t1\n"
    "\t\t}\n"
    "\t\t*TEXTURE\n"
    "\t\t{\n"
    "\t\t\t*MAP_NAME\tChecker\n"
    "\t\t\t*BITMAP\t\n"
    "\t\t\t*MAP_AMOUNT\t0.500000\n"
    "\t\t\t*MAP_BUMP\n"
    "\t\t\t*MAP_TYPE\tExplicit\n"
    "\t\t\t*UVW_U_TILING\t0.000000\n"
    "\t\t\t*BITMAP_MAP_CHANNEL\t1\n"
    "\t\t\t*TEXTURE_LIST\n"
    "\t\t\t{\n"
    "\t\t\t\t*TEXTURE_COUNT\t2\n"
    "\t\t\t\t*TEXTURE\n"
    "\t\t\t\t{\n"
    "\t\t\t\t\t*MAP_NAME\tMortarMap\n"
    "\t\t\t\t\t*BITMAP\tmortar.png\n"
    "\t\t\t\t\t*MAP_AMOUNT\t1.000000\n"
    "\t\t\t\t\t*MAP_GENERIC\n"
    "\t\t\t\t\t*MAP_TYPE\tExplicit\n"
    "\t\t\t\t\t*UVW_U_TILING\t0.000000\n"
    "\t\t\t\t\t*BITMAP_MAP_CHANNEL\t1\n"
    "\t\t\t\t}\n"
    "\t\t\t\t*TEXTURE\n"
    "\t\t\t\t{\n"
    "\t\t\t\t\t*MAP_NAME\t\n"
    "\t\t\t\t\t*BITMAP\t\n"
    "\t\t\t\t\t*MAP_AMOUNT\t1.000000\n"
    "\t\t\t\t\t*MAP_AMBIENT\n"
    "\t\t\t\t\t*MAP_TYPE\tExplicit\n"
    "\t\t\t\t\t*UVW_U_TILING\t0.000000\n"
    "\t\t\t\t\t*BITMAP_MAP_CHANNEL\t1\n"
    "\t\t\t\t}\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "}\n";

TEST_F(MaterialExport, SceneRecordFollowsTheHeader) {
  // The literal runs from the last header line to the start of the material list, so a line added
  // between those sections would break the match. The time values belong together: 30 frames a
  // second at 160 ticks a frame make 4800 ticks a second.
  const std::string scene = CRLF(
      "*MODEL_TYPE\tBasic Model\n"
      "*SCENE\n{\n"
      "\t*SCENE_FILENAME\tC:\\scenes\\house.max\n"
      "\t*SCENE_FIRSTFRAME\t0\n"
      "\t*SCENE_LASTFRAME\t20\n"
      "\t*SCENE_FRAMESPEED\t30\n"
      "\t*SCENE_TICKSPERFRAME\t160\n"
      "\t*SCENE_BACKGROUND_STATIC\t0xff4080\n"
      "\t*SCENE_AMBIENT_STATIC\t0x1a1a1a\n"
      "}\n"
      "*MATERIAL_LIST\n");
  EXPECT_NE(text.find(scene), std::string::npos) << text.substr(0, 400);
}

TEST_F(MaterialExport, MaterialListInOrderOfFirstUse) {
  // Brick is expected twice. It is member 0 of the main list, and it is written out in full again
  // inside Multi, where the nested list starts its own numbering and happens to give it 0 too.
  // Only the indentation differs, one tab against three. Multi and Glass are not standard
  // materials, so their shading and transparency type read "Other".
  const std::string expected = std::string("*MATERIAL_LIST\n{\n\t*MATERIAL_COUNT\t2\n") + Indented(kBrick, 1) +
                               "\t*MATERIAL\n"
                               "\t{\n"
                               "\t\t*MATERIAL_REF_NO\t1\n"
                               "\t\t*MATERIAL_NAME\tMulti\n"
                               "\t\t*MATERIAL_CLASS\tMulti/Sub-Object\n"
                               "\t\t*MATERIAL_DIFFUSE\t0x808080\n"
                               "\t\t*MATERIAL_SHADING\tOther\n"
                               "\t\t*MATERIAL_XP_TYPE\tOther\n"
                               "\t\t*MATERIAL_LIST\n"
                               "\t\t{\n"
                               "\t\t\t*MATERIAL_COUNT\t2\n" +
                               Indented(kBrick, 3) +
                               "\t\t\t*MATERIAL\n"
                               "\t\t\t{\n"
                               "\t\t\t\t*MATERIAL_REF_NO\t1\n"
                               "\t\t\t\t*MATERIAL_NAME\tGlass\n"
                               "\t\t\t\t*MATERIAL_CLASS\tGlass\n"
                               "\t\t\t\t*MATERIAL_DIFFUSE\t0x996633\n"
                               "\t\t\t\t*MATERIAL_SHADING\tOther\n"
                               "\t\t\t\t*MATERIAL_XP_TYPE\tOther\n"
                               "\t\t\t}\n"
                               "\t\t}\n"
                               "\t}\n"
                               "}\n";
  // Nested lists use the same key, but the first hit is the main list because it is opened before
  // its members. The object list follows it directly and marks the end.
  const size_t from = text.find("*MATERIAL_LIST\r\n");
  const size_t to = text.find("*OBJECT_LIST\r\n");
  // Both positions must be valid before substr is called, since it throws out_of_range when the
  // start is npos.
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // Lines with other keys, such as the shine values or the flags, are dropped before comparing.
  // *MAP_OPACITY is listed although the expected text has none, so a texture exported from an
  // opacity slot would show up as an extra line.
  const std::vector<std::string> keys = {"{",
                                         "}",
                                         "*MATERIAL_LIST",
                                         "*MATERIAL_COUNT",
                                         "*MATERIAL",
                                         "*MATERIAL_REF_NO",
                                         "*MATERIAL_NAME",
                                         "*MATERIAL_CLASS",
                                         "*MATERIAL_DIFFUSE",
                                         "*MATERIAL_SHADING",
                                         "*MATERIAL_XP_TYPE",
                                         "*TEXTURE_LIST",
                                         "*TEXTURE_COUNT",
                                         "*TEXTURE",
                                         "*MAP_NAME",
                                         "*BITMAP",
                                         "*MAP_AMOUNT",
                                         "*MAP_DIFFUSE",
                                         "*MAP_BUMP",
                                         "*MAP_OPACITY",
                                         "*MAP_GENERIC",
                                         "*MAP_AMBIENT",
                                         "*MAP_TYPE",
                                         "*UVW_U_TILING",
                                         "*BITMAP_MAP_CHANNEL"};
  EXPECT_EQ(Outline(text.substr(from, to - from), keys), expected);
}

// The references come in the order of the meshes in the file, 0, 1, 0 and -1. A shared material
// repeats its number instead of getting a second entry, and -1 stands for no material.
TEST_F(MaterialExport, MeshesReferToTheirMaterials) {
  // Wall and Wall2 share Brick (0), Window has Multi (1), Ground has none.
  EXPECT_EQ(Outline(text, {"*MATERIAL_REF"}),
            "\t\t\t*MATERIAL_REF\t0\n\t\t\t*MATERIAL_REF\t1\n"
            "\t\t\t*MATERIAL_REF\t0\n\t\t\t*MATERIAL_REF\t-1\n");
}

TEST_F(MaterialExport, BinaryFormReadsBackToTheSameText) {
  ZR_ModelFile model;
  ASSERT_TRUE(model.Read(dir.file("house.zrf"))) << model.error;
  // Brick and Multi; the members inside Multi belong to its own list and are not counted here.
  EXPECT_EQ(model.materials.CountLinks(), 2);
  EXPECT_EQ(model.scene.background, 0xFF4080u);
  // Written again as text, the scene record and material list are those of the text file.
  const std::string again = StreamBytes(Text, [&](ZR_Stream& s) { model.WriteText(s); });
  // Cuts out the text from the scene record up to the object list. The header before it and the
  // objects after it are left out of the comparison.
  auto section = [](const std::string& t) {
    const size_t from = t.find("*SCENE\r\n");
    return t.substr(from, t.find("*OBJECT_LIST\r\n") - from);
  };
  EXPECT_EQ(section(again), section(text));
}

TEST(MaterialExportMany, EveryMeshRefersToItsOwnMaterialBeyondNinetyNine) {
  const int n = 120;
  std::string materials, nodes;
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    // The raw string ends right after the letter M, so the number and the closing quote and brace
    // are added separately: i = 5 gives ,{"name": "M5"} with the comma that every entry but the
    // first needs.
    materials += (i ? "," : "") + std::string(R"({"name": "M)") + id + "\"}";
    // Node N5 uses material M5 and holds a single triangle, enough to be exported as a mesh with a
    // material reference.
    nodes += (i ? "," : "") + std::string(R"({"name": "N)") + id + R"(", "material": "M)" + id +
             R"(", "object": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})";
  }
  auto scene = SceneFromJson(R"({"version": 1, "materials": [)" + materials + R"(], "nodes": [)" + nodes + "]}");
  ASSERT_TRUE(scene);
  // Without the Both setting the text goes to the given name itself, with no _txt added.
  DefaultSettings settings;  // one text file
  TempDir dir;
  ExportDriver exporter;
  ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("many.zrf")), exporter.lastReport));
  const std::string text = ReadFile(dir.file("many.zrf"));
  std::string refs, names, expectedRefs, expectedNames;
  for (int i = 0; i < n; ++i) {
    // Materials are listed in order of first use and node i uses material i, so both sides count
    // from 0 to 119. Checking the references together with the numbered names shows that each
    // reference leads to the right material, including those with three digits.
    expectedRefs += "\t\t\t*MATERIAL_REF\t" + std::to_string(i) + "\n";
    expectedNames +=
        "\t\t*MATERIAL_REF_NO\t" + std::to_string(i) + "\n\t\t*MATERIAL_NAME\tM" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(Outline(text, {"*MATERIAL_REF"}), expectedRefs);
  EXPECT_EQ(Outline(text, {"*MATERIAL_REF_NO", "*MATERIAL_NAME"}), expectedNames);
  EXPECT_NE(text.find("\t*MATERIAL_COUNT\t120\r\n"), std::string::npos);
}

}  // namespace
