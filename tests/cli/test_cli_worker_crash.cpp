// A process that exports a scene dies: Assimp crashing on a damaged interchange file is that
// file's failure (exit 2, named), not a crash of tarvold; a worker killed while it writes leaves
// the earlier model files as they were and no temporary file. A good interchange file writes
// the same bytes as the plug-in's export in this process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "export/export_driver.h"
#include "host/scene/scene.h"
#include "tests/support/faults.h"
#include "tests/support/interchange_files.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Debian's FBX box with its texture embedded: eight of its bytes flipped make Assimp 5.2.5 free
// one block twice ("double free detected"), which aborts the process that reads it.
const std::string kBox = "/usr/share/assimp/models/FBX/embedded_ascii/box.FBX";
std::string DamagedBox() {
  std::string bytes = ReadFile(kBox);
  for (size_t at : {11795, 49862, 192382, 237125, 262309, 336511, 438183, 526852})
    if (at < bytes.size()) bytes[at] = char(~bytes[at]);
  return bytes;
}

// The reader's crash as tarvold reports it.
std::string ReaderCrashed(const std::string& file) {
  return file + ": the interchange file reader crashed (SIGABRT) reading this file: it is damaged or not supported\n";
}

// Under the address sanitizer the double free it finds ends the reading process by SIGABRT too.
CliRun AbortOnSanitizerReports() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {.environment = "ASAN_OPTIONS=" + ShellQuote(std::string(asan ? asan : "") + ":abort_on_error=1")};
}

// Core files allowed as far as they may be while it lives, so that a crash of tarvold's own
// process would leave one.
class CoreFilesAllowed {
 public:
  CoreFilesAllowed() {
    getrlimit(RLIMIT_CORE, &saved);
    rlimit raised = saved;
    raised.rlim_cur = saved.rlim_max;
    setrlimit(RLIMIT_CORE, &raised);
  }
  ~CoreFilesAllowed() { setrlimit(RLIMIT_CORE, &saved); }

 private:
  rlimit saved{};
};

bool HasCoreFile(const std::string& dir) {
  for (const std::string& name : FilesBelow(dir))
    if (name.starts_with("core")) return true;
  return false;
}

// A glTF triangle of one node.
std::string Triangle() { return OneMeshGltf("Tri", {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0}}}, {0, 1, 2}); }

}  // namespace

TEST(CliWorkerCrash, AReaderThatCrashesOnADamagedFileFailsThatFile) {
  if (!fs::exists(kBox)) GTEST_SKIP() << "assimp-testmodels is not installed";
  TempDir dir;
  WriteFile(dir.file("bad.fbx"), DamagedBox());
  CopyTestScene(dir, "driver_empty.scene.json", "good.scene.json");
  const CoreFilesAllowed cores;
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string err;    // how stderr ends
    std::string out;    // stdout, exactly or (batch) as its first line
    std::string input;  // the file on the standard input
  } cases[] = {
      {"one file", {"bad.fbx", "-o", "out/bad.zrf"}, 2, "tarvold export: " + ReaderCrashed("bad.fbx"), ""},
      {"the standard input",
       {"-", "-o", "out/bad.zrf"},
       2,
       "tarvold export: " + ReaderCrashed("standard input"),
       "",
       "bad.fbx"},
      {"the standard output",
       {"bad.fbx", "-o", "-", "--format", "binary"},
       2,
       "tarvold export: " + ReaderCrashed("bad.fbx"),
       ""},
      // A batch's worker: the scene fails, the others are written.
      {"a batch",
       {"good.scene.json", "bad.fbx", "--output-dir", "out"},
       1,
       "tarvold export: bad.fbx: failed: " + ReaderCrashed("bad.fbx"),
       "good.scene.json: wrote out/good.zrf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir.file("out"));
    fs::create_directory(dir.file("out"));
    WriteFile(dir.file("out/bad.zrf"), "the earlier model");
    std::vector<std::string> args{"export", "--no-prefs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun run = AbortOnSanitizerReports();
    if (!c.input.empty()) run.input = dir.file(c.input);
    const CliResult r = Tarvold(args, dir, run);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
      EXPECT_NE(r.out.find("\n2 scenes: 1 written, 1 failed; "), std::string::npos) << r.out;
    }
    Files expected = {{"bad.zrf", "the earlier model"}};
    if (c.status == 1) expected["good.zrf"] = EmptySceneText();
    EXPECT_EQ(FileContentsBelow(dir.file("out")), expected);  // and no temporary file
    EXPECT_FALSE(HasCoreFile(dir.path()));
  }
}

// A worker exports a run of scenes one after another: the scene it dies on fails alone, and the
// scenes of its run after that one are exported by another worker.
TEST(CliWorkerCrash, TheScenesAfterACrashInAWorkersRunAreStillWritten) {
  if (!fs::exists(kBox)) GTEST_SKIP() << "assimp-testmodels is not installed";
  TempDir dir;
  WriteFile(dir.file("b.fbx"), DamagedBox());
  std::vector<std::string> args{"export", "--no-prefs", "-j", "1", "--output-dir", "out"};
  Files expected;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    if (std::string(name) != "b") {
      CopyTestScene(dir, "driver_empty.scene.json", std::string(name) + ".scene.json");
      expected[std::string(name) + ".zrf"] = EmptySceneText();
    }
    args.push_back(std::string(name) + (std::string(name) == "b" ? ".fbx" : ".scene.json"));
  }
  const CoreFilesAllowed cores;
  const CliResult r = Tarvold(args, dir, AbortOnSanitizerReports());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.ends_with("tarvold export: b.fbx: failed: " + ReaderCrashed("b.fbx"))) << r.err;
  for (const char* name : {"a", "c", "d", "e"})
    EXPECT_NE(r.out.find(std::string(name) + ".scene.json: wrote out/" + name + ".zrf ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n5 scenes: 4 written, 1 failed; "), std::string::npos) << r.out;
  EXPECT_EQ(FileContentsBelow(dir.file("out")), expected);
  EXPECT_FALSE(HasCoreFile(dir.path()));
}

TEST(CliWorkerCrash, AGoodInterchangeFileWritesThePluginsBytes) {
  struct Case {
    const char* file;
    std::string source;  // empty: the file is there as it is
    const char* unit;    // one scene unit
  } cases[] = {
      {"tri.gltf", Triangle(), "1 meter"},
      // Its UnitScaleFactor is 100 (centimetres per file unit).
      {"/usr/share/assimp/models/FBX/box.fbx", "", "100 centimeters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.source.empty() && !fs::exists(c.file)) continue;  // assimp-testmodels is not installed
    TempDir dir;
    if (!c.source.empty()) WriteFile(dir.file(c.file), c.source);
    const std::string file = c.source.empty() ? c.file : dir.file(c.file);
    // What the plug-in writes of the scene in this process, in both forms, with the defaults.
    {
      std::string error;
      auto scene = host::LoadScene(file, {}, &error);
      ASSERT_NE(scene, nullptr) << error;
      scene->MakeCurrent();
      BothFormSettings settings(false);
      ExportDriver exporter;
      MessageCapture quiet;
      ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("plugin.zrf")), exporter.lastReport));
    }
    const std::string binary = ReadFile(dir.file("plugin.zrf")), text = ReadFile(dir.file("plugin_txt.zrf"));
    const CliResult both = Tarvold({"export", file, "-o", "m.zrf", "--format", "both", "--no-prefs", "-v"}, dir);
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, "Wrote m.zrf and m_txt.zrf (both, 1 record, 1 material)\n");
    EXPECT_TRUE(both.err.ends_with(file + ": units generic, factor 1 (one scene unit is " + c.unit +
                                   ")\ntarvold export: wrote m.zrf (" + std::to_string(binary.size()) +
                                   " bytes)\ntarvold export: wrote m_txt.zrf (" + std::to_string(text.size()) +
                                   " bytes)\n"))
        << both.err;
    EXPECT_EQ(ReadFile(dir.file("m.zrf")), binary);
    EXPECT_EQ(ReadFile(dir.file("m_txt.zrf")), text);
    for (const auto& [form, bytes] : {std::pair{"binary", binary}, std::pair{"text", text}}) {
      const CliResult out = Tarvold({"export", file, "-o", "-", "--format", form, "--no-prefs", "-q"}, dir);
      EXPECT_EQ(out.status, 0) << out.err;
      EXPECT_EQ(out.err, "");
      EXPECT_EQ(out.out, bytes) << form;
    }
  }
}

// The worker (or the copy of tarvold that exports a single interchange file) dies at its first
// write of the model: by an abort, as a crash ends it, or killed outright, as the system's
// out-of-memory killer would. The process waiting for it removes the temporary file it was
// writing and says how it ended.
TEST(CliWorkerCrash, AWorkerThatDiesWhileWritingLeavesNoTemporaryFile) {
  TempDir dir;
  CopyTestScene(dir, "driver_points.scene.json", "a.scene.json");
  CopyTestScene(dir, "driver_empty.scene.json", "b.scene.json");
  WriteFile(dir.file("tri.gltf"), Triangle());
  const std::string out = dir.file("out");
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> scenes;  // each fails with the worker's death
  } cases[] = {
      {"a batch",
       {dir.file("a.scene.json"), dir.file("b.scene.json"), "--output-dir", out, "--format", "both"},
       {dir.file("a.scene.json"), dir.file("b.scene.json")}},
      {"an interchange file", {dir.file("tri.gltf"), "-o", out + "/tri.zrf"}, {}},
  };
  for (int signal : {SIGABRT, SIGKILL}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", " + strsignal(signal));
      fs::remove_all(out);
      fs::create_directory(out);
      const Files earlier = {{"a.zrf", "the earlier a"}, {"tri.zrf", "the earlier triangle"}};
      for (const auto& [name, bytes] : earlier) WriteFile(out + "/" + name, bytes);
      std::vector<std::string> args{"export", "--no-prefs"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      // Each process counts its own calls: the first is the opening of the temporary file.
      const CliResult r = RunTarvold(args, {.dir = out, .at = 2, .signal = signal});
      EXPECT_EQ(r.status, 1);
      const std::string death = std::string("the worker process ended by signal ") + std::to_string(signal) + " (" +
                                strsignal(signal) + ")\n";
      if (c.scenes.empty()) {
        EXPECT_EQ(r.err, "tarvold export: " + death);
        EXPECT_EQ(r.out, "");
      } else {
        for (const std::string& scene : c.scenes)
          EXPECT_NE(r.err.find("tarvold export: " + scene + ": failed: " + death), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.starts_with("2 scenes: 0 written, 2 failed; ")) << r.out;
      }
      EXPECT_EQ(FileContentsBelow(out), earlier);
    }
  }
}
