// tarvold export, run as users run it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

// What a run left in its folder (the scene files it was given excepted).
std::set<std::string> Written(const TempDir& dir) {
  // The walk also yields folders, so an empty set means that not even a folder was made, and a
  // folder holding a file adds two names. Names are relative to dir, which keeps the temporary
  // path out of what the tests compare.
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    // Goes by the ending alone: any .json file is left out, so a scene file with another ending
    // would be counted as output.
    if (!name.ends_with(".json")) names.insert(name);
  }
  return names;
}

// The scene record on its own, without the header lines, so that a test can put a header of its
// own before it.
const std::string kSceneText = EmptySceneRecordText();
const std::string kEmptyText = EmptySceneText();
const std::string kEmptyBinary = EmptySceneBinary();

// The translation row written for the node of that name in a text model file.
std::string Row3(const std::string& text, const std::string& node) {
  // The CR LF closes the name, so looking for "Fixed" cannot stop at a longer name that begins
  // with it. The first node of that name is the one used.
  const size_t at = text.find("*NODE_NAME\t" + node + "\r\n");
  // The failures come back as text rather than as an error, so a test can expect them like a row:
  // the --selected case below compares with "(no node Fixed)".
  if (at == std::string::npos) return "(no node " + node + ")";
  // Searching from the node's name gives the first such row after it, which is the node's own only
  // as long as each node writes its row before the next node's name.
  const size_t row = text.find("*TM_ROW3 ", at);
  if (row == std::string::npos) return "(no row)";
  const size_t end = text.find("\r\n", row);
  // 9 is the length of "*TM_ROW3" and the one separator after it. What is returned is the three
  // numbers with the tabs between them, without the line end.
  return text.substr(row + 9, end - row - 9);
}

}  // namespace

TEST(CliExport, EmptySceneInEachForm) {
  struct Case {
    const char* format;
    std::string bytes;
    // Set for the form that writes two files: out.zrf is then the binary one, and the text goes
    // beside it with _txt put before the extension.
    bool textCopy;
    const char* summary;
  } cases[] = {
      {"text", kEmptyText, false, "Wrote out.zrf (text, 0 records, 0 materials)\n"},
      {"binary", kEmptyBinary, false, "Wrote out.zrf (binary, 0 records, 0 materials)\n"},
      {"both", kEmptyBinary, true, "Wrote out.zrf and out_txt.zrf (both, 0 records, 0 materials)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A new folder for each form, since a file left by the form before would show up in the set of
    // written files.
    TempDir dir;
    const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "empty.scene.json");
    CliResult r = Tarvold({"export", scene, "-o", "out.zrf", "--format", c.format}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.summary);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.file("out.zrf")), c.bytes);
    if (c.textCopy) {
      EXPECT_EQ(ReadFile(dir.file("out_txt.zrf")), kEmptyText);
    }
    // The whole set is compared, so a leftover working file, or a text copy in a form that should
    // have none, fails the test as well.
    const std::set<std::string> files =
        c.textCopy ? std::set<std::string>{"out.zrf", "out_txt.zrf"} : std::set<std::string>{"out.zrf"};
    EXPECT_EQ(Written(dir), files);
  }
}

TEST(CliExport, DefaultOutputIsTheSceneNameWithZrf) {
  struct Case {
    const char* scene;
    const char* model;
  } cases[] = {
      {"empty.scene.json", "empty.zrf"},
      {"level.json", "level.zrf"},
      {"noext", "noext.zrf"},
      {"sub.dir/model.v2.scene.json", "sub.dir/model.v2.zrf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    TempDir dir;
    // Only the last case uses this folder, but it has to be there before the scene is copied into
    // it.
    fs::create_directory(dir.file("sub.dir"));
    CopyTestScene(dir, "driver_empty.scene.json", c.scene);
    // The text form is the default; --quiet prints nothing on success.
    CliResult r = Tarvold({"export", c.scene, "--quiet"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir.file(c.model)), kEmptyText);
  }
}

TEST(CliExport, CommentGoesIntoTheHeader) {
  TempDir dir;
  const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  // The spaces, the colon and the percent sign must arrive in the header unchanged.
  CliResult r = Tarvold({"export", scene, "-o", "c.zrf", "--comment", "batch 12: 100%"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.file("c.zrf")),
            CRLF("ZRA\n*TARVOLD_ASCIIEXPORT\t3\n*MODEL_TYPE\tBasic Model\n*COMMENT\tbatch 12: 100%\n" + kSceneText));
}

TEST(CliExport, FlagsReachTheExport) {
  // Moving goes from x 0 at frame 0 to x 10 at frame 10, the scene's current frame; Fixed
  // stands at (1, 2, 3); the scene is in meters.
  struct Case {
    // Put after the common arguments, in this order; with --d3d --no-d3d the later flag wins.
    std::vector<std::string> flags;
    // Expected translation rows, x, y and z with tabs between. At frame 5 Moving is halfway, 10 *
    // 5 / 10 = 5. Centimeters multiply by 100, so 10 becomes 1000. --d3d swaps y and z: (1, 2, 3)
    // becomes (1, 3, 2), while Moving, with both at 0, looks the same, which is why Fixed is
    // needed to see it.
    const char* moving;
    const char* fixed;
  } cases[] = {
      {{}, "10.000000\t0.000000\t0.000000", "1.000000\t2.000000\t3.000000"},
      {{"--frame", "5"}, "5.000000\t0.000000\t0.000000", "1.000000\t2.000000\t3.000000"},
      {{"--frame", "0"}, "0.000000\t0.000000\t0.000000", "1.000000\t2.000000\t3.000000"},
      {{"--units", "centimeters"}, "1000.000000\t0.000000\t0.000000", "100.000000\t200.000000\t300.000000"},
      {{"--units", "Meters"}, "10.000000\t0.000000\t0.000000", "1.000000\t2.000000\t3.000000"},
      {{"--d3d"}, "10.000000\t0.000000\t0.000000", "1.000000\t3.000000\t2.000000"},
      {{"--d3d", "--no-d3d"}, "10.000000\t0.000000\t0.000000", "1.000000\t2.000000\t3.000000"},
      {{"--selected"}, "10.000000\t0.000000\t0.000000", "(no node Fixed)"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& f : c.flags) label += f + " ";
    SCOPED_TRACE(label);
    TempDir dir;
    const std::string scene = CopyTestScene(dir, "driver_points.scene.json", "points.scene.json");
    std::vector<std::string> args{"export", scene, "-o", "p.zrf", "-q"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    CliResult r = Tarvold(args, dir);
    // Stops the test here, because without a model file both rows would only report missing nodes
    // and hide the error text.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(dir.file("p.zrf"));
    EXPECT_EQ(Row3(text, "Moving"), c.moving);
    EXPECT_EQ(Row3(text, "Fixed"), c.fixed);
  }
}

// -o makes the folders the model file goes into, as --output-dir does; a folder that cannot be
// made (a file stands in its place) fails the export naming it, before anything is written.
TEST(CliExport, OutputFoldersAreMadeWhenMissing) {
  for (const char* format : {"text", "binary", "both"}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
    CliResult r = Tarvold({"export", scene, "-o", "missing/deep/out.zrf", "--format", format, "-q"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("missing/deep/out.zrf")));
    // A plain file named "file" now stands where the next run needs a folder.
    WriteFile(dir.file("file"), "");
    r = Tarvold({"export", scene, "-o", "file/out.zrf", "--format", format}, dir);
    // An output that cannot be written gives 1; bad command lines and scene files give 2 in the
    // tests below.
    EXPECT_EQ(r.status, 1);
    // This run has no -q, so the empty output shows that the summary line is not printed when the
    // export fails.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvold export: file: the folder for file/out.zrf could not be made: Not a directory\n");
    EXPECT_FALSE(fs::exists(dir.file("file/out.zrf")));
  }
}

// A missing file, JSON that is cut off, an unknown key and an unsupported version all end with 2
// and name the scene file. The unknown key is refused rather than skipped, so a misspelled "nodes"
// cannot quietly give an empty model.
TEST(CliExport, SceneFileErrorsAreUsageErrors) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no such file
  } cases[] = {
      {"absent.scene.json", nullptr},
      {"broken.scene.json", "{\"version\": 1, "},
      {"typo.scene.json", "{\"version\": 1, \"nodez\": []}"},
      {"old.scene.json", "{\"version\": 7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.content) WriteFile(dir.file(c.name), c.content);
    CliResult r = Tarvold({"export", c.name, "-o", "out.zrf"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.starts_with("tarvold export: ")) << r.err;
    // The scene's own name ends in .json and is not counted, so an empty set means that no out.zrf
    // was begun.
    EXPECT_TRUE(Written(dir).empty());
  }
}

TEST(CliExport, BadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // part of the error
  } cases[] = {
      {{"export"}, "SCENE"},
      {{"export", "e.scene.json", "--format", "xml"}, "'xml' is not one of binary, both, text"},
      {{"export", "e.scene.json", "--units", "parsecs"}, "'parsecs' is not one of"},
      {{"export", "e.scene.json", "--frame", "ten"}, "--frame"},
      {{"export", "e.scene.json", "--frame", "100000000"}, "frame 100000000 is outside"},
      {{"export", "e.scene.json", "--no-such-flag"}, "--no-such-flag"},
      // The textures stay below the model's folder.
      {{"export", "e.scene.json", "--texture-subfolder", "../shared"},
       "tarvold export: --texture-subfolder: the subfolder \"../shared\" climbs out of the model file's folder "
       "with \"..\"\n"},
      {{"export", "e.scene.json", "--texture-subfolder", "/srv/maps"},
       "tarvold export: --texture-subfolder: the subfolder \"/srv/maps\" is absolute"},
      {{"exprot", "e.scene.json"}, "unknown command 'exprot'"},
      {{}, "Usage: tarvold COMMAND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    // The scene named in the cases exists and is valid, so the error has to come from the
    // arguments and not from a missing file.
    CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
    CliResult r = Tarvold(c.args, dir);
    EXPECT_EQ(r.status, 2);
    // Looked for in the error output: with no arguments at all the usage text goes there with
    // status 2, whereas --help prints to the standard output with status 0.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(Written(dir).empty());
  }
}

TEST(CliExport, HelpExplainsEveryOption) {
  TempDir dir;
  CliResult r = Tarvold({"export", "--help"}, dir);
  EXPECT_EQ(r.status, 0);
  for (const char* words :
       {"Export Data As:", "Export Data In Direct3D Format", "Export Data in World Space Coordinates",
        "Copy Textures to ZRF Folder", "Optional Subfolder Path", "Remove Scaling from TM & Place in Vertex Data",
        "Export Data in the following Units", "Export Selected", "--frame", "--output", "--comment", "--config-dir",
        "--quiet", "text|binary|both", "generic", "miles", "Exit status"})
    EXPECT_NE(r.out.find(words), std::string::npos) << words;
  // Both ways of asking must give the same text, byte for byte.
  EXPECT_EQ(Tarvold({"help", "export"}, dir).out, r.out);

  CliResult top = Tarvold({"--help"}, dir);
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("export"), std::string::npos);
}

TEST(CliExport, ConfigurationIsNotWrittenByARun) {
  TempDir dir;
  const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  // Made beforehand because is_empty reports an error for a folder that does not exist.
  fs::create_directory(dir.file("prefs"));
  // --format both and --d3d give the run choices it could have saved; they must hold for this run
  // only.
  CliResult r =
      Tarvold({"export", scene, "-o", "out.zrf", "--config-dir", dir.file("prefs"), "--format", "both", "--d3d"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_empty(dir.file("prefs")));
  EXPECT_FALSE(fs::exists(dir.file(".config")));
}

TEST(CliExport, ADamagedConfigurationIsNamedAndNotUsed) {
  // A file holding only the version (2): too short for its values, so it is not used; the run
  // says so instead of silently exporting with the defaults.
  TempDir dir;
  const std::string scene = CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  fs::create_directory(dir.file("prefs"));
  WriteFile(dir.file("prefs/TarvoldMax.cfg"), I32(2));
  CliResult r = Tarvold({"export", scene, "-o", "out.zrf", "--config-dir", dir.file("prefs")}, dir);
  // A configuration that cannot be used is a warning, not a failure: the export still succeeds.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + dir.file("prefs") + "/TarvoldMax.cfg: not used ("), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir.file("out.zrf")), kEmptyText);  // the defaults: the text form
  // A pipe in the file's place is not opened (the run would wait for a writer).
  fs::remove(dir.file("prefs/TarvoldMax.cfg"));
  // mkfifo fails if the name is taken, hence the removal before it. Mode 0600 lets the owner read
  // and write, so permissions are not what keeps the pipe from being opened.
  ASSERT_EQ(mkfifo(dir.file("prefs/TarvoldMax.cfg").c_str(), 0600), 0);
  // Should the run block on the pipe, timeout ends it after 60 seconds and the status check fails,
  // instead of the whole test program hanging.
  r = Tarvold({"export", scene, "-o", "out.zrf", "--config-dir", dir.file("prefs")}, dir, {"", "timeout 60"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.err.find("warning: " + dir.file("prefs") + "/TarvoldMax.cfg: not used (it is not a file (a device or a pipe))"),
      std::string::npos)
      << r.err;
  // No file at all is the ordinary first run: nothing to say.
  fs::remove(dir.file("prefs/TarvoldMax.cfg"));
  r = Tarvold({"export", scene, "-o", "out.zrf", "--config-dir", dir.file("prefs"), "-q"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(CliExport, OneThreadAndManyWriteTheSameBytes) {
  // A sphere of 200 segments has 200 x 99 x 2 faces: its normals (four lines a face) are long
  // enough to be written in pieces on several threads.
  TempDir dir;
  WriteFile(dir.file("s.scene.json"),
            R"({"version": 1, "nodes": [{"name": "Ball", "object": {"type": "sphere", "radius": 3.7, )"
            R"("segments": 200}}]})");
  struct Run {
    // Either empty or "-j" with its number: the failure message below reads flags[1] as the thread
    // count.
    std::vector<std::string> flags;
    std::string environment;
  };
  // The first run, with one thread, is the reference for the others, which set the count by the
  // variable, by -j or not at all.
  const Run runs[] = {{{"-j", "1"}, ""}, {{}, "TARVOLD_THREADS=1"}, {{}, ""}, {{"-j", "6"}, ""}, {{"-j", "0"}, ""}};
  std::string first;
  for (const Run& run : runs) {
    std::vector<std::string> args = {"export", "s.scene.json", "-o", "s.zrf", "--format", "text"};
    args.insert(args.end(), run.flags.begin(), run.flags.end());
    CliResult r = Tarvold(args, dir, {.environment = run.environment});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(dir.file("s.zrf"));
    // Makes sure that the mesh really has its 39600 faces; with a small one the comparison would
    // not reach the writing in pieces.
    ASSERT_NE(text.find("*MESH_NUMFACES\t39600\r\n"), std::string::npos);
    // Empty only on the first run, since the check above has already shown that text holds
    // something. The comparison is a plain true or false so that a failure does not print two very
    // long files.
    if (first.empty())
      first = text;
    else
      EXPECT_TRUE(text == first) << run.environment << " " << (run.flags.empty() ? "" : run.flags[1]);
  }
}
