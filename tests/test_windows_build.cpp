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

// What one export by each build gave: the exit statuses and messages, and whether both wrote
// the same bytes in both forms.
struct BothExports {
  CliResult results[2];  // Linux, Windows
  std::string differs;   // the form whose files differ, or "" when they are the same
};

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
  // Exports scene with each build into folder (linux.zrf and win.zrf with their text files),
  // from the defaults, both forms at once.
  BothExports ExportWithBoth(const std::string& folder, const std::string& scene,
                                    const std::vector<std::string>& options) const;

  static std::string Line(std::string line, const std::vector<std::string>& args) {
    for (const std::string& a : args) line += " " + ShellQuote(a);
    return line;
  }

  std::string windows;
  TempDir dir;
};

BothExports WindowsBuild::ExportWithBoth(const std::string& folder, const std::string& scene,
                                         const std::vector<std::string>& options) const {
  auto in = [&](const std::string& name) { return (fs::path(folder) / name).string(); };
  BothExports both;
  for (int build = 0; build < 2; ++build) {
    // Both forms at once: the binary file and the text file beside it.
    std::vector<std::string> args = {"export", scene, "-o", in(build ? "win.zrf" : "linux.zrf"), "--format", "both",
                                     "-q", "--config-dir", in("no-prefs")};
    args.insert(args.end(), options.begin(), options.end());
    const std::string line = build ? Windows(args) : Linux(args);
    const int raw = std::system(("cd " + ShellQuote(folder) + " && " + line + " >" + ShellQuote(in("out.txt")) +
                                 " 2>" + ShellQuote(in("err.txt")))
                                    .c_str());
    both.results[build] = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(in("out.txt")), ReadFile(in("err.txt"))};
  }
  if (both.results[0].status == 0)
    for (const char* form : {".zrf", "_txt.zrf"})
      if (ReadFile(in(std::string("linux") + form)).empty() ||
          ReadFile(in(std::string("win") + form)) != ReadFile(in(std::string("linux") + form)))
        both.differs += form;
  return both;
}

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
      const BothExports both = ExportWithBoth(dir.path(), scene, optionSets[o]);
      const CliResult* results = both.results;
      EXPECT_EQ(results[0].status, 0) << results[0].err;
      EXPECT_EQ(results[1].status, results[0].status) << results[1].err;
      EXPECT_EQ(WithoutWineNotes(results[1].err), results[0].err);
      EXPECT_EQ(both.differs, "");
      // Read back by each, the text form on the standard output.
      const CliResult dumps[] = {Shell(dir, Linux({"dump", dir.file("linux.zrf")})),
                               Shell(dir, Windows({"dump", dir.file("linux.zrf")}))};
      EXPECT_EQ(dumps[0].status, 0) << dumps[0].err;
      EXPECT_FALSE(dumps[0].out.empty());
      EXPECT_TRUE(dumps[1].out == dumps[0].out) << "dump differs";
    }
  }
}

// Both builds read the same interchange formats, and list them alike.
TEST_F(WindowsBuild, BothListTheSameFormats) {
  NeedWine();
  const CliResult linux = Shell(dir, Linux({"formats"}));
  const CliResult windows = Shell(dir, Windows({"formats"}));
  ASSERT_EQ(linux.status, 0) << linux.err;
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_NE(linux.out.find("glTF"), std::string::npos);
  EXPECT_EQ(windows.out, linux.out);
}

// Interchange files, a text glTF with its bitmap beside it, one with the bitmap embedded and a
// binary one, give the same bytes in both forms, with and without --d3d.
TEST_F(WindowsBuild, InterchangeFilesHaveTheSameBytes) {
  NeedWine();
  std::vector<std::string> models = {SourcePath("examples/showroom.gltf")};
  const std::string testModels = "/usr/share/assimp/models/glTF2/";
  for (const char* m : {"BoxTextured-glTF/BoxTextured.gltf", "BoxTextured-glTF-Embedded/BoxTextured.gltf",
                        "BoxTextured-glTF-Binary/BoxTextured.glb"})
    if (fs::exists(testModels + m)) models.push_back(testModels + m);
  for (const std::string& model : models) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--d3d"}}) {
      SCOPED_TRACE(model + (options.empty() ? "" : " --d3d"));
      const BothExports both = ExportWithBoth(dir.path(), model, options);
      EXPECT_EQ(both.results[0].status, 0) << both.results[0].err;
      EXPECT_EQ(both.results[1].status, 0) << both.results[1].err;
      EXPECT_EQ(WithoutWineNotes(both.results[1].err), both.results[0].err);
      EXPECT_EQ(both.differs, "");
    }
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
