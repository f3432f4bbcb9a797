// The Windows build (the windows preset) against this one, its programs run under Wine: every
// example and test scene exported by both in every form gives the same bytes and the same
// messages, the preferences file written by either is read by the other, and the plug-in DLL
// exports exactly the host's entry points and needs nothing but the system's DLLs and the
// host's; scripts/wine.sh runs them from relative names. The Windows build is found in
// $TARVOLD_WINDOWS_BUILD, else build-windows/.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command line with its output in files of dir.
CliResult Shell(const TempDir& dir, const std::string& line) {
  const int raw =
      std::system((line + " >" + ShellQuote(dir.file("out.txt")) + " 2>" + ShellQuote(dir.file("err.txt"))).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir.file("out.txt")), ReadFile(dir.file("err.txt"))};
}

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Wine's own notes on stderr ("wine: ..."), which are not the program's.
std::string WithoutWineNotes(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("wine: ", 0) != 0) out += line + "\n";
  return out;
}

class WindowsBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("TARVOLD_WINDOWS_BUILD");
    windows = dir && *dir ? dir : SourcePath("build-windows");
    if (!fs::exists(fs::path(windows) / "tarvold.exe") || !fs::exists(fs::path(windows) / "TarvoldMax.dlu"))
      GTEST_SKIP() << "skipped: no Windows build in " << windows
                   << " (cmake --preset windows && cmake --build --preset windows)";
  }
  void NeedWine() {
    if (!OnPath("wine")) GTEST_SKIP() << "skipped: no Wine";
  }

  // The Linux tool and the Windows one under Wine, each with these arguments.
  std::string Linux(const std::vector<std::string>& args) const {
    return Line(ShellQuote(BinaryPath("tarvold")), args);
  }
  std::string Windows(const std::vector<std::string>& args) const {
    return Line(ShellQuote(SourcePath("scripts/wine.sh")) + " " + ShellQuote(windows + "/wine") + " " +
                    ShellQuote(windows + "/tarvold.exe"),
                args);
  }
  static std::string Line(std::string line, const std::vector<std::string>& args) {
    for (const std::string& a : args) line += " " + ShellQuote(a);
    return line;
  }

  std::string windows;
  TempDir dir;
};

std::vector<std::string> Scenes() {
  std::vector<std::string> scenes;
  for (const char* folder : {"examples", "tests/scenes"})
    for (const auto& entry : fs::directory_iterator(SourcePath(folder)))
      if (entry.path().string().size() > 11 && entry.path().string().ends_with(".scene.json"))
        scenes.push_back(entry.path().string());
  std::sort(scenes.begin(), scenes.end());
  return scenes;
}

TEST_F(WindowsBuild, EveryScenesModelFilesHaveTheSameBytes) {
  NeedWine();
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--d3d"}, {"--world-space", "--remove-scaling", "--units", "meters"}};
  const std::vector<std::string> scenes = Scenes();
  ASSERT_GE(scenes.size(), 7u);
  for (const std::string& scene : scenes) {
    for (size_t o = 0; o < optionSets.size(); ++o) {
      const std::string what = fs::path(scene).filename().string() + " " + std::to_string(o);
      SCOPED_TRACE(what);
      CliResult results[2];
      for (int build = 0; build < 2; ++build) {
        // Both forms at once: the binary file and the text file beside it.
        std::vector<std::string> args = {"export", scene, "-o", dir.file(build ? "win.zrf" : "linux.zrf"), "--format",
                                         "both", "-q", "--config-dir", dir.file("no-prefs")};
        args.insert(args.end(), optionSets[o].begin(), optionSets[o].end());
        results[build] = Shell(dir, build ? Windows(args) : Linux(args));
      }
      EXPECT_EQ(results[0].status, 0) << results[0].err;
      EXPECT_EQ(results[1].status, results[0].status) << results[1].err;
      EXPECT_EQ(WithoutWineNotes(results[1].err), results[0].err);
      for (const char* form : {".zrf", "_txt.zrf"}) {
        const std::string linux = ReadFile(dir.file(std::string("linux") + form));
        ASSERT_FALSE(linux.empty()) << form;
        EXPECT_TRUE(ReadFile(dir.file(std::string("win") + form)) == linux) << form << " differs";
      }
      // Read back by each, the text form on the standard output.
      const CliResult dumps[] = {Shell(dir, Linux({"dump", dir.file("linux.zrf")})),
                               Shell(dir, Windows({"dump", dir.file("linux.zrf")}))};
      EXPECT_EQ(dumps[0].status, 0) << dumps[0].err;
      EXPECT_FALSE(dumps[0].out.empty());
      EXPECT_TRUE(dumps[1].out == dumps[0].out) << "dump differs";
    }
  }
}

// tarvold render draws the same PNG bytes in both builds: its rasterizer, lighting and text
// round the same way, and the bitmaps decode the same.
TEST_F(WindowsBuild, BothBuildsDrawTheSamePictures) {
  NeedWine();
  fs::copy_file(SourcePath("examples/showroom.zrf"), dir.file("showroom.zrf"));
  fs::create_directories(dir.file("textures"));
  fs::copy_file(SourcePath("examples/textures/crate.bmp"), dir.file("textures/crate.bmp"));
  const CliResult d3d = Shell(dir, Linux({"export", SourcePath("examples/showroom.scene.json"), "-o", dir.file("d3d.zrf"),
                                          "--format", "binary", "--d3d", "-q", "--config-dir", dir.file("no-prefs")}));
  ASSERT_EQ(d3d.status, 0) << d3d.err;
  const std::vector<std::vector<std::string>> optionSets = {
      {"showroom.zrf"},
      {"showroom.zrf", "--view", "front", "--perspective", "--size", "320x200", "--units", "centimeters"},
      {"showroom.zrf", "--frame-all", "--wireframe", "--normals", "--view", "top"},
      {"d3d.zrf", "--d3d", "--view", "left"}};
  for (size_t o = 0; o < optionSets.size(); ++o) {
    SCOPED_TRACE(o);
    CliResult results[2];
    for (int build = 0; build < 2; ++build) {
      std::vector<std::string> args = {"render", dir.file(optionSets[o][0]), "-o", dir.file(build ? "win.png" : "linux.png"), "-q"};
      args.insert(args.end(), optionSets[o].begin() + 1, optionSets[o].end());
      results[build] = Shell(dir, build ? Windows(args) : Linux(args));
    }
    EXPECT_EQ(results[0].status, 0) << results[0].err;
    EXPECT_EQ(results[1].status, 0) << results[1].err;
    EXPECT_EQ(WithoutWineNotes(results[1].err), results[0].err);
    const std::string linux = ReadFile(dir.file("linux.png"));
    ASSERT_FALSE(linux.empty());
    EXPECT_TRUE(ReadFile(dir.file("win.png")) == linux) << "the pictures differ";
  }
}

// The listing of tarvold prefs without its first line (the file's path, joined with the
// platform's separator).
std::string Settings(const std::string& listing) { return listing.substr(listing.find('\n') + 1); }

TEST_F(WindowsBuild, EachBuildReadsThePreferencesTheOtherSaved) {
  NeedWine();
  const std::vector<std::string> set = {"--format", "binary", "--d3d", "--copy-textures", "--texture-subfolder",
                                        "maps\\wood", "--units", "centimeters", "--remove-scaling"};
  const std::string linuxDir = dir.file("linux-cfg"), windowsDir = dir.file("windows-cfg");
  auto with = [](std::vector<std::string> args, const std::string& folder) {
    args.insert(args.begin(), {"prefs", "--config-dir", folder});
    return args;
  };
  // Set by each build, through its plug-in's Preferences dialog (a real one on Windows).
  const CliResult linuxSet = Shell(dir, Linux(with(set, linuxDir)));
  const CliResult windowsSet = Shell(dir, Windows(with(set, windowsDir)));
  ASSERT_EQ(linuxSet.status, 0) << linuxSet.err;
  ASSERT_EQ(windowsSet.status, 0) << windowsSet.err;
  const std::string saved = ReadFile(linuxDir + "/TarvoldMax.cfg");
  EXPECT_EQ(saved.size(), 276u);
  EXPECT_TRUE(ReadFile(windowsDir + "/TarvoldMax.cfg") == saved);
  // Each shows the other's file as it shows its own.
  const CliResult linuxReads = Shell(dir, Linux(with({}, windowsDir)));
  const CliResult windowsReads = Shell(dir, Windows(with({}, linuxDir)));
  EXPECT_EQ(Settings(linuxReads.out), Settings(linuxSet.out));
  EXPECT_EQ(Settings(windowsReads.out), Settings(linuxSet.out));
  // And exports with it: the same model files.
  const std::string scene = SourcePath("examples/showroom.scene.json");
  ASSERT_EQ(Shell(dir, Linux({"export", scene, "-o", dir.file("linux.zrf"), "-q", "--config-dir", windowsDir})).status, 0);
  ASSERT_EQ(Shell(dir, Windows({"export", scene, "-o", dir.file("win.zrf"), "-q", "--config-dir", linuxDir})).status, 0);
  EXPECT_TRUE(ReadFile(dir.file("win.zrf")) == ReadFile(dir.file("linux.zrf")));
  EXPECT_EQ(ReadFile(dir.file("win.zrf")).substr(0, 3), "ZRI");  // binary, as saved
}

// scripts/wine.sh as people type it, from a folder above the build with relative names (Wine
// itself takes an absolute prefix only).
TEST_F(WindowsBuild, TheWineScriptTakesARelativePrefix) {
  NeedWine();
  fs::path build = fs::absolute(windows).lexically_normal();
  if (build.filename().empty()) build = build.parent_path();
  const std::string name = build.filename().string();
  const CliResult r = Shell(dir, "cd " + ShellQuote(build.parent_path().string()) + " && " +
                                   ShellQuote(SourcePath("scripts/wine.sh")) + " " + ShellQuote(name + "/wine") + " " +
                                   ShellQuote(name + "/tarvold.exe") + " --version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("tarvold ") + TARVOLD_VERSION + " (model file format version 3)\n");
}

// What objdump -p says of a DLL: its format, the names it exports, the DLLs it imports.
struct PeFacts {
  std::string format;
  std::set<std::string> exports, imports;
};

PeFacts ReadPe(const TempDir& dir, const std::string& dll) {
  const CliResult r = Shell(dir, "i686-w64-mingw32-objdump -p " + ShellQuote(dll));
  EXPECT_EQ(r.status, 0) << r.err;
  PeFacts facts;
  std::istringstream in(r.out);
  std::string line;
  bool inNames = false;
  while (std::getline(in, line)) {
    if (auto at = line.find("file format "); at != std::string::npos) facts.format = line.substr(at + 12);
    if (auto at = line.find("DLL Name: "); at != std::string::npos) {
      std::string name = line.substr(at + 10);
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      facts.imports.insert(name);
    }
    if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
      inNames = true;
      continue;
    }
    if (inNames) {
      const auto close = line.find("] ");
      if (line.empty() || close == std::string::npos) {
        inNames = false;
        continue;
      }
      facts.exports.insert(line.substr(close + 2));
    }
  }
  return facts;
}

TEST_F(WindowsBuild, ModulesExportExactlyWhatTheirHostLooksUp) {
  if (!OnPath("i686-w64-mingw32-objdump")) GTEST_SKIP() << "skipped: no i686-w64-mingw32-objdump";
  // The system's DLLs, and the host's; no C++ runtime of MinGW (libstdc++, libgcc, winpthread).
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "comdlg32.dll", "comctl32.dll", "msvcrt.dll",
                                         "tarvold_host.dll"};
  const struct {
    const char* file;
    std::set<std::string> exports;
  } modules[] = {
      {"TarvoldMax.dlu", {"LibClassDesc", "LibDescription", "LibNumberClasses", "LibVersion"}},
      {"havokplugins.dlu", {"GetDisabledPairsInfo", "GetEnabledCollisionGroups"}},
  };
  for (const auto& m : modules) {
    SCOPED_TRACE(m.file);
    const PeFacts pe = ReadPe(dir, windows + "/" + m.file);
    EXPECT_EQ(pe.format, "pei-i386");
    EXPECT_EQ(pe.exports, m.exports);
    EXPECT_TRUE(pe.imports.count("tarvold_host.dll"));
    for (const std::string& dll : pe.imports) EXPECT_TRUE(allowed.count(dll)) << dll;
  }
}

}  // namespace
