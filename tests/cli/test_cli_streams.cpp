// tarvold export with the standard streams: "-o -" writes the model to the standard output,
// "-" as the scene reads it from the standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/faults.h"

TEST(CliStreams, TheStandardOutputGetsTheFilesBytes) {
  struct Case {
    const char* format;
    std::string bytes;
  } cases[] = {{"text", EmptySceneText()}, {"binary", EmptySceneBinary()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
    const CliResult r = Tarvold({"export", "e.scene.json", "-o", "-", "--no-prefs", "--format", c.format}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.bytes);
    EXPECT_EQ(r.err, std::string("Wrote the standard output (") + c.format + ", 0 records, 0 materials)\n");
    // The same bytes as the file of the same export.
    CopyTestScene(dir, "material_mix.scene.json", "p.scene.json");
    const CliResult piped =
        Tarvold({"export", "p.scene.json", "-o", "-", "--no-prefs", "--format", c.format, "-q"}, dir);
    const CliResult file =
        Tarvold({"export", "p.scene.json", "-o", "p.zrf", "--no-prefs", "--format", c.format, "-q"}, dir);
    ASSERT_EQ(piped.status, 0) << piped.err;
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(piped.out, ReadFile(dir.file("p.zrf")));
    EXPECT_EQ(piped.err, "");
  }
}

TEST(CliStreams, TheStandardInputGivesTheScene) {
  TempDir dir;
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  CliResult r = Tarvold({"export", "-", "-o", "m.zrf", "--no-prefs", "-q"}, dir, {.input = dir.file("e.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.file("m.zrf")), EmptySceneText());
  // Both at once: a filter.
  r = Tarvold({"export", "-", "-o", "-", "--no-prefs", "--format", "binary", "-q"}, dir,
              {.input = dir.file("e.scene.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, EmptySceneBinary());
  // A scene with an error is named as the standard input.
  WriteFile(dir.file("bad.json"), "{\"version\": 1, \"nodez\": []}");
  r = Tarvold({"export", "-", "-o", "m2.zrf", "--no-prefs"}, dir, {.input = dir.file("bad.json")});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("tarvold export: standard input: ")) << r.err;
}

TEST(CliStreams, WhatTheStandardOutputCannotTake) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"e.scene.json", "-o", "-", "--format", "both"}, "-o -: the standard output takes one form"},
      {{"e.scene.json", "-o", "-", "--copy-textures"}, "-o -: the bitmaps cannot be copied"},
      {{"e.scene.json", "-o", "-", "--depfile", "d.d"}, "-o -: a dependency file needs the model's file name"},
      {{"-"}, "a scene on the standard input needs -o FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
    std::vector<std::string> args{"export", "--no-prefs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Tarvold(args, dir, {.input = dir.file("e.scene.json")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The model goes straight to the standard output: no file is written on its way (not even a
// temporary one), and a standard output that cannot take it is named with the system's
// reason. Under --strict it waits until nothing was reported, so that a failed export writes
// nothing there.
TEST(CliStreams, TheModelGoesStraightToTheStandardOutput) {
  TempDir dir;
  const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  std::vector<std::string> calls;
  const CliResult r = RunTarvold({"export", scene, "-o", "-", "--no-prefs", "--format", "binary", "-q"},
                                 {std::filesystem::temp_directory_path().string(), 0}, &calls);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, EmptySceneBinary());
  EXPECT_EQ(calls, std::vector<std::string>{});

  // An environment map makes an information message.
  WriteFile(dir.file("sky.scene.json"), R"({"version": 1, "maps": [{"name": "Sky", "file": "sky.bmp"}],
                                           "scene": {"environmentMap": "Sky"}})");
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string output;  // the standard output; empty: captured
    const char* says;
  } cases[] = {
      {"a full disk",
       {"e.scene.json"},
       "/dev/full",
       "tarvold export: the standard output: could not be written in full: No space left on device\n"},
      {"a full disk, strict",
       {"e.scene.json", "--strict"},
       "/dev/full",
       "tarvold export: the standard output: could not be written in full: No space left on device\n"},
      {"an information message, strict",
       {"sky.scene.json", "--strict"},
       "",
       "tarvold export: --strict: 1 information message (scene-globals); nothing was written to the standard output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args{"export", "-o", "-", "--no-prefs", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult failed = Tarvold(args, dir, {.output = c.output});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(failed.err.ends_with(c.says)) << failed.err;
  }
}
