// What every command of tarvold does alike: --version, errors that name the command and the
// nearest option or command, and -q.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli.h"

// Both spellings must print this one line and nothing more, since the whole of stdout is compared,
// its line end included.
TEST(CliConventions, VersionNamesTheFormatItWrites) {
  TempDir dir;
  for (const char* flag : {"--version", "-V"}) {
    const CliResult r = Tarvold({flag}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("tarvold ") + TARVOLD_VERSION + " (model file format version 3)\n");
  }
}

TEST(CliConventions, StartsInAFolderThatHoldsFilesNamedAsItsLibraries) {
  // The program's libraries are looked for beside it and in the system's folders only, never in
  // the folder it is run in.
  TempDir dir;
  // Plain text under library names: a loader that took one of them from the working folder could
  // not load it, and the run below would fail instead of printing its version.
  for (const char* name : {"libm.so.6", "libstdc++.so.6", "tarvold_host.so", "libtarvold_win32.so"})
    WriteFile(dir.file(name), "not a library");
  const CliResult r = Tarvold({"--version"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("tarvold ")) << r.out;
}

TEST(CliConventions, MistakesNameTheCommandAndTheNearestWord) {
  // err is only the beginning of stderr. An unexpected argument is repeated whole but the
  // suggestion is the bare option: --depfle=x.d gives --depfile. A word too far from every option
  // or command, such as --zebra or zzz, gets no suggestion.
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"export", "e.scene.json", "--formt", "text"},
       "tarvold export: The following argument was not expected: --formt; did you mean --format?\n"},
      {{"export", "e.scene.json", "--no-pref"},
       "tarvold export: The following argument was not expected: --no-pref; did you mean --no-prefs?\n"},
      {{"export", "e.scene.json", "--depfle=x.d"},
       "tarvold export: The following argument was not expected: --depfle=x.d; did you mean --depfile?\n"},
      {{"info", "m.zrf", "--jsno"},
       "tarvold info: The following argument was not expected: --jsno; did you mean --json?\n"},
      {{"dump", "m.zrf", "--ouptut", "x"},
       "tarvold dump: The following arguments were not expected: x --ouptut; did you mean --output?\n"},
      {{"prefs", "--untis", "meters"},
       "tarvold prefs: The following arguments were not expected: meters --untis; did you mean --units?\n"},
      {{"export", "e.scene.json", "--zebra"}, "tarvold export: The following argument was not expected: --zebra\n"},
      {{"export", "--frame"}, "tarvold export: --frame: 1 required INT missing\n"},
      {{"exprot", "e.scene.json"}, "tarvold: unknown command 'exprot'; did you mean 'export'?\n"},
      {{"inof"}, "tarvold: unknown command 'inof'; did you mean 'info'?\n"},
      {{"zzz"}, "tarvold: unknown command 'zzz'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // The folder stays empty: e.scene.json and m.zrf are never made, so the mistake in the
    // arguments has to be reported before a missing file is.
    TempDir dir;
    const CliResult r = Tarvold(c.args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    // These three first words are not commands, so no help line can be expected for them. A new
    // case with an unknown command has to be added to this condition too.
    if (c.args[0] != "exprot" && c.args[0] != "inof" && c.args[0] != "zzz") {
      EXPECT_TRUE(r.err.ends_with("Run 'tarvold " + c.args[0] + " --help' for its options.\n")) << r.err;
    }
  }
}

TEST(CliConventions, QuietOnEveryCommand) {
  TempDir dir;
  CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
  // The steps build on each other: info and dump read the e.zrf written here. It is binary, so
  // dump has to produce the text form itself.
  const CliResult exported = Tarvold({"export", "e.scene.json", "-o", "e.zrf", "--format", "binary", "-q"}, dir);
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "");
  const CliResult info = Tarvold({"info", "e.zrf", "-q"}, dir);
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out, "");
  const CliResult dump = Tarvold({"dump", "e.zrf", "-o", "e.txt", "-q"}, dir);
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out, "");
  // -q silences the messages, not the work: the file must still hold the scene's full text.
  EXPECT_EQ(ReadFile(dir.file("e.txt")), EmptySceneText());
  const CliResult prefs = Tarvold({"prefs", "-q"}, dir);
  EXPECT_EQ(prefs.status, 0) << prefs.err;
  // Joined, so that one comparison covers both streams.
  EXPECT_EQ(prefs.out + prefs.err, "");
}
