// The Windows build (the windows preset) against this one, its programs run under Wine: every
// example and test scene exported by both in every form gives the same bytes and the same
// messages, the preferences file written by either is read by the other, and the plug-in DLL
// exports exactly the host's entry points and needs nothing but the system's DLLs and the
// host's; scripts/wine.sh runs them from relative names. Both read the same interchange formats
// and write every model of assimp-testmodels to the same bytes, or refuse it alike. The Windows build is found in
// $TARVOLD_WINDOWS_BUILD, else build-windows/.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/scene_api.h"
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

// A message of the Windows build with its full paths as Linux spells them: Wine shows the root
// folder as Z: and separates with backslashes (Z:\usr\share\a.pcx is /usr/share/a.pcx).
std::string InLinuxSpelling(std::string text) {
  for (size_t at = text.find("Z:\\"); at != std::string::npos; at = text.find("Z:\\", at)) {
    text.erase(at, 2);
    for (size_t i = at; i < text.size() && text[i] != ' ' && text[i] != '\n'; ++i)
      if (text[i] == '\\') text[i] = '/';
  }
  return text;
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
    std::vector<std::string> args = {"export",      scene,  "-o", in(build ? "win.zrf" : "linux.zrf"),
                                     "--format",    "both", "-q", "--config-dir",
                                     in("no-prefs")};
    args.insert(args.end(), options.begin(), options.end());
    // Within a time limit: a read that never ends fails as such. The Linux build with at most
    // the 4 GiB of address space the 32-bit Windows build has: a model that asks for more (such
    // as invalid/OutOfMemory.off of assimp-testmodels, 16 GB) fails in both instead of taking
    // the machine's memory.
    const std::string line = build ? "timeout 300 " + Windows(args) : "ulimit -v 4194304 && timeout 300 " + Linux(args);
    const int raw = std::system(("cd " + ShellQuote(folder) + " && " + line + " >" + ShellQuote(in("out.txt")) + " 2>" +
                                 ShellQuote(in("err.txt")))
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

// The models of assimp-testmodels whose names the Linux build reads by (the patterns of
// tarvold formats), sorted; none when the package is not installed.
std::vector<std::string> TestModels() {
  const fs::path root = "/usr/share/assimp/models";
  std::vector<std::string> suffixes, models;
  for (const host::ReadableFormat& f : host::ReadableFormats())
    if (f.pattern.starts_with("*.") && f.pattern != "*.scene.json") suffixes.push_back(f.pattern.substr(1));
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) { return name.ends_with(s); }))
      models.push_back(it->path().string());
  }
  std::sort(models.begin(), models.end());
  return models;
}

// Every model of the corpus, with and without --d3d: what the Linux build writes the Windows
// build writes to the same bytes in both forms with the same messages, and what the Linux build
// refuses (exit status 2) the Windows build refuses too, with a reason.
TEST_F(WindowsBuild, EveryTestModelIsWrittenToTheSameBytesOrRefusedByBoth) {
  NeedWine();
  const std::vector<std::string> models = TestModels();
  if (models.empty()) GTEST_SKIP() << "skipped: assimp-testmodels is not installed";
  ASSERT_GE(models.size(), 300u);
  const std::vector<std::vector<std::string>> optionSets = {{}, {"--d3d"}};
  struct Outcome {
    BothExports both;
    std::string linuxErr, windowsErr;
  };
  std::vector<Outcome> outcomes(models.size() * optionSets.size());
  // Several at a time, each pair in a folder of its own.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < outcomes.size();) {
      const std::string folder = dir.file("m" + std::to_string(i));
      fs::create_directories(folder);
      Outcome& o = outcomes[i];
      o.both = ExportWithBoth(folder, models[i / optionSets.size()], optionSets[i % optionSets.size()]);
      o.linuxErr = o.both.results[0].err;
      o.windowsErr = WithoutWineNotes(o.both.results[1].err);
      fs::remove_all(folder);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  size_t written = 0, refused = 0;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    SCOPED_TRACE(models[i / optionSets.size()] + (i % optionSets.size() ? " --d3d" : ""));
    const int linux = o.both.results[0].status, windows = o.both.results[1].status;
    EXPECT_TRUE(linux == 0 || linux == 2) << "Linux: exit status " << linux << ": " << o.linuxErr;
    EXPECT_EQ(windows, linux) << o.windowsErr;
    // A refusal names its reason in each build's words (Assimp's exceptions differ).
    if (linux == 0) {
      EXPECT_EQ(InLinuxSpelling(o.windowsErr), o.linuxErr);
      EXPECT_EQ(o.both.differs, "");
    } else {
      EXPECT_NE(o.windowsErr, "");
    }
    if (i % optionSets.size() == 0) (linux == 0 ? written : refused) += 1;
  }
  std::printf("corpus: %zu models, %zu written by both to the same bytes, %zu refused by both\n", models.size(),
              written, refused);
}

// Debian's FBX box with one character of its embedded texture's base64 text made 0xC8, which
// is none: Assimp 5.2.5's decoder reads outside its table and the reading process crashes, on
// Linux and on Windows.
std::string CrashingBox() {
  std::string bytes = ReadFile("/usr/share/assimp/models/FBX/embedded_ascii/box.FBX");
  if (bytes.size() > 50631) bytes[50631] = char(0xC8);
  return bytes;
}

// Assimp crashing on a file ends the worker reading it, not the tool: the file fails as
// damaged (exit status 2 alone, 1 in a batch whose other scenes are written by parallel
// workers), and no temporary file is left.
TEST_F(WindowsBuild, AReaderCrashFailsThatFileOnly) {
  NeedWine();
  if (!fs::exists("/usr/share/assimp/models/FBX/embedded_ascii/box.FBX"))
    GTEST_SKIP() << "skipped: no assimp-testmodels";
  WriteFile(dir.file("box.fbx"), CrashingBox());
  const std::string crashed =
      ": the interchange file reader crashed (EXCEPTION_ACCESS_VIOLATION) reading this file: it is damaged or not "
      "supported\n";
  const CliResult one = Shell(dir, Windows({"export", dir.file("box.fbx"), "-o", dir.file("box.zrf"), "--no-prefs"}));
  EXPECT_EQ(one.status, 2) << one.err;
  EXPECT_EQ(WithoutWineNotes(one.err), "tarvold export: " + dir.file("box.fbx") + crashed);
  EXPECT_FALSE(fs::exists(dir.file("box.zrf")));

  const std::string showroom = SourcePath("examples/showroom.gltf");
  const CliResult batch = Shell(dir, Windows({"export", dir.file("box.fbx"), showroom, "--output-dir", dir.file("out"),
                                              "-j", "2", "--no-prefs", "--format", "binary", "-q"}));
  EXPECT_EQ(batch.status, 1) << batch.err;
  EXPECT_EQ(WithoutWineNotes(batch.err),
            "tarvold export: " + dir.file("box.fbx") + ": failed: " + dir.file("box.fbx") + crashed);
  ASSERT_EQ(
      Shell(dir, Linux({"export", showroom, "-o", dir.file("linux.zrf"), "--no-prefs", "--format", "binary"})).status,
      0);
  EXPECT_TRUE(ReadFile(dir.file("out/showroom.zrf")) == ReadFile(dir.file("linux.zrf")));
  EXPECT_EQ(FilesBelow(dir.file("out")), std::set<std::string>{"showroom.zrf"});
}

// Ctrl+C (SIGINT to the Windows tool under Wine) while a batch's workers write their files ends
// them all: the earlier files stay as they were, no temporary file is left, and the tool ends
// by the signal.
TEST_F(WindowsBuild, CtrlCEndsTheBatchAndItsWorkers) {
  NeedWine();
  // Large glTF grids (500 000 vertices), whose export takes seconds.
  ASSERT_EQ(std::system(("python3 " + ShellQuote(SourcePath("bench/make_grid_gltf.py")) + " " + ShellQuote(dir.path()) +
                         " 1000 500 >/dev/null")
                            .c_str()),
            0);
  std::vector<std::string> args = {"export"};
  for (const char* name : {"a", "b", "c"}) {
    fs::copy_file(dir.file("grid.gltf"), dir.file(std::string(name) + ".gltf"));
    args.push_back(dir.file(std::string(name) + ".gltf"));
  }
  fs::create_directory(dir.file("out"));
  WriteFile(dir.file("out/b.zrf"), "the earlier b.zrf");
  args.insert(args.end(), {"--output-dir", dir.file("out"), "--format", "both", "--no-prefs", "-j", "3"});
  // The tool in the background; once a worker writes a temporary file, SIGINT to the tool.
  const std::string line = Windows(args) + " >" + ShellQuote(dir.file("out.txt")) + " 2>&1 & tool=$!; " +
                           "for i in $(seq 600); do ls " + ShellQuote(dir.file("out")) +
                           " | grep -q '^~' && break; sleep 0.1; done; kill -INT $tool; wait $tool";
  const int raw = std::system(("bash -c " + ShellQuote(line)).c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGINT) << ReadFile(dir.file("out.txt"));
  EXPECT_EQ(FilesBelow(dir.file("out")), std::set<std::string>{"b.zrf"});
  EXPECT_EQ(ReadFile(dir.file("out/b.zrf")), "the earlier b.zrf");
}

// tarvold render draws the same PNG bytes in both builds: its rasterizer, lighting and text
// round the same way, and the bitmaps decode the same.
TEST_F(WindowsBuild, BothBuildsDrawTheSamePictures) {
  NeedWine();
  fs::copy_file(SourcePath("examples/showroom.zrf"), dir.file("showroom.zrf"));
  fs::create_directories(dir.file("textures"));
  fs::copy_file(SourcePath("examples/textures/crate.bmp"), dir.file("textures/crate.bmp"));
  const CliResult d3d =
      Shell(dir, Linux({"export", SourcePath("examples/showroom.scene.json"), "-o", dir.file("d3d.zrf"), "--format",
                        "binary", "--d3d", "-q", "--config-dir", dir.file("no-prefs")}));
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
      std::vector<std::string> args = {"render", dir.file(optionSets[o][0]), "-o",
                                       dir.file(build ? "win.png" : "linux.png"), "-q"};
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
  const std::vector<std::string> set = {
      "--format",   "binary",  "--d3d",       "--copy-textures", "--texture-subfolder",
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
  ASSERT_EQ(Shell(dir, Linux({"export", scene, "-o", dir.file("linux.zrf"), "-q", "--config-dir", windowsDir})).status,
            0);
  ASSERT_EQ(Shell(dir, Windows({"export", scene, "-o", dir.file("win.zrf"), "-q", "--config-dir", linuxDir})).status,
            0);
  EXPECT_TRUE(ReadFile(dir.file("win.zrf")) == ReadFile(dir.file("linux.zrf")));
  EXPECT_EQ(ReadFile(dir.file("win.zrf")).substr(0, 3), "ZRI");  // binary, as saved
}

// A model file on the standard input is exported by a copy of the process, which on Windows is
// the program started again: it exports the file the first one kept, and both builds write
// the same bytes.
TEST_F(WindowsBuild, BothExportAModelFileFromTheStandardInput) {
  NeedWine();
  WriteFile(dir.file("tri.obj"), "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string in = "cd " + ShellQuote(dir.path()) + " && ";
  const std::vector<std::string> options{"-", "--format", "binary", "-q", "--config-dir", "no-prefs", "-o"};
  auto with = [&](const char* output) {
    std::vector<std::string> args{"export"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(output);
    return args;
  };
  const CliResult linux = Shell(dir, in + Linux(with("linux.zrf")) + " <tri.obj");
  const CliResult windows = Shell(dir, in + Windows(with("win.zrf")) + " <tri.obj");
  ASSERT_EQ(linux.status, 0) << linux.err;
  ASSERT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(ReadFile(dir.file("win.zrf")), ReadFile(dir.file("linux.zrf")));
  EXPECT_EQ(ReadFile(dir.file("linux.zrf")).substr(0, 3), "ZRI");
}

// A file that cannot be written is named by both, each with its platform's own reason:
// strerror's on Linux, the message table's under Wine (its words for "Access is denied." and
// "The system cannot find the path specified.").
TEST_F(WindowsBuild, EachBuildGivesAFailureInItsPlatformsWords) {
  NeedWine();
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  fs::create_directory(dir.file("sub"));
  const std::string in = "cd " + ShellQuote(dir.path()) + " && ";
  ASSERT_EQ(Shell(dir, in + Linux({"export", "e.scene.json", "-o", "m.zrf", "-q", "--config-dir", "no-prefs"})).status,
            0);
  const struct {
    std::vector<std::string> args;
    std::string linux, windows;
  } cases[] = {
      {{"export", "e.scene.json", "-o", "m.zrf", "-q", "--config-dir", "no-prefs", "--depfile", "sub"},
       "tarvold export: sub: the dependency file could not be written: Is a directory\n",
       "tarvold export: sub: the dependency file could not be written: Access denied.\n"},
      {{"dump", "m.zrf", "-o", "none/m.txt"},
       "tarvold dump: none/m.txt: cannot be opened for writing: No such file or directory\n",
       "tarvold dump: none/m.txt: cannot be opened for writing: Path not found.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CliResult linux = Shell(dir, in + Linux(c.args));
    const CliResult windows = Shell(dir, in + Windows(c.args));
    EXPECT_EQ(linux.status, 1);
    EXPECT_EQ(linux.err, c.linux);
    EXPECT_EQ(windows.status, 1);
    EXPECT_EQ(WithoutWineNotes(windows.err), c.windows);
  }
}

// scripts/wine.sh as people type it, from a folder above the build with relative names (Wine
// itself takes an absolute prefix only).
TEST_F(WindowsBuild, TheWineScriptTakesARelativePrefix) {
  NeedWine();
  fs::path build = fs::absolute(windows).lexically_normal();
  if (build.filename().empty()) build = build.parent_path();
  const std::string name = build.filename().string();
  const CliResult r =
      Shell(dir, "cd " + ShellQuote(build.parent_path().string()) + " && " + ShellQuote(SourcePath("scripts/wine.sh")) +
                     " " + ShellQuote(name + "/wine") + " " + ShellQuote(name + "/tarvold.exe") + " --version");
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
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "comdlg32.dll",
                                         "comctl32.dll", "msvcrt.dll", "tarvold_host.dll"};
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
