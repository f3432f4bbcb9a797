// tarvold dump and tarvold info, run as a user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/support/reader_support.h"
#include "tests/support/test_support.h"

namespace {

struct Ran {
  int status;
  std::string out, err;
};

// Runs the built tool with args (already quoted as the shell needs), capturing both outputs.
Ran Tarvold(const TempDir& dir, const std::string& args) {
  const std::string out = dir.file("stdout"), err = dir.file("stderr");
  const std::string command = "'" + BinaryPath("tarvold") + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Header with the comment "run 7", model type 2, and the scene record of an unsaved scene with
// frames 0 to 20 at 30 frames per second.
const std::string kModel = "ZRI" + I32(3) + I32(2) + I32(6) + std::string("run 7", 6) + I32(21) + I32(1) + I32(2) +
                           I32(29) + Str("") + I32(0) + I32(20) + I32(30) + I32(160) + I32(0x0) + I32(0x0);

const std::string kModelText = CRLF(
    "ZRA\n"
    "*TARVOLD_ASCIIEXPORT\t3\n"
    "*MODEL_TYPE\tAttachment\n"
    "*COMMENT\trun 7\n"
    "*SCENE\n"
    "{\n"
    "\t*SCENE_FILENAME\t\n"
    "\t*SCENE_FIRSTFRAME\t0\n"
    "\t*SCENE_LASTFRAME\t20\n"
    "\t*SCENE_FRAMESPEED\t30\n"
    "\t*SCENE_TICKSPERFRAME\t160\n"
    "\t*SCENE_BACKGROUND_STATIC\t0x0\n"
    "\t*SCENE_AMBIENT_STATIC\t0x0\n"
    "}\n");

TEST(CliDump, WritesTheTextFormToStdoutOrAFile) {
  TempDir dir;
  const std::string model = dir.file("model.zrf");
  WriteFile(model, kModel);

  const Ran toStdout = Tarvold(dir, "dump " + Quote(model));
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, kModelText);
  EXPECT_EQ(toStdout.err, "");

  const Ran toFile = Tarvold(dir, "dump " + Quote(model) + " -o " + Quote(dir.file("model.txt")));
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadFile(dir.file("model.txt")), kModelText);

  // The standard output is written directly: no temporary folder is needed.
  const char* tmp = std::getenv("TMPDIR");
  const std::string savedTmp = tmp ? tmp : "";
  setenv("TMPDIR", dir.file("no such folder").c_str(), 1);
  const Ran noTemp = Tarvold(dir, "dump " + Quote(model));
  if (tmp)
    setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(noTemp.status, 0) << noTemp.err;
  EXPECT_EQ(noTemp.out, kModelText);
}

// Either form, from a file or the standard input: dump of a text file is its own bytes, and info
// of the two forms of one model says the same but for the form.
TEST(CliDump, BothFormsAndTheStandardInput) {
  TempDir dir;
  const std::string model = dir.file("model.zrf"), text = dir.file("model_txt.zrf");
  WriteFile(model, kModel);
  WriteFile(text, kModelText);
  for (const std::string& args : {"dump " + Quote(text), "dump - < " + Quote(text), "dump - < " + Quote(model)}) {
    const Ran r = Tarvold(dir, args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out, kModelText) << args;
  }
  const Ran binary = Tarvold(dir, "info " + Quote(model)), fromText = Tarvold(dir, "info - < " + Quote(text));
  EXPECT_EQ(binary.status, 0) << binary.err;
  EXPECT_EQ(fromText.status, 0) << fromText.err;
  auto afterFileLine = [](const std::string& out) { return out.substr(out.find('\n')); };
  EXPECT_EQ(afterFileLine(fromText.out), afterFileLine(binary.out));
  EXPECT_EQ(
      fromText.out.substr(0, fromText.out.find('\n')),
      "File:       (standard input) (" + std::to_string(kModelText.size()) + " bytes, text form, format version 3)");
}

TEST(CliDump, RefusesWhatItCannotRead) {
  TempDir dir;
  const std::string model = dir.file("model.zrf"), cutText = dir.file("model_txt.zrf"), cut = dir.file("cut.zrf");
  WriteFile(model, kModel);
  WriteFile(cutText, kModelText.substr(0, kModelText.size() - 2));
  WriteFile(cut, kModel.substr(0, 40));
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"dump " + Quote(cut), 2,
       "tarvold dump: " + cut + ": offset 33: *SCENE: record size 29 runs past the end of the file (3 bytes remain)\n"},
      {"info " + Quote(cut), 2,
       "tarvold info: " + cut + ": offset 33: *SCENE: record size 29 runs past the end of the file (3 bytes remain)\n"},
      {"dump " + Quote(cutText), 2,
       "tarvold dump: " + cutText + ": line 14: *SCENE: the file ends inside a line (it must end with CR LF)\n"},
      {"info " + Quote(dir.path()), 2,
       "tarvold info: " + dir.path() + ": offset 0: file header: magic: the file could not be read: Is a directory\n"},
      {"dump " + Quote(dir.file("none.zrf")), 2,
       "tarvold dump: " + dir.file("none.zrf") + ": cannot be opened for reading: No such file or directory\n"},
      {"dump " + Quote(model) + " -o " + Quote(model), 2,
       "tarvold dump: " + model + ": the output would overwrite the model file it is read from\n"},
      {"dump " + Quote(model) + " -o " + Quote(dir.file("no/such/folder/out.txt")), 1,
       "tarvold dump: " + dir.file("no/such/folder/out.txt") +
           ": cannot be opened for writing: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Ran r = Tarvold(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(ReadFile(model), kModel);  // the refused -o left the model file alone
}

// A full disk behind the standard output: the command says so and exits with 1.
TEST(CliDump, AFullStandardOutputExitsWithOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  WriteFile(dir.file("model.zrf"), kModel);
  const std::string model = " " + Quote(dir.file("model.zrf"));
  const struct {
    std::string command;
    const char* err;
  } cases[] = {
      {"dump" + model, "tarvold dump: the text could not be written to the standard output: No space left on device\n"},
      {"info" + model, "tarvold info: the summary could not be written to the standard output\n"},
      {"formats", "tarvold formats: the list could not be written to the standard output\n"},
  };
  for (const auto& c : cases) {
    const std::string command =
        "'" + BinaryPath("tarvold") + "' " + c.command + " >/dev/full 2>" + Quote(dir.file("stderr"));
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.command;
    EXPECT_EQ(ReadFile(dir.file("stderr")), c.err) << c.command;
  }
}

TEST(CliDump, UsageErrorsExitWithTwo) {
  TempDir dir;
  for (const char* args : {"dump", "info", "dump a.zrf b.zrf", "dump --frobnicate a.zrf"}) {
    const Ran r = Tarvold(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err, "") << args;
  }
}

TEST(CliDump, HelpSaysWhatTheSpotShapeLineHolds) {
  TempDir dir;
  const Ran r = Tarvold(dir, "dump --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"*LIGHT_SPOTSHAPE\" line reads\n\"Rect\""), std::string::npos) << r.out;
  const Ran listed = Tarvold(dir, "--help");
  EXPECT_NE(listed.out.find("  dump "), std::string::npos);
  EXPECT_NE(listed.out.find("  info "), std::string::npos);
}

TEST(CliInfo, SummarisesHeaderAndScene) {
  TempDir dir;
  const std::string model = dir.file("model.zrf");
  WriteFile(model, kModel);
  const Ran r = Tarvold(dir, "info " + Quote(model));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "File:       " + model + " (66 bytes, binary form, format version 3)\n" +
                       "Model type: Attachment (2)\n"
                       "Comment:    run 7\n"
                       "Scene:      (unsaved)\n"
                       "Frames:     0 to 20, 30 frames per second, 160 ticks per frame\n"
                       "Colours:    background 0x000000, ambient 0x000000\n"
                       "Materials:  0\n"
                       "Objects:    0\n"
                       "Meshes:     0 meshes, 0 vertices, 0 faces\n");
}

// A chain of parents as long as the file can hold prints without running out of stack and
// without lines that grow with the depth: from level 33 on, a line says its level instead of
// being indented further. A child named after a record that has a namesake comes under the
// nearest one before it.
TEST(CliInfo, LongParentChainsPrintFlat) {
  using reader_test::EmptyGeometry, reader_test::Record;
  constexpr int kChain = 30000;
  std::string objects = EmptyGeometry("N0", std::nullopt);
  for (int i = 1; i < kChain; ++i) objects += EmptyGeometry("N" + std::to_string(i), "N" + std::to_string(i - 1));
  objects += EmptyGeometry("N1", std::nullopt) + EmptyGeometry("Side", "N1");
  const std::string bytes = "ZRI" + I32(3) + I32(1) + I32(0) + I32(15) + Record(1, 2, Str("") + std::string(24, '\0')) +
                            Record(18, 2, I32(kChain + 2) + objects);
  TempDir dir;
  WriteFile(dir.file("chain.zrf"), bytes);
  const Ran r = Tarvold(dir, "info " + Quote(dir.file("chain.zrf")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tail = ": 0 vertices, 0 faces, no material\n";
  const std::string expected[] = {
      "Objects:    30002\n  [0] *GEOMOBJECT \"N0\"" + tail + "    [1] *GEOMOBJECT \"N1\"" + tail,
      "\n" + std::string(62, ' ') + "[30] *GEOMOBJECT \"N30\"" + tail + std::string(64, ' ') +
          "[31] *GEOMOBJECT \"N31\"" + tail + std::string(64, ' ') + "(level 33) [32] *GEOMOBJECT \"N32\"" + tail,
      "\n" + std::string(64, ' ') + "(level 30000) [29999] *GEOMOBJECT \"N29999\"" + tail +
          "  [30000] *GEOMOBJECT \"N1\"" + tail + "    [30001] *GEOMOBJECT \"Side\"" + tail +
          "Meshes:     30002 meshes, 0 vertices, 0 faces\n",
  };
  for (const std::string& part : expected) EXPECT_NE(r.out.find(part), std::string::npos) << part;
  EXPECT_LT(r.out.size(), size_t(kChain) * 200);
}

// Map amounts print as whole percentages, rounded half away from zero; what is no number
// prints as such instead of going through an int.
TEST(CliInfo, MapAmountsOfEveryKindPrint) {
  using reader_test::MaterialFields, reader_test::Record, reader_test::Texture;
  const float amounts[] = {0.125f, -0.001f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
  std::string maps;
  for (float amount : amounts) maps += Texture("T", "Bitmap", Str("t.tga"), 0, "", amount);
  const std::string material =
      Record(8, 2, MaterialFields("M", "Standard") + I32(4) + Record(14, 2, I32(4) + maps) + I32(0));
  TempDir dir;
  WriteFile(dir.file("maps.zrf"), "ZRI" + I32(3) + I32(1) + I32(0) + I32(15) +
                                      Record(1, 2, Str("") + std::string(24, '\0')) + Record(7, 2, I32(1) + material) +
                                      Record(18, 2, I32(0)));
  const Ran r = Tarvold(dir, "info " + Quote(dir.file("maps.zrf")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string map = "      diffuse: \"T\" (Bitmap), bitmap t.tga, amount ";
  EXPECT_NE(
      r.out.find("  [0] \"M\" (Standard, Blinn)\n" + map + "13%\n" + map + "0%\n" + map + "nan%\n" + map + "inf%\n"),
      std::string::npos)
      << r.out;
}

// Exports a scene file in the Both form into dir: model.zrf and model_txt.zrf.
void ExportBoth(const TempDir& dir, const std::string& scene, const std::string& flags = "") {
  const Ran r = Tarvold(dir, "export " + Quote(SourcePath(scene)) + " -o " + Quote(dir.file("model.zrf")) +
                                 " --format both --quiet --config-dir " + Quote(dir.file("config")) + flags);
  ASSERT_EQ(r.status, 0) << r.err;
}

// Lines of text that must come in this order among the others; the first one missing, or none.
std::string MissingLine(const std::string& text, const std::vector<std::string>& expected) {
  std::istringstream lines(text);
  std::string line;
  size_t next = 0;
  while (next < expected.size() && std::getline(lines, line))
    if (line == expected[next]) ++next;
  return next < expected.size() ? expected[next] : std::string();
}

TEST(CliDump, ReproducesTheTextExportOfTheExample) {
  TempDir dir;
  ExportBoth(dir, "examples/showroom.scene.json");
  const Ran r = Tarvold(dir, "dump " + Quote(dir.file("model.zrf")));
  ASSERT_EQ(r.status, 0) << r.err;
  // The one line the binary form cannot carry.
  const std::regex spotShape("(\\t*\\*LIGHT_SPOTSHAPE\\t)[A-Za-z]*\\r\\n");
  const std::string expected = std::regex_replace(ReadFile(dir.file("model_txt.zrf")), spotShape, "$1Rect\r\n");
  EXPECT_TRUE(r.out == expected) << "the dump differs from the text export";
}

TEST(CliInfo, ShowsMaterialsTreeAndCounts) {
  TempDir dir;
  ExportBoth(dir, "tests/scenes/reader_every_kind.scene.json");
  const Ran r = Tarvold(dir, "info " + Quote(dir.file("model.zrf")));
  ASSERT_EQ(r.status, 0) << r.err;
  // In this order, among the other lines.
  const char* expected[] = {
      "Model type: Basic Model (1)",
      "Scene:      C:\\scenes\\yard.max",
      "Frames:     0 to 20, 30 frames per second, 160 ticks per frame",
      "Materials:  2",
      "  [0] \"Crate\" (Standard, Phong)",
      "      diffuse: \"Wood\" (Bitmap), bitmap wood.tga, amount 75%",
      "      bump: \"Mix\" (Mix), amount 30%",
      "        sub-map: \"Wood\" (Bitmap), bitmap wood.tga, amount 100%",
      "        ambient: (empty map slot)",
      "  [1] \"Multi\" (Multi/Sub-Object), 2 sub-materials",
      "      [0] \"Red\" (Standard, Metal)",
      "      [1] \"Odd\" (Odd Shader)",
      "Objects:    14",
      "  [0] *GEOMOBJECT \"Box01\": 4 vertices, 2 faces, 3 texture vertices, map channels 2, 5, 2 vertex colours, "
      "material [0] \"Crate\"",
      "    [1] *GEOMOBJECT \"Lid 100%\": 3 vertices, 1 face, material [1] \"Multi\"",
      "  [3] *LIGHT \"Spot01\": spot light with target \"Spot01.Target\"",
      "  [5] *LIGHT \"Sun\": directional light, off",
      "  [7] *CAMERA \"Cam01\": free camera, field of view 60.0 degrees",
      "  [8] *CAMERA \"Cam02\": target camera (target \"Cam02.Target\"), field of view 45.0 degrees",
      "  [10] *ZRID_ATTACHMENTPT \"Hook\": 2 lines of user data",
      "  [11] *ZRID_ATTACHMENTPT \"Bare\": no user data",
      "  [12] *GEOMOBJECT \"Points\": 2 vertices, 0 faces, no material",
      "  [13] *ZRID_DATA_TAG \"Spawn\": 2 lines of user data",
      "Meshes:     5 meshes, 9 vertices, 3 faces",
  };
  EXPECT_EQ(MissingLine(r.out, std::vector<std::string>(std::begin(expected), std::end(expected))), "")
      << "missing, or out of order\n"
      << r.out;
}

// The physics example in both forms with the Direct3D option: the dump is the text export, and
// the summary shows the solver's constraints under it, the nodes named as their children under
// them, and the bodies each constraint and dashpot joins.
TEST(CliDump, PhysicsExampleWithDirect3D) {
  TempDir dir;
  ExportBoth(dir, "examples/physics_rig.scene.json", " --d3d");
  const Ran dump = Tarvold(dir, "dump " + Quote(dir.file("model.zrf")));
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(dump.out == ReadFile(dir.file("model_txt.zrf"))) << "the dump differs from the text export";
  // The door turned +90 about Z relative to the chassis: (0, 0, sin 45, cos 45), y and z swapped.
  EXPECT_NE(dump.out.find(CRLF("\t\t*QUATERNION\n\t\t(  0.000000\t0.707107\t0.000000\t0.707107 )\n")),
            std::string::npos);
  const Ran info = Tarvold(dir, "info " + Quote(dir.file("model.zrf")));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(MissingLine(
                info.out,
                {
                    "  [6] *ZRID_HAVOK_CONSTRAINTSOLVER \"Solver01\": threshold 0.1, collection \"Rig\", 4 constraints",
                    "    [6.0] *ZRID_HAVOK_HINGE_CONSTRAINT \"Hinge01\": between \"Chassis\" and \"Door\"",
                    "    [6.1] *ZRID_HAVOK_WHEEL_CONSTRAINT \"Axle01\": between \"Wheel01\" and \"Chassis\"",
                    "      [7] *GEOMOBJECT \"Axle01.Pivot\": 0 vertices, 0 faces, no material",
                    "    [6.2] *ZRID_HAVOK_POINTTOPOINT \"Ball01\": between \"Lamp\" and \"Chassis\"",
                    "    [6.3] *ZRID_HAVOK_LIMITEDPTTOPT \"LidJoint\": between \"Lid\" and the world",
                    "  [10] *ZRID_HAVOK_LINEAR_DASHPOT \"Spring01\": between \"Chassis\" and \"Ground\", "
                    "strength 50, damping 2.5",
                    "  [12] *ZRID_HAVOK_ANGULAR_DASHPOT \"Twist01\": between \"Chassis\" and \"Door\", "
                    "strength 20, damping 1",
                    // Gravity (0, 0, -981) in Direct3D axes.
                    "  [13] *ZRID_HAVOK_SIMOBJECT (no name): gravity (0, -981, 0), world scale 1, 2 "
                    "collision groups",
                    "  [14] *ZRID_HAVOK_RBCOLLECTION \"Rig\": solver type 0, 6 rigid bodies, 2 disabled pairs",
                }),
            "")
      << info.out;

  // The same in --json: the constraints inside their solver's entry, the pivots under them.
  const Ran listed = Tarvold(dir, "info --json " + Quote(dir.file("model.zrf")));
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto nodes = nlohmann::json::parse(listed.out)["files"][0]["nodes"];
  ASSERT_EQ(nodes.size(), 15u);
  const auto& solver = nodes[6];
  EXPECT_EQ(solver["kind"], "constraintSolver");
  EXPECT_EQ(solver["solver"]["collection"], "Rig");
  ASSERT_EQ(solver["solver"]["constraints"].size(), 4u);
  EXPECT_EQ(solver["solver"]["constraints"][3]["kind"], "limitedPointToPoint");
  EXPECT_EQ(solver["solver"]["constraints"][3]["bodies"], nlohmann::json::parse(R"(["Lid", null])"));
  EXPECT_EQ(nodes[7]["parent"], 6);
  EXPECT_EQ(nodes[7]["parentConstraint"], 1);
  EXPECT_EQ(nodes[12]["kind"], "angularDashpot");
  EXPECT_EQ(nodes[12]["dashpot"]["strength"], 20.0);
  EXPECT_EQ(nodes[12]["dashpot"]["allowInterpenetrations"], true);
  // The world and the collection come after every record of the walk.
  EXPECT_EQ(nodes[13]["kind"], "physicsWorld");
  EXPECT_EQ(nodes[14]["kind"], "rigidBodyCollection");
  EXPECT_EQ(nodes[14]["collection"]["rigidBodies"].size(), 6u);
}

}  // namespace
