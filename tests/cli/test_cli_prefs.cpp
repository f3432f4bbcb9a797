// tarvold prefs end to end: showing the saved preferences, setting them through the plug-in's
// dialog, the bytes saved, tarvold export using them, and the failures it reports.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli.h"
#include "tests/support/plugin_fixture.h"

namespace {

using plugin_test::ConfigBytes;

using Outcome = CliResult;

// Runs tarvold prefs in dir with a configuration home of its own, dir/home; output as CliRun's.
Outcome TarvoldPrefs(const TempDir& dir, std::vector<std::string> args, const std::string& output = "") {
  // The command name must come before the options. Prefs has already put --config-dir at the
  // front, so its full line reads: prefs --config-dir DIR, then the test's own arguments.
  args.insert(args.begin(), "prefs");
  // The later assignment of the configuration home wins over the runner's own.
  return Tarvold(args, dir, {.environment = "XDG_CONFIG_HOME=" + ShellQuote(dir.file("home")), .output = output});
}

// Builds the whole expected listing, with every label padded to 19 columns. The state follows the
// path directly, so a caller that passes one includes its leading blank.
std::string Listing(const std::string& path, const std::string& state, const char* format, const char* d3d,
                    const char* world, const char* copy, const char* subfolder, const char* scaling,
                    const char* units) {
  return "file               " + path + state + "\n" + "format             " + format + "\n" + "d3d                " +
         d3d + "\n" + "world-space        " + world + "\n" + "copy-textures      " + copy + "\n" +
         "texture-subfolder  " + subfolder + "\n" + "remove-scaling     " + scaling + "\n" + "units              " +
         units + "\n";
}

// GoogleTest makes a new fixture object for each test. The cfg folder is not created here, so a
// test that saves also relies on tarvold making it.
class CliPrefs : public ::testing::Test {
 protected:
  std::string Cfg() const { return dir.file("cfg/TarvoldMax.cfg"); }
  Outcome Prefs(std::vector<std::string> args, const std::string& output = "") {
    args.insert(args.begin(), {"--config-dir", dir.file("cfg")});
    return TarvoldPrefs(dir, args, output);
  }
  TempDir dir;
};

TEST_F(CliPrefs, WithoutAFileShowsTheDefaults) {
  const Outcome r = Prefs({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            Listing(Cfg(), " (none saved: the defaults)", "text", "off", "off", "off", "(none)", "off", "generic"));
  EXPECT_EQ(r.err, "");
  // Showing the preferences must leave the disk alone: not even the folder is created.
  EXPECT_FALSE(std::filesystem::exists(dir.file("cfg")));
}

TEST_F(CliPrefs, SettingSavesThroughTheDialogAndShowsTheResult) {
  Outcome r = Prefs({"--format", "binary", "--d3d", "--world-space", "--copy-textures", "--texture-subfolder",
                     "maps/wood", "--units", "Meters", "--remove-scaling"});
  ASSERT_EQ(r.status, 0) << r.err;
  // After the leading 2 come format, d3d, world-space, copy-textures, units, remove-scaling and
  // the subfolder. Here binary is 0 and meters 4; the unit was typed as "Meters", so its case does
  // not matter, and the listing shows it in lower case.
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 0, 1, 1, 1, 4, 1, "maps/wood"));
  const std::string saved = Listing(Cfg(), "", "binary", "on", "on", "on", "maps/wood", "on", "meters");
  EXPECT_EQ(r.out, saved);

  // A second run without options has to read the values back from the file, which shows that the
  // first listing matches what was really stored.
  r = Prefs({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, saved);

  // Flags not given keep the saved values; an empty subfolder clears it.
  r = Prefs({"--no-d3d", "--no-copy-textures", "--texture-subfolder", "", "--units", "feet"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the options given have changed: d3d and copy-textures drop to 0, units go from 4 to 2
  // (feet) and the subfolder is gone, while binary, world-space and remove-scaling stay as saved.
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 0, 0, 1, 0, 2, 1));
  EXPECT_EQ(r.out, Listing(Cfg(), "", "binary", "off", "on", "off", "(none)", "on", "feet"));
}

// The subfolder is stored although copy-textures stays 0; setting one does not switch on the
// other. The format is 1, text, the default when nothing was saved.
TEST_F(CliPrefs, SubfolderIsSetWhileCopyingStaysOff) {
  const Outcome r = Prefs({"--texture-subfolder", "tex"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 1, 0, 0, 0, 0, 0, "tex"));
}

TEST_F(CliPrefs, DefaultFolderIsTheUsersConfigurationFolder) {
  // This calls TarvoldPrefs directly, because the fixture's Prefs would add --config-dir. The
  // folder then follows from XDG_CONFIG_HOME, which is dir/home, with tarvold below it.
  const Outcome r = TarvoldPrefs(dir, {"--format", "both"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.file("home/tarvold/TarvoldMax.cfg")), ConfigBytes(2, 2, 0, 0, 0, 0, 0));
}

TEST_F(CliPrefs, ExportUsesTheSavedPreferences) {
  ASSERT_EQ(Prefs({"--format", "binary"}).status, 0);
  WriteFile(dir.file("one.scene.json"), plugin_test::kMovingScene);
  // The relative cfg is the folder Cfg() points into, since tarvold runs in dir. No --format is
  // given by default, so the form has to come from the preferences; extra options go last.
  auto exportRun = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"export", "one.scene.json", "-q", "--config-dir", "cfg", "-o", "out.zrf"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Tarvold(args, dir);
  };
  const CliResult saved = exportRun({});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // The first three bytes tell the forms apart: ZRI for binary, ZRA for text. Both runs write the
  // same out.zrf, so it is read after each one.
  EXPECT_EQ(ReadFile(dir.file("out.zrf")).substr(0, 3), "ZRI");
  // A flag changes that run only.
  const CliResult flagged = exportRun({"--format", "text"});
  ASSERT_EQ(flagged.status, 0) << flagged.err;
  EXPECT_EQ(ReadFile(dir.file("out.zrf")).substr(0, 3), "ZRA");
  // The format is still 0, binary, after the text run: export must not write its flags back to the
  // preferences.
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 0, 0, 0, 0, 0, 0));
}

TEST_F(CliPrefs, AFileThatCannotBeSavedExitsOne) {
  // This also creates the parent cfg, so making the configuration folder succeeds and the failure
  // comes from writing the file itself.
  ASSERT_TRUE(std::filesystem::create_directories(Cfg()));  // a folder where the file goes
  const Outcome r = Prefs({"--d3d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tarvold prefs: could not save the preferences to " + Cfg() + ": Is a directory\n");
  // No listing is printed after a failed save, as it would show values that were not stored.
  EXPECT_EQ(r.out, "");
}

// The listing that does not reach a full standard output is a failure.
TEST_F(CliPrefs, AFullStandardOutputExitsOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // On Linux every write to /dev/full fails with "No space left on device". The first pass only
  // shows the preferences and the second also saves; both must report the lost listing.
  for (const bool set : {false, true}) {
    const Outcome r = Prefs(set ? std::vector<std::string>{"--d3d"} : std::vector<std::string>{}, "/dev/full");
    EXPECT_EQ(r.status, 1) << set;
    EXPECT_EQ(r.err,
              "tarvold prefs: the preferences could not be written to the standard output: No space left on device\n");
  }
  // The saved file comes from the second pass, whose exit status was 1 all the same: a failing
  // listing does not undo the save.
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 1, 1, 0, 0, 0, 0));  // the save itself was done
}

TEST_F(CliPrefs, AFolderThatCannotBeMadeExitsOne) {
  WriteFile(dir.file("cfg"), "a file, not a folder");
  const Outcome r = Prefs({"--d3d"});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 tests for a prefix. The system's reason comes after it and is left open.
  EXPECT_EQ(r.err.rfind("tarvold prefs: cannot create the configuration folder " + dir.file("cfg") + ": ", 0), 0u)
      << r.err;
}

TEST_F(CliPrefs, ADamagedFileIsNamedAndReplacedOnSet) {
  std::filesystem::create_directories(dir.file("cfg"));
  // The 9 stands where the format belongs; the other values are ones that valid files hold too.
  WriteFile(Cfg(), ConfigBytes(2, 9, 1, 1, 1, 0, 1));
  Outcome r = Prefs({});
  // Showing still succeeds with a damaged file: the problem goes to the error output, and the
  // whole file is set aside, so d3d and the other flags saved as 1 are listed as off.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tarvold prefs: " + Cfg() + ": not used: output format 9 at byte 4 is not 0, 1 or 2\n");
  EXPECT_EQ(r.out,
            Listing(Cfg(), " (not used: the defaults)", "text", "off", "off", "off", "(none)", "off", "generic"));
  r = Prefs({"--units", "inches"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The set starts from the defaults, not from the damaged file's remaining values: the format is
  // 1, the flags are 0 and only the units, 1 for inches, come from the command line.
  EXPECT_EQ(ReadFile(Cfg()), ConfigBytes(2, 1, 0, 0, 0, 1, 0));
}

// A refused command line exits with 2, unlike the 1 of a save that fails, and must leave no file
// behind.
TEST_F(CliPrefs, BadCommandLinesExitTwo) {
  const struct {
    std::vector<std::string> args;
    // Where this is null, only the exit status and the absence of a saved file are checked.
    const char* err;  // the start of the message
  } cases[] = {
      {{"--texture-subfolder", std::string(260, 's')},
       "tarvold prefs: --texture-subfolder: 260 characters; the preferences keep at most 259\n"},
      {{"--units", "furlongs"},
       "tarvold prefs: --units: 'furlongs' is not one of centimeters, feet, generic, inches, meters, miles\n"
       "Run 'tarvold prefs --help' for its options.\n"},
      {{"--format", "xml"},
       "tarvold prefs: --format: 'xml' is not one of binary, both, text\nRun 'tarvold prefs --help' for its "
       "options.\n"},
      // Names only: the numbers behind them are not choices.
      {{"--format", "1"},
       "tarvold prefs: --format: '1' is not one of binary, both, text\nRun 'tarvold prefs --help' for its options.\n"},
      {{"--units", "3"}, nullptr},
      {{"--texture-subfolder", "maps/../../x"},
       "tarvold prefs: --texture-subfolder: the subfolder \"maps/../../x\" climbs out of the model file's folder "
       "with \"..\"\n"},
      {{"--texture-subfolder", "C:\\maps"},
       "tarvold prefs: --texture-subfolder: the subfolder \"C:\\maps\" names a drive: give a folder below the "
       "model file's folder\n"},
      {{"--comment", "x"}, nullptr},
  };
  for (const auto& c : cases) {
    // The first row is one character over the limit: 260 against 259. That check matters because
    // the subfolder must be refused, not cut short and saved.
    const Outcome r = Prefs(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    if (c.err) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(Cfg())) << c.args[0];
  }
}

TEST_F(CliPrefs, MissingPluginExitsOne) {
  // The folder "none" is never created, so the module cannot be found there. The message gives the
  // full path that was tried.
  const Outcome r = Prefs({"--plugin-dir", dir.file("none"), "--d3d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tarvold prefs: " + dir.file("none/TarvoldMax.dlu") + ": no such plug-in module\n");
}

TEST_F(CliPrefs, HelpExplainsTheCommand) {
  const Outcome r = TarvoldPrefs(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  // Only these parts are looked for, so the help text can be reworded as long as the options and
  // headings stay.
  for (const char* part :
       {"--config-dir", "--plugin-dir", "--format", "--d3d", "--no-d3d", "--world-space", "--units", "--remove-scaling",
        "--keep-scaling", "--copy-textures", "--texture-subfolder", "Preferences dialog", "Exit status"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

}  // namespace
