// What a modder and a pipeline engineer run into first: an output that is an input, clashes,
// inputs that are no scene, the standard input, --strict's kinds, a batch's messages, -o into
// folders that are not there yet, --base-dir, a failure in the system's own words.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

// One triangle and no mtllib line, so exporting it depends on no other file. Some tests compare
// the file with this text after a run, and one puts material lines in front of it.
const char* kObj = "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The same file is reached by its plain name, by a path with ./ and through a symbolic link, so
// comparing the names as text would catch only the first. The message repeats the output as it was
// typed.
TEST(CliFrictions, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
  TempDir dir;
  WriteFile(dir.file("sp.obj"), kObj);
  // A relative link target is resolved from the link's own folder, so this points at the sp.obj
  // beside it.
  fs::create_symlink("sp.obj", dir.file("link.obj"));
  for (const char* output : {"sp.obj", "./sp.obj", "link.obj"}) {
    SCOPED_TRACE(output);
    const CliResult r = Tarvold({"export", "sp.obj", "-o", output, "--format", "binary"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("tarvold export: ") + output +
                         ", the model file of sp.obj, is the scene file sp.obj: it would be written over\n");
    // Status and message alone would not show a file that was emptied before the refusal. The link
    // leads to the same file, so this one comparison serves all three spellings.
    EXPECT_EQ(ReadFile(dir.file("sp.obj")), kObj);
  }
}

// Without a base folder only the file's stem goes into the output name, so OBJ/spider.obj and
// FBX/spider.obj both become out/spider.zrf. Two such pairs are given to show that the check goes
// on after the first clash.
TEST(CliFrictions, EveryClashIsListedAtOnceAndBaseDirKeepsTheFolders) {
  TempDir dir;
  for (const char* f : {"OBJ/spider.obj", "FBX/spider.obj", "OBJ/box.obj", "FBX/box.obj"}) {
    fs::create_directories(fs::path(dir.file(f)).parent_path());
    WriteFile(dir.file(f), kObj);
  }
  const std::vector<std::string> scenes{"OBJ/spider.obj", "FBX/spider.obj", "OBJ/box.obj", "FBX/box.obj"};
  std::vector<std::string> args{"export", "--output-dir", "out", "-q"};
  args.insert(args.end(), scenes.begin(), scenes.end());
  CliResult r = Tarvold(args, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tarvold export: OBJ/spider.obj and FBX/spider.obj would both write out/spider.zrf\n"
            "tarvold export: OBJ/box.obj and FBX/box.obj would both write out/box.zrf\n");
  // Inserted right after the subcommand, so the second run differs from the refused one in this
  // option alone. With "." as the base, OBJ/spider.obj keeps its folder and becomes
  // out/OBJ/spider.zrf.
  args.insert(args.begin() + 1, {"--base-dir", "."});
  r = Tarvold(args, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* f : {"out/OBJ/spider.zrf", "out/FBX/spider.zrf", "out/OBJ/box.zrf", "out/FBX/box.zrf"})
    EXPECT_TRUE(fs::is_regular_file(dir.file(f))) << f;
  // A scene outside the base has no path relative to it that could be kept below the output
  // folder, so the call is refused with 2, like a clash.
  r = Tarvold({"export", "OBJ/box.obj", "--output-dir", "out", "--base-dir", "FBX"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tarvold export: OBJ/box.obj is not below --base-dir FBX\n");
}

// One file is text that belongs to a model but holds no geometry, the other is binary; both must
// end in the same message.
TEST(CliFrictions, AFileThatIsNoInputSaysSoAndPointsToFormats) {
  TempDir dir;
  WriteFile(dir.file("spider.mtl"), "newmtl Body\nKd 1 1 1\n");
  WriteFile(dir.file("x.jpg"), "\xff\xd8\xff\xe0 pixels");
  for (const char* file : {"spider.mtl", "x.jpg"}) {
    SCOPED_TRACE(file);
    const CliResult r = Tarvold({"export", file, "-o", "m.zrf"}, dir);
    EXPECT_EQ(r.status, 2);
    // The extension keeps its dot, so the message reads "(.mtl files are none)" for the first
    // file.
    const std::string extension = fs::path(file).extension().string();
    EXPECT_EQ(r.err, std::string("tarvold export: ") + file +
                         ": not a file tarvold export reads: not a scene file (a JSON text) and not a model file of "
                         "a format it reads (" +
                         extension + " files are none); tarvold formats lists them\n");
  }
}

// The command line has only "-" for the scene, so no extension can help: a model and a JSON scene
// must be told apart by their bytes.
TEST(CliFrictions, TheStandardInputIsReadByItsContent) {
  TempDir dir;
  WriteFile(dir.file("tri.obj"), kObj);
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  for (const char* input : {"tri.obj", "e.scene.json"}) {
    SCOPED_TRACE(input);
    const CliResult r = Tarvold({"export", "-", "-o", "m.zrf", "-q", "--no-prefs"}, dir, {.input = dir.file(input)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("m.zrf")));
    // Removed after each round, or the second input could pass the check above on the first one's
    // output.
    fs::remove(dir.file("m.zrf"));
  }
  const std::string glb = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
  // A binary model is tried only where the assimp test models are installed; elsewhere this part
  // is passed over and the test goes on.
  if (fs::exists(glb)) {
    const CliResult r = Tarvold({"export", "-", "-o", "m.zrf", "-q", "--no-prefs"}, dir, {.input = glb});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Read from the standard input, a scene file is the same scene: the unit options act on it too.
  const std::vector<std::string> scaled{"-q", "--no-prefs", "--units", "meters", "--scale", "2"};
  std::vector<std::string> named{"export", "e.scene.json", "-o", "named.zrf"}, piped{"export", "-", "-o", "piped.zrf"};
  named.insert(named.end(), scaled.begin(), scaled.end());
  piped.insert(piped.end(), scaled.begin(), scaled.end());
  // Both exports must succeed before their files are compared, hence ASSERT and not EXPECT.
  ASSERT_EQ(Tarvold(named, dir).status, 0);
  ASSERT_EQ(Tarvold(piped, dir, {.input = dir.file("e.scene.json")}).status, 0);
  // Compared byte for byte, so neither the output's name nor the way the scene came in may leave a
  // trace in the model file.
  EXPECT_EQ(ReadFile(dir.file("piped.zrf")), ReadFile(dir.file("named.zrf")));
  // What no reader knows is refused as a named file of no format is.
  WriteFile(dir.file("x.jpg"), "\xff\xd8\xff\xe0 pixels");
  // The expected text has "standard input" where a file name would stand and lacks the remark on
  // the extension, as there is none to quote.
  const CliResult r = Tarvold({"export", "-", "-o", "x.zrf", "--no-prefs"}, dir, {.input = dir.file("x.jpg")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tarvold export: standard input: not a file tarvold export reads: not a scene file (a JSON text) and not a "
            "model file of a format it reads; tarvold formats lists them\n");
  EXPECT_FALSE(fs::exists(dir.file("x.zrf")));
}

// The colon after each kind makes the search find its entry in the help, not a passing mention of
// the word.
TEST(CliFrictions, StrictKindsAreNamedAndListed) {
  TempDir dir;
  const CliResult help = Tarvold({"export", "--help"}, dir);
  for (const char* kind :
       {"missing-bitmap:", "bitmap-collision:", "unmapped-texture:", "dropped-data:", "preferences:"})
    EXPECT_NE(help.out.find(kind), std::string::npos) << kind;
  WriteFile(dir.file("tri.obj"), kObj);
  // A plural that is nearly right must be refused, not ignored. The check below covers only the
  // start of the list of kinds, so a kind added at its end does not break it.
  const CliResult r = Tarvold({"export", "tri.obj", "--strict=missing-bitmaps"}, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("\"missing-bitmaps\" is no kind of information message; the kinds are missing-bitmap, "),
            std::string::npos)
      << r.err;
}

// A bitmap an OBJ file names and that is not there is reported once, in one spelling, and counts
// once; in a batch the message names its scene.
TEST(CliFrictions, AMissingBitmapIsReportedOnceAndABatchNamesItsScene) {
  TempDir dir;
  WriteFile(dir.file("tri.obj"), std::string("mtllib tri.mtl\nusemtl Wood\n") + kObj);
  WriteFile(dir.file("tri.mtl"), "newmtl Wood\nmap_Kd tex/wood.png\n");
  // The message must hold the full path that was tried. lexically_normal works on the text alone,
  // so it does not matter that the file is missing.
  const std::string looked = fs::path(dir.file("tex/wood.png")).lexically_normal().string();
  // The count must be one whether the textures are to be copied or not.
  for (const char* copy : {"--copy-textures", "--no-copy-textures"}) {
    SCOPED_TRACE(copy);
    const CliResult r = Tarvold({"export", "tri.obj", "-o", "out/m.zrf", copy, "--strict", "--no-prefs"}, dir);
    // The scene itself is readable, so --strict ends with 1, not with the 2 of a refused input.
    EXPECT_EQ(r.status, 1);
    size_t count = 0;
    // Each search starts one character past the last hit, so every mention is counted; the full
    // path holds "wood.png" once.
    for (size_t at = r.err.find("wood.png"); at != std::string::npos; at = r.err.find("wood.png", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << r.err;
    EXPECT_NE(r.err.find(looked), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--strict: 1 information message (missing-bitmap)"), std::string::npos) << r.err;
  }
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  const CliResult batch =
      Tarvold({"export", "tri.obj", "e.scene.json", "--output-dir", "out", "--copy-textures", "--no-prefs", "-q"}, dir);
  EXPECT_EQ(batch.status, 0) << batch.err;
  // Without --strict the missing bitmap leaves the status at 0, and -q does not silence the
  // message.
  EXPECT_NE(batch.err.find("tri.obj: Quorvex Information: 1 bitmap could not be copied:"), std::string::npos)
      << batch.err;
}

// A file that cannot be written is named, with the reason in the system's own words (strerror's
// here: no text of another platform).
TEST(CliFrictions, AFailureNamesItsFileInTheSystemsWords) {
  TempDir dir;
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  // A folder where a file is wanted gives "Is a directory"; the plain file below, used as a
  // folder, gives "Not a directory".
  fs::create_directory(dir.file("sub"));
  WriteFile(dir.file("file"), "");
  // Writes the m.zrf that the convert and dump cases read.
  ASSERT_EQ(Tarvold({"export", "e.scene.json", "-o", "m.zrf", "-q", "--no-prefs"}, dir).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"export", "e.scene.json", "-o", "m.zrf", "--no-prefs", "--depfile", "sub"},
       "tarvold export: sub: the dependency file could not be written: Is a directory\n"},
      {{"export", "e.scene.json", "-o", "m.zrf", "--no-prefs", "--depfile", "file/m.d"},
       "tarvold export: file/m.d: the dependency file could not be written: Not a directory\n"},
      {{"convert", "m.zrf", "-o", "none/m.scene.json"},
       "tarvold convert: none/m.scene.json: cannot be opened for writing: No such file or directory\n"},
      {{"dump", "m.zrf", "-o", "sub"}, "tarvold dump: sub: cannot be opened for writing: Is a directory\n"},
      {{"prefs", "--config-dir", "file", "--d3d"},
       "tarvold prefs: cannot create the configuration folder file: Not a directory\n"},
  };
  // As root every permission is granted; sysfs still takes no new files.
  if (fs::is_directory("/sys/kernel"))
    cases.push_back({{"export", "e.scene.json", "--no-prefs", "-o", "/sys/kernel/m.zrf"},
                     "/sys/kernel/m.zrf: Quorvex Error: Could not open file stream\n"
                     "tarvold export: /sys/kernel/m.zrf: Permission denied\n"});
  // The trace shows the subcommand and the last argument, enough to tell the cases apart. Each
  // must end with 1, and the whole error output must match, so an extra line fails too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
    const CliResult r = Tarvold(c.args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
