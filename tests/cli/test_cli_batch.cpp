// tarvold export with several scenes: a batch of worker processes, its lines and summary, the
// same bytes at any number of jobs, and the dependency file for make and ninja.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

void Put(const TempDir& dir, const std::string& name, const std::string& text) {
  fs::create_directories(fs::path(dir.file(name)).parent_path());
  WriteFile(dir.file(name), text);
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(CliBatch, ABrokenSceneFailsAloneAndTheOthersAreWritten) {
  TempDir dir;
  CopyTestScene(dir, "driver_empty.scene.json", "scenes/a.scene.json");
  Put(dir, "scenes/broken.scene.json", "{\"version\": 1, ");
  CopyTestScene(dir, "driver_points.scene.json", "scenes/b.scene.json");
  const CliResult r = Tarvold({"export", "scenes/a.scene.json", "scenes/broken.scene.json", "scenes/b.scene.json",
                               "--output-dir", "out", "--no-prefs"},
                              dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FilesIn(dir.file("out")), (std::set<std::string>{"a.zrf", "b.zrf"}));
  EXPECT_EQ(ReadFile(dir.file("out/a.zrf")), EmptySceneText());
  const size_t a = EmptySceneText().size(), b = fs::file_size(dir.file("out/b.zrf"));
  // One line per scene in the order they end (one job: the order given), then the summary.
  const std::regex expected("scenes/a\\.scene\\.json: wrote out/a\\.zrf \\(text, 0 records, 0 materials, " +
                            std::to_string(a) +
                            " bytes\\)\n"
                            "scenes/b\\.scene\\.json: wrote out/b\\.zrf \\(text, 2 records, 0 materials, " +
                            std::to_string(b) +
                            " bytes\\)\n"
                            "3 scenes: 2 written, 1 failed; 2 records, " +
                            std::to_string(a + b) + " bytes, [0-9]+\\.[0-9][0-9] s\n");
  EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
  EXPECT_TRUE(r.err.starts_with("tarvold export: scenes/broken.scene.json: failed: scenes/broken.scene.json: line "))
      << r.err;
  // No progress bar: stderr is not a terminal.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST(CliBatch, EveryWorkerGetsTheOptionsAroundTheScenes) {
  // Options before, between and after the scenes, one of them with a value that is also the
  // name of a scene ("2"): each model is the one its scene gives alone with those options.
  TempDir dir;
  CopyTestScene(dir, "material_mix.scene.json", "scenes/a.scene.json");
  CopyTestScene(dir, "driver_points.scene.json", "2");
  CopyTestScene(dir, "host_all_kinds.scene.json", "scenes/b.scene.json");
  const CliResult r = Tarvold({"export", "--no-prefs", "scenes/a.scene.json", "--units", "meters", "--scale", "2", "2",
                               "scenes/b.scene.json", "-q", "-o", "out/"},
                              dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* scene : {"scenes/a.scene.json", "2", "scenes/b.scene.json"}) {
    SCOPED_TRACE(scene);
    const std::string model = fs::path(scene).filename().string();
    const std::string name = model.substr(0, model.find('.')) + ".zrf";
    const CliResult alone =
        Tarvold({"export", "--no-prefs", scene, "--units", "meters", "--scale", "2", "-q", "-o", "alone.zrf"}, dir);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(ReadFile(dir.file("out/" + name)), ReadFile(dir.file("alone.zrf")));
  }
}

TEST(CliBatch, AnyNumberOfJobsWritesTheSameBytes) {
  TempDir dir;
  const std::vector<std::string> scenes = {"d3d_all_kinds.scene.json", "driver_empty.scene.json",
                                           "driver_points.scene.json", "host_all_kinds.scene.json",
                                           "material_mix.scene.json",  "reader_every_kind.scene.json"};
  std::vector<std::string> args{"export", "--no-prefs", "--format", "both", "--d3d", "--units", "meters"};
  for (const std::string& scene : scenes) {
    CopyTestScene(dir, scene, "scenes/" + scene);
    args.push_back("scenes/" + scene);
  }
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> run = args;
    run.insert(run.end(), {"-j", jobs, "-q", "-o", std::string("out") + jobs + "/"});
    const CliResult r = Tarvold(run, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const std::set<std::string> files = FilesIn(dir.file("out1"));
  EXPECT_EQ(files.size(), 2 * scenes.size());
  EXPECT_EQ(FilesIn(dir.file("out4")), files);
  for (const std::string& file : files) {
    // And each the same as a single export of its scene writes.
    EXPECT_EQ(ReadFile(dir.file("out4/" + file)), ReadFile(dir.file("out1/" + file))) << file;
  }
  const CliResult one = Tarvold({"export", "--no-prefs", "--format", "both", "--d3d", "--units", "meters", "-q",
                                 "scenes/material_mix.scene.json", "-o", "single.zrf"},
                                dir);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(ReadFile(dir.file("single.zrf")), ReadFile(dir.file("out4/material_mix.zrf")));
  EXPECT_EQ(ReadFile(dir.file("single_txt.zrf")), ReadFile(dir.file("out4/material_mix_txt.zrf")));
}

TEST(CliBatch, TheDependencyFileNamesTheSceneAndEveryBitmap) {
  TempDir dir;
  Put(dir, "art/w $1#.bmp", "wood");
  Put(dir, "scenes/crate.scene.json", R"({"version": 1,
    "maps": [{"name": "Wood", "file": "art/w $1#.bmp"}, {"name": "Gone", "file": "art/gone.tga"},
             {"name": "Inner", "file": "art/w $1#.bmp"},
             {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Inner"]}],
    "materials": [{"name": "M", "maps": {"diffuse": {"map": "Wood"}, "bump": {"map": "Gone"},
                                         "opacity": {"map": "Mask"}}}],
    "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})");
  CopyTestScene(dir, "driver_empty.scene.json", "scenes/empty.scene.json");
  Put(dir, "scenes/broken.scene.json", "[");
  const CliResult r =
      Tarvold({"export", "scenes/crate.scene.json", "scenes/empty.scene.json", "scenes/broken.scene.json",
               "--output-dir", "out", "--depfile", "out/deps.d", "--no-prefs", "--format", "both", "-q"},
              dir);
  EXPECT_EQ(r.status, 1);  // the broken scene
  // Blanks and "#" behind a backslash, "$" doubled; an empty rule for each bitmap, so that one
  // that is gone makes its model out of date instead of stopping make. A bitmap that is missing
  // is waited for through its folder (art/): its appearance changes the folder's time, while a
  // name that is not there would make the model out of date on every run.
  EXPECT_EQ(ReadFile(dir.file("out/deps.d")),
            "out/crate.zrf out/crate_txt.zrf: scenes/crate.scene.json art/w\\ $$1\\#.bmp art\n"
            "out/empty.zrf out/empty_txt.zrf: scenes/empty.scene.json\n"
            "out/broken.zrf out/broken_txt.zrf: scenes/broken.scene.json\n"
            "\n"
            "art/w\\ $$1\\#.bmp:\n"
            "\n"
            "art:\n");
  // A single scene writes its own rule.
  const CliResult single =
      Tarvold({"export", "scenes/empty.scene.json", "-o", "e.zrf", "--depfile", "e.d", "--no-prefs", "-q"}, dir);
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(ReadFile(dir.file("e.d")), "e.zrf: scenes/empty.scene.json\n");
}

TEST(CliBatch, ConflictingOutputsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"a.scene.json", "b.scene.json", "-o", "one.zrf"}, "several scenes need a folder"},
      {{"a.scene.json", "b.scene.json", "-o", "-"}, "the standard output takes the model of one scene"},
      {{"a.scene.json", "-", "--output-dir", "out"}, "exported alone"},
      {{"x/a.scene.json", "y/a.scene.json", "--output-dir", "out"},
       "x/a.scene.json and y/a.scene.json would both write out/a.zrf"},
      {{"a.scene.json", "a_txt.scene.json", "--format", "both", "-o", "out/"},
       "a.scene.json and a_txt.scene.json would both write out/a_txt.zrf"},
      {{"a.scene.json", "-o", "m.zrf", "--output-dir", "out"}, "give -o or --output-dir, not both"},
      {{"a.scene.json", "b.scene.json", "-j", "-1", "--output-dir", "out"}, "--jobs"},
      // The dependency file would take the place of a model or of a scene.
      {{"a.scene.json", "-o", "m.zrf", "--depfile", "m.zrf"}, "--depfile m.zrf is the model file of a.scene.json"},
      {{"a.scene.json", "--format", "both", "-o", "m.zrf", "--depfile", "./m_txt.zrf"},
       "--depfile ./m_txt.zrf is the model file of a.scene.json"},
      {{"a.scene.json", "b.scene.json", "--output-dir", "out", "--depfile", "./a.scene.json"},
       "--depfile ./a.scene.json is the scene file a.scene.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    for (const char* scene : {"a.scene.json", "b.scene.json", "a_txt.scene.json", "x/a.scene.json", "y/a.scene.json"})
      CopyTestScene(dir, "driver_empty.scene.json", scene);
    std::vector<std::string> args{"export", "--no-prefs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Tarvold(args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out")));
    EXPECT_FALSE(fs::exists(dir.file("one.zrf")) || fs::exists(dir.file("a.zrf")) || fs::exists(dir.file("m.zrf")));
    EXPECT_EQ(ReadFile(dir.file("a.scene.json")), ReadFile(SourcePath("tests/scenes/driver_empty.scene.json")));
  }
}

TEST(CliBatch, AFolderAsOutputNamesTheModelsAfterTheirScenes) {
  TempDir dir;
  CopyTestScene(dir, "driver_empty.scene.json", "levels/intro.scene.json");
  fs::create_directory(dir.file("existing"));
  for (const char* output : {"new/deeper/", "existing"}) {
    SCOPED_TRACE(output);
    const CliResult r = Tarvold({"export", "levels/intro.scene.json", "-o", output, "--no-prefs"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string model = fs::path(std::string(output) + "/intro.zrf").lexically_normal().string();
    EXPECT_EQ(ReadFile(dir.file(model)), EmptySceneText());
    EXPECT_TRUE(r.out.find("levels/intro.scene.json: wrote ") == 0) << r.out;
    EXPECT_NE(r.out.find("1 scene: 1 written, 0 failed; 0 records, "), std::string::npos) << r.out;
  }
}

// A bitmap name comes from the scene file: the dependency file holds it only where make and
// ninja read it back as that name, never as a rule, a command or an assignment of their own.
TEST(CliBatch, TheDependencyFileHoldsBitmapNamesOnlyAsNames) {
  struct Case {
    const char* label;
    const char* bitmapJson;  // the map's "file" as it stands in the scene file
    const char* file;        // the bitmap file made beside the scene (it is there); nullptr: none
    int status;
    const char* depfile;  // what m.d holds afterwards
    const char* says;     // on stderr; nullptr: nothing
  } cases[] = {
      {"a Windows name", R"(C:\\art\\brick.tga)", "C:\\art\\brick.tga", 0,
       "m.zrf: m.scene.json C\\:\\art\\brick.tga\n\nC\\:\\art\\brick.tga:\n", nullptr},
      {"a line break and a rule after it", R"(x.bmp\nm.zrf:;touch${IFS}pwned)", "x.bmp\nm.zrf:;touch${IFS}pwned", 1,
       "the earlier rules\n", "a line break in a name ends make's and ninja's rule"},
      {"a command after a semicolon", R"(x;touch${IFS}pwned.bmp)", "x;touch${IFS}pwned.bmp", 1, "the earlier rules\n",
       "x;touch${IFS}pwned.bmp: make reads what follows \";\" as a command"},
      {"an assignment", R"(SHELL=x.bmp)", "SHELL=x.bmp", 1, "the earlier rules\n",
       "SHELL=x.bmp: make reads a name with \"=\" as a variable assignment"},
      // A name that is not there is not written at all: the folder that would hold it stands for it.
      {"a missing bitmap of such a name", R"(art/x;touch${IFS}pwned.bmp)", nullptr, 0, "m.zrf: m.scene.json .\n\n.:\n",
       nullptr},
      {"a bar", R"(a|b.bmp)", "a|b.bmp", 1, "the earlier rules\n",
       "a|b.bmp: make and ninja read what follows \"|\" as order-only prerequisites"},
      // A target with "%" would make a pattern rule of the bitmap's own empty rule.
      {"a percent sign", R"(50%.bmp)", "50%.bmp", 0, "m.zrf: m.scene.json 50%.bmp\n\n50\\%.bmp:\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    Put(dir, "m.scene.json",
        std::string(R"({"version": 1, "maps": [{"name": "Wood", "file": ")") + c.bitmapJson +
            R"("}], "materials": [{"name": "M", "maps": {"diffuse": {"map": "Wood"}}}],
                                 "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})");
    Put(dir, "m.d", "the earlier rules\n");
    std::set<std::string> files{"m.d", "m.scene.json", "m.zrf"};
    if (c.file) {
      Put(dir, c.file, "bitmap");
      files.insert(c.file);
    }
    const CliResult r = Tarvold({"export", "m.scene.json", "-o", "m.zrf", "--depfile", "m.d", "--no-prefs", "-q"}, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(ReadFile(dir.file("m.d")), c.depfile);
    if (c.says) {
      EXPECT_NE(r.err.find("tarvold export: m.d: the dependency file could not be written: "), std::string::npos);
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(FilesIn(dir.path()), files);  // no temporary file
  }
}

// ninja reads the dependency files back: after a build, a newer bitmap makes only the model that
// names it out of date, a newer scene only its own model, and nothing else does (dry runs).
TEST(CliBatch, NinjaRebuildsOnlyTheModelsOfWhatChanged) {
  TempDir dir;
  Put(dir, "art/my wood.bmp", "wood");
  Put(dir, "scenes/a.scene.json", R"({"version": 1, "maps": [{"name": "Wood", "file": "art/my wood.bmp"}],
    "materials": [{"name": "M", "maps": {"diffuse": {"map": "Wood"}}}],
    "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})");
  CopyTestScene(dir, "driver_points.scene.json", "scenes/b.scene.json");
  Put(dir, "build.ninja",
      "rule zrf\n  command = " + ShellQuote(BinaryPath("tarvold")) +
          " export $in -o $out --depfile $out.d --no-prefs --strict -q\n"
          "  description = EXPORT $out\n  depfile = $out.d\n  deps = gcc\n"
          "build out/a.zrf: zrf scenes/a.scene.json\nbuild out/b.zrf: zrf scenes/b.scene.json\n");
  auto ninja = [&](const char* flags) {
    const std::string out = dir.file(".ninja-out");
    const int status = std::system(("cd " + ShellQuote(dir.path()) + " && ninja " + flags + " > " + out).c_str());
    EXPECT_EQ(status, 0) << ReadFile(out);
    std::set<std::string> built;
    std::istringstream lines(ReadFile(out));
    for (std::string line; std::getline(lines, line);)
      if (const size_t at = line.find("EXPORT "); at != std::string::npos) built.insert(line.substr(at + 7));
    return built;
  };
  ASSERT_EQ(ninja(""), (std::set<std::string>{"out/a.zrf", "out/b.zrf"}));
  const struct {
    const char* input;
    std::set<std::string> outOfDate;
  } cases[] = {{"art/my wood.bmp", {"out/a.zrf"}}, {"scenes/b.scene.json", {"out/b.zrf"}}, {nullptr, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input ? c.input : "nothing changed");
    fs::file_time_type before;
    if (c.input) {
      before = fs::last_write_time(dir.file(c.input));
      fs::last_write_time(dir.file(c.input), fs::file_time_type::clock::now() + std::chrono::hours(1));
    }
    EXPECT_EQ(ninja("-n"), c.outOfDate);
    if (c.input) fs::last_write_time(dir.file(c.input), before);
  }
}
