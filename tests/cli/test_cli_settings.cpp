// The settings tarvold export runs with: the saved preferences, or the defaults under --no-prefs
// or TARVOLD_NO_PREFS; -v telling which; --strict failing on a warning about them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

// Saved preferences: version 2, the binary form (0), Direct3D on, world space and copying off,
// generic units (0), scaling kept: 16 bytes.
const std::string kSavedBinary = I32(2) + I32(0) + std::string("\1\0\0", 3) + I32(0) + std::string(1, '\0');

struct CliSettings : ::testing::Test {
  void SetUp() override {
    fs::create_directories(dir.file(".config/tarvold"));
    WriteFile(dir.file(".config/tarvold/TarvoldMax.cfg"), kSavedBinary);
    CopyTestScene(dir, "driver_empty.scene.json", "e.scene.json");
    CopyTestScene(dir, "driver_points.scene.json", "p.scene.json");
  }
  TempDir dir;
};

}  // namespace

TEST_F(CliSettings, TheDefaultsInsteadOfTheSavedPreferences) {
  struct Case {
    std::vector<std::string> flags;
    std::string environment;
    std::string bytes;
  } cases[] = {
      {{}, "", EmptySceneBinary()},  // the saved binary form
      {{"--no-prefs"}, "", EmptySceneText()},
      {{}, "TARVOLD_NO_PREFS=1", EmptySceneText()},
      {{}, "TARVOLD_NO_PREFS=0", EmptySceneBinary()},
      {{}, "TARVOLD_NO_PREFS=", EmptySceneBinary()},
      {{"--no-prefs", "--format", "binary"}, "", EmptySceneBinary()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment + (c.flags.empty() ? "" : " " + c.flags[0]));
    std::vector<std::string> args{"export", "e.scene.json", "-o", "out.zrf", "-q"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Tarvold(args, dir, {.environment = c.environment});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.file("out.zrf")), c.bytes);
  }
}

TEST_F(CliSettings, VerboseListsTheSettingsAndEveryFileWritten) {
  // The points scene is in meters: centimeters multiply every length by 100.
  const CliResult r = Tarvold({"export", "p.scene.json", "-o", "p.zrf", "-v", "--units", "centimeters"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string cfg = dir.file(".config/tarvold/TarvoldMax.cfg");
  const std::string size = std::to_string(fs::file_size(dir.file("p.zrf")));
  EXPECT_EQ(r.err, "tarvold export: settings: the saved preferences in " + cfg +
                       ", then the command line:\n"
                       "  format             binary\n"
                       "  d3d                on\n"
                       "  world-space        off\n"
                       "  units              centimeters\n"
                       "  remove-scaling     off\n"
                       "  copy-textures      off\n"
                       "  texture-subfolder  (none)\n"
                       "  texture-root       (the current folder)\n"
                       "  comment            (none)\n"
                       "  frame              (the scene's current frame)\n"
                       "  selected           off\n"
                       "  strict             off\n"
                       "tarvold export: p.scene.json: units centimeters, factor 100 (one scene unit is 1 meter)\n"
                       "tarvold export: wrote p.zrf (" +
                       size + " bytes)\n");
  EXPECT_EQ(r.out, "Wrote p.zrf (binary, 2 records, 0 materials)\n");

  const CliResult defaults = Tarvold({"export", "e.scene.json", "-o", "e.zrf", "-v", "--no-prefs"}, dir);
  EXPECT_TRUE(
      defaults.err.starts_with("tarvold export: settings: the defaults (--no-prefs), then the command line:\n"
                               "  format             text\n"))
      << defaults.err;
  // Verbose and quiet contradict each other.
  EXPECT_EQ(Tarvold({"export", "e.scene.json", "-v", "-q"}, dir).status, 2);
}

TEST_F(CliSettings, StrictFailsOnAPreferencesFileThatIsNotUsed) {
  WriteFile(dir.file(".config/tarvold/TarvoldMax.cfg"), I32(2));  // too short for its values
  const CliResult r = Tarvold({"export", "e.scene.json", "-o", "out.zrf", "--strict"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("warning: " + dir.file(".config/tarvold/TarvoldMax.cfg") + ": not used ("), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir.file("out.zrf")));
  // --no-prefs does not read it, so there is nothing to warn about.
  const CliResult clean = Tarvold({"export", "e.scene.json", "-o", "out.zrf", "--strict", "--no-prefs", "-q"}, dir);
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}
