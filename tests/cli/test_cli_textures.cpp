// tarvold export copying bitmaps, with real files in a temporary folder: what is reported, what
// fails the export (a copy that cannot be written; anything reported under --strict), and what
// a failed export leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

// A box whose material has the named bitmap maps in its diffuse, bump and opacity slots (any of
// them may be empty); opacity holds a mask map with the bitmap as its sub-map.
std::string Scene(const std::string& diffuse, const std::string& bump, const std::string& masked) {
  std::string maps = R"({"name": "Empty"})", slots = R"("diffuse": {"map": "D"})";
  maps += R"(, {"name": "D", "file": ")" + diffuse + "\"}";
  if (!bump.empty()) {
    maps += R"(, {"name": "B", "file": ")" + bump + "\"}";
    slots += R"(, "bump": {"map": "B"})";
  }
  if (!masked.empty()) {
    maps += R"(, {"name": "Inner", "file": ")" + masked + "\"}" +
            R"(, {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Inner"]})";
    slots += R"(, "opacity": {"map": "Mask"})";
  }
  return R"({"version": 1, "maps": [)" + maps + R"(], "materials": [{"name": "M", "maps": {)" + slots +
         R"(}}], "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})";
}

}  // namespace

TEST(CliTextures, WhatIsReportedAndWhatFails) {
  struct Case {
    const char* label;
    std::string scene;
    std::vector<std::string> flags;
    std::function<void(const TempDir&)> arrange;
    int status;
    const char* message;              // the information message's text after its title; nullptr: none
    const char* failure;              // the tool's last line after "tarvold export: "; nullptr: none
    std::vector<std::string> copies;  // what ship/tex holds afterwards, with their contents
  } cases[] = {
      {"missing bitmap",
       Scene("art/gone.tga", "art/wood.bmp", ""),
       {},
       nullptr,
       0,
       "1 bitmap could not be copied:\nart/gone.tga: the file was not found",
       nullptr,
       {"wood.bmp=wood"}},
      {"missing bitmap, strict",
       Scene("art/gone.tga", "art/wood.bmp", ""),
       {"--strict"},
       nullptr,
       1,
       "1 bitmap could not be copied:\nart/gone.tga: the file was not found",
       "--strict: 1 information message (missing-bitmap); ship/m.zrf was not written",
       {"wood.bmp=wood"}},
      // --strict=KINDS fails on the kinds named only.
      {"missing bitmap, strict on that kind",
       Scene("art/gone.tga", "art/wood.bmp", ""),
       {"--strict=bitmap-collision,missing-bitmap"},
       nullptr,
       1,
       "1 bitmap could not be copied:\nart/gone.tga: the file was not found",
       "--strict: 1 information message (missing-bitmap); ship/m.zrf was not written",
       {"wood.bmp=wood"}},
      {"missing bitmap, strict on another kind",
       Scene("art/gone.tga", "art/wood.bmp", ""),
       {"--strict=bitmap-collision"},
       nullptr,
       0,
       "1 bitmap could not be copied:\nart/gone.tga: the file was not found",
       nullptr,
       {"wood.bmp=wood"}},
      {"two bitmaps of one name",
       Scene("art/wood.bmp", "art/b/wood.bmp", ""),
       {},
       nullptr,
       0,
       "1 bitmap could not be copied:\nart/b/wood.bmp: not copied: ship/tex/wood.bmp is the copy of art/wood.bmp, "
       "a bitmap of the same name",
       nullptr,
       {"wood.bmp=wood"}},
      {"two bitmaps of one name, strict",
       Scene("art/wood.bmp", "art/b/wood.bmp", ""),
       {"--strict"},
       nullptr,
       1,
       "1 bitmap could not be copied:\nart/b/wood.bmp: not copied: ship/tex/wood.bmp is the copy of art/wood.bmp, "
       "a bitmap of the same name",
       "--strict: 1 information message (bitmap-collision); ship/m.zrf was not written",
       {"wood.bmp=wood"}},
      {"a mask's sub-map",
       Scene("art/wood.bmp", "", "art/inner.png"),
       {"--strict"},
       nullptr,
       0,
       nullptr,
       nullptr,
       {"inner.png=inner", "wood.bmp=wood"}},
      {"a copy that cannot be written",
       Scene("art/wood.bmp", "art/inner.png", ""),
       {},
       [](const TempDir& dir) { fs::create_directories(dir.file("ship/tex/wood.bmp")); },
       1,
       "1 bitmap could not be copied:\nart/wood.bmp: it could not be copied to ship/tex/wood.bmp (",
       "1 bitmap copy could not be written; ship/m.zrf was not written",
       {"inner.png=inner", "wood.bmp=(folder)"}},
      // Neither waits for a writer or copies without end: not files, like a missing one.
      {"a pipe as a bitmap",
       Scene("art/pipe.bmp", "art/wood.bmp", ""),
       {},
       [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.file("art/pipe.bmp").c_str(), 0644), 0); },
       0,
       "1 bitmap could not be copied:\nart/pipe.bmp: not a file: a pipe, a device or a socket",
       nullptr,
       {"wood.bmp=wood"}},
      {"a device as a bitmap, strict",
       Scene("/dev/zero", "art/wood.bmp", ""),
       {"--strict"},
       nullptr,
       1,
       "1 bitmap could not be copied:\n/dev/zero: not a file: a pipe, a device or a socket",
       "--strict: 1 information message (missing-bitmap); ship/m.zrf was not written",
       {"wood.bmp=wood"}},
      {"relative names below the texture root",
       Scene("wood.bmp", "b/gone.tga", ""),
       {"--texture-root", "art", "--strict"},
       nullptr,
       1,
       "1 bitmap could not be copied:\nart/b/gone.tga: the file was not found",
       "--strict: 1 information message (missing-bitmap); ship/m.zrf was not written",
       {"wood.bmp=wood"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    fs::create_directories(dir.file("art/b"));
    fs::create_directories(dir.file("ship"));
    WriteFile(dir.file("art/wood.bmp"), "wood");
    WriteFile(dir.file("art/b/wood.bmp"), "other wood");
    WriteFile(dir.file("art/inner.png"), "inner");
    WriteFile(dir.file("m.scene.json"), c.scene);
    if (c.arrange) c.arrange(dir);
    std::vector<std::string> args{"export",          "m.scene.json",        "-o",  "ship/m.zrf", "--no-prefs",
                                  "--copy-textures", "--texture-subfolder", "tex", "-q"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Tarvold(args, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string err = r.err;
    if (c.message) {
      const std::string title = std::string("Quorvex Information: ") + c.message;
      EXPECT_EQ(err.rfind(title, 0), 0u) << err;
    }
    if (c.failure) {
      EXPECT_TRUE(err.ends_with("tarvold export: " + std::string(c.failure) + "\n")) << err;
    }
    if (!c.message && !c.failure) {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(fs::exists(dir.file("ship/m.zrf")), c.status == 0);
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(dir.file("ship/tex")))
      copies.push_back(entry.path().filename().string() + "=" +
                       (entry.is_directory() ? std::string("(folder)") : ReadFile(entry.path().string())));
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, c.copies);
  }
}

// The scenes of a batch copy their bitmaps into one folder: two different bitmaps of one name
// from two scenes take one copy, which both models then show. That is reported (and fails the
// batch under --strict); one bitmap that two scenes share is no clash.
TEST(CliTextures, BitmapsOfOneNameFromTwoScenesOfABatch) {
  struct Case {
    const char* label;
    const char* second;  // the bitmap of the second scene
    bool strict;
    int status;
    bool reported;
  } cases[] = {
      {"two bitmaps of one name", "art/b/wood.bmp", false, 0, true},
      {"two bitmaps of one name, strict", "art/b/wood.bmp", true, 1, true},
      {"one bitmap named two ways", "art//wood.bmp", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    fs::create_directories(dir.file("art/b"));
    WriteFile(dir.file("art/wood.bmp"), "wood");
    WriteFile(dir.file("art/b/wood.bmp"), "other wood");
    WriteFile(dir.file("one.scene.json"), Scene("art/wood.bmp", "", ""));
    WriteFile(dir.file("two.scene.json"), Scene(c.second, "", ""));
    std::vector<std::string> args{"export", "one.scene.json",  "two.scene.json", "--output-dir",
                                  "ship",   "--copy-textures", "--no-prefs",     "-q"};
    if (c.strict) args.push_back("--strict");
    const CliResult r = Tarvold(args, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string line = "tarvold export: information: ship/wood.bmp: art/wood.bmp (one.scene.json) and " +
                             std::string(c.second) +
                             " (two.scene.json) are different bitmaps of the same name; the copy holds one of "
                             "them, and every model that names it shows that one\n";
    EXPECT_EQ(r.err, !c.reported ? ""
                     : c.strict  ? line +
                                      "tarvold export: --strict: 1 information message (bitmap-collision) of the "
                                      "batch (its model files stay)\n"
                                : line);
    EXPECT_TRUE(fs::exists(dir.file("ship/one.zrf")) && fs::exists(dir.file("ship/two.zrf")));
  }
}
