// ninja over the OBJ, glTF and FBX models of assimp-testmodels, each model exported with
// --depfile: the first build writes every model the exporter reads, a second one does nothing,
// and a changed .mtl, .bin, bitmap or source file (or a missing bitmap that appears) rebuilds
// exactly the models that read it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tests/support/cli.h"
#include "tests/support/interchange_files.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class CliNinja : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ninja >/dev/null 2>&1") != 0) GTEST_SKIP() << "ninja is not installed";
    if (TestModelFiles().empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const char* folder : {"OBJ", "glTF2", "FBX"})
      fs::copy(TestModelsDir() + folder, dir.file(folder), fs::copy_options::recursive);
    for (const std::string& file : TestModelFiles()) {
      const std::string ext = Lower(fs::path(file).extension().string());
      if (ext == ".obj" || ext == ".gltf" || ext == ".glb" || ext == ".fbx") models.push_back(file);
    }
  }

  // build.ninja: out/N.zrf from model N, with its dependency file.
  void WriteBuild() {
    std::ofstream out(dir.file("build.ninja"));
    out << "rule zrf\n  command = " << BinaryPath("tarvold")
        << " export $in -o $out --depfile $out.d --no-prefs --format binary -q\n  depfile = $out.d\n  deps = gcc\n";
    for (size_t i = 0; i < models.size(); ++i)
      if (!refused.count(models[i])) out << "build out/" << i << ".zrf: zrf " << models[i] << "\n";
  }

  // Runs ninja; the models whose model file it wrote.
  std::set<std::string> Build(bool keepGoing = false) {
    std::map<std::string, fs::file_time_type> before;
    for (size_t i = 0; i < models.size(); ++i) {
      std::error_code ec;
      before[models[i]] = fs::last_write_time(dir.file("out/" + std::to_string(i) + ".zrf"), ec);
    }
    const std::string command = "cd " + ShellQuote(dir.path()) +
                                " && XDG_CONFIG_HOME=" + ShellQuote(dir.file(".config")) + " ninja" +
                                (keepGoing ? " -k 0" : "") + " >" + ShellQuote(dir.file(".ninja")) + " 2>&1";
    status = std::system(command.c_str());
    log = ReadFile(dir.file(".ninja"));
    std::set<std::string> built;
    for (size_t i = 0; i < models.size(); ++i) {
      std::error_code ec;
      const auto now = fs::last_write_time(dir.file("out/" + std::to_string(i) + ".zrf"), ec);
      if (!ec && now != before[models[i]]) built.insert(models[i]);
    }
    return built;
  }

  // The file's time now, as an edit would leave it.
  void Touch(const std::string& file) { fs::last_write_time(dir.file(file), fs::file_time_type::clock::now()); }

  // The models of the file's folder that name it, or whose .mtl files name it.
  std::set<std::string> Naming(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string(), name = fs::path(file).filename().string();
    std::set<std::string> naming;
    for (const std::string& model : models) {
      if (refused.count(model) || fs::path(model).parent_path().string() != folder) continue;
      std::string text = ReadFile(dir.file(model));
      if (Lower(fs::path(model).extension().string()) == ".obj")
        for (const fs::directory_entry& e : fs::directory_iterator(dir.file(folder)))
          if (e.path().extension() == ".mtl" &&
              text.find("mtllib " + e.path().filename().string()) != std::string::npos)
            text += ReadFile(e.path().string());
      if (model == file || text.find(name) != std::string::npos) naming.insert(model);
    }
    return naming;
  }

  TempDir dir;
  std::vector<std::string> models;
  std::set<std::string> refused;
  int status = 0;
  std::string log;
};

TEST_F(CliNinja, RebuildsExactlyWhatChangedAndNothingOnASecondRun) {
  // A bitmap the spider's .mtl names that is missing at first.
  fs::remove(dir.file("OBJ/engineflare1.jpg"));
  WriteBuild();
  const std::set<std::string> first = Build(true);
  // The models the exporter refuses (exit 2) leave the build.
  for (const std::string& model : models)
    if (!first.count(model)) refused.insert(model);
  EXPECT_GT(first.size(), 60u);
  EXPECT_LT(refused.size(), 20u);
  WriteBuild();
  EXPECT_EQ(Build(), std::set<std::string>());
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("ninja: no work to do."), std::string::npos) << log;

  const std::string edits[] = {
      "OBJ/spider.mtl",                             // a material library
      "glTF2/BoxTextured-glTF/BoxTextured0.bin",    // a glTF's buffer
      "glTF2/BoxTextured-glTF/CesiumLogoFlat.png",  // a glTF's bitmap
      "OBJ/SpiderTex.jpg",                          // an OBJ's bitmap, through its .mtl
      "FBX/box.fbx",                                // a source
  };
  for (const std::string& edit : edits) {
    SCOPED_TRACE(edit);
    ASSERT_TRUE(fs::exists(dir.file(edit)));
    const std::set<std::string> expected = Naming(edit);
    ASSERT_FALSE(expected.empty());
    Touch(edit);
    EXPECT_EQ(Build(), expected) << log;
    EXPECT_EQ(Build(), std::set<std::string>()) << log;
  }
  // The missing bitmap appears: its model is rebuilt, once. A missing file is waited for through
  // its folder, so the models that wait for another file of that folder are rebuilt with it:
  // cube_mtllib_after_g.obj names cube_mtllib_after_g.mat, which is not there.
  fs::copy_file(dir.file("OBJ/SpiderTex.jpg"), dir.file("OBJ/engineflare1.jpg"));
  EXPECT_EQ(Build(), (std::set<std::string>{"OBJ/spider.obj", "OBJ/cube_mtllib_after_g.obj"})) << log;
  EXPECT_EQ(Build(), std::set<std::string>()) << log;
}

}  // namespace
