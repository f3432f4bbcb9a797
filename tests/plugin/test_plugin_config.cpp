// The configuration file "TarvoldMax.cfg": where it lives, what is read from each version and
// from damaged files, and the exact bytes written.
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <iterator>

#include "format/output_file.h"
#include "plugin/config_file.h"
#include "tests/support/plugin_fixture.h"

namespace {

using plugin_test::ConfigBytes;
// Flags are passed as chars, not bools, so that a row can store bytes a bool could not hold, such
// as 7 or 0xFF. The result is 16 bytes long, the whole of a file without a subfolder.
constexpr auto Fixed = [](int32_t version, int32_t format, char d3d, char world, char copy, int32_t units,
                          char scaling) { return ConfigBytes(version, format, d3d, world, copy, units, scaling); };

// Pads the text with NULs to the fixed 260-byte field, so 16 bytes of settings and one field make
// a 276-byte file. The text may have at most 260 characters: beyond that the unsigned subtraction
// wraps and the string constructor throws.
std::string Field(const std::string& text) { return text + std::string(260 - text.size(), '\0'); }

// Settings that differ from what any case below reads, to see what a read leaves alone.
ExportSettings Before() {
  ExportSettings s;
  s.outputFormat = 2;
  s.direct3DFormat = true;
  s.units = 3;
  // Tells apart two kinds of successful read: version 0 and 1 files have no subfolder and leave
  // "before" standing, while a version 2 file of 16 bytes clears it to "".
  s.textureSubfolder = "before";
  s.comment = "kept";
  s.modelType = 4;
  return s;
}

// Rows for refused files stop after used. Aggregate initialization zeroes the rest, so their
// subfolder is a null pointer and must not be compared with a string.
struct ReadCase {
  const char* what;
  std::string bytes;
  bool used;
  // When used: the values read.
  int32_t format;
  bool d3d, world, copy;
  int32_t units;
  bool scaling;
  const char* subfolder;
};

class ConfigReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConfigReadTest, ReadsOrLeavesTheSettings) {
  const ReadCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.file("TarvoldMax.cfg"), c.bytes);
  ExportSettings s = Before();
  std::string why;
  EXPECT_EQ(ReadSettingsFile(dir.file("TarvoldMax.cfg"), s, &why), c.used) << why;
  // A refusal must change nothing, even when the bad value comes after good ones. The "units 6"
  // row holds a valid output format 1, yet outputFormat has to stay 2, so a reader may not store
  // fields as it goes.
  if (!c.used) {
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(s.outputFormat, 2);
    EXPECT_TRUE(s.direct3DFormat);
    EXPECT_FALSE(s.worldSpace);
    EXPECT_EQ(s.units, 3);
    EXPECT_EQ(s.textureSubfolder, "before");
    // Leaves before the comparisons below, which would build a string from the null subfolder of a
    // refused row.
    return;
  }
  EXPECT_EQ(s.outputFormat, c.format);
  EXPECT_EQ(s.direct3DFormat, c.d3d);
  EXPECT_EQ(s.worldSpace, c.world);
  EXPECT_EQ(s.copyTextures, c.copy);
  EXPECT_EQ(s.units, c.units);
  EXPECT_EQ(s.removeScaling, c.scaling);
  EXPECT_EQ(s.textureSubfolder, c.subfolder);
  // Not kept in the file.
  EXPECT_EQ(s.comment, "kept");
  EXPECT_EQ(s.modelType, 4);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Failures then show the row's description instead of a dump of the object's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

// Cuts inside the subfolder field matter because the remains can look like a good name: 28 bytes
// are 16 of settings and 12 of text, which turns "maps/wood/old" into "maps/wood/ol". Strings with
// an embedded NUL are given an explicit length, as a plain literal would end at the first NUL.
const ReadCase kReadCases[] = {
    {"version 2 without a subfolder", Fixed(2, 0, 1, 0, 1, 5, 1), true, 0, true, false, true, 5, true, ""},
    {"version 2 with a subfolder", Fixed(2, 1, 0, 1, 0, 4, 0) + Field("maps\\wood"), true, 1, false, true, false, 4,
     false, "maps\\wood"},
    {"flags are true when not 0", Fixed(2, 2, 7, char(0xFF), 2, 1, 9), true, 2, true, true, true, 1, true, ""},
    {"version 1 has no subfolder", Fixed(1, 0, 0, 0, 1, 2, 0), true, 0, false, false, true, 2, false, "before"},
    // Only the sizes the writer makes: 16 bytes, or 276 with a subfolder from version 2 on.
    {"version 1 with a subfolder field", Fixed(1, 0, 0, 0, 0, 0, 0) + Field("x"), false},
    {"a byte after the settings", Fixed(2, 0, 0, 0, 0, 0, 0) + "x", false},
    {"a file cut at byte 17", (Fixed(2, 0, 0, 0, 0, 0, 0) + Field("maps")).substr(0, 17), false},
    {"a file cut at byte 28", (Fixed(2, 0, 0, 0, 0, 0, 0) + Field("maps/wood/old")).substr(0, 28), false},
    {"a file cut one byte short", (Fixed(2, 0, 0, 0, 0, 0, 0) + Field("maps")).substr(0, 275), false},
    {"a byte after the subfolder field", Fixed(2, 0, 0, 0, 0, 0, 0) + Field("maps") + "x", false},
    {"an empty subfolder field", Fixed(2, 0, 0, 0, 1, 0, 0) + Field(""), true, 0, false, false, true, 0, false, ""},
    // The subfolder stays below the model's folder.
    {"an absolute subfolder", Fixed(2, 0, 0, 0, 1, 0, 0) + Field("/etc"), false},
    {"a subfolder on a drive", Fixed(2, 0, 0, 0, 1, 0, 0) + Field("C:maps"), false},
    {"a subfolder that climbs out", Fixed(2, 0, 0, 0, 1, 0, 0) + Field("maps\\..\\..\\x"), false},
    {"version 0", Fixed(0, 1, 1, 1, 1, 3, 1), true, 1, true, true, true, 3, true, "before"},
    {"a short subfolder field", Fixed(2, 1, 0, 0, 0, 0, 0) + std::string("ab\0cd", 5), false},
    {"the subfolder ends at its NUL", Fixed(2, 1, 0, 0, 0, 0, 0) + Field(std::string("ab\0cd", 5)), true, 1, false,
     false, false, 0, false, "ab"},
    {"version 3", Fixed(3, 1, 0, 0, 0, 0, 0), false},
    {"a negative version", Fixed(-1, 1, 0, 0, 0, 0, 0), false},
    {"an empty file", "", false},
    {"a file that ends inside the version", std::string("\x02\0\0", 3), false},
    {"a file holding only the version", I32(2), false},
    {"a file that ends before removeScaling", Fixed(2, 0, 0, 0, 0, 0, 0).substr(0, 15), false},
    {"a version 1 file that ends early", Fixed(1, 0, 0, 0, 0, 0, 0).substr(0, 12), false},
    {"output format 3", Fixed(2, 3, 0, 0, 0, 0, 0), false},
    {"output format -1", Fixed(2, -1, 0, 0, 0, 0, 0), false},
    {"units 6", Fixed(2, 1, 0, 0, 0, 6, 0), false},
    {"units -1", Fixed(2, 1, 0, 0, 0, -1, 0), false},
};

INSTANTIATE_TEST_SUITE_P(Files, ConfigReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           // Test names may hold just letters, digits and underscores, so the
                           // descriptions with their spaces can't serve. The index follows the
                           // table's order: a row inserted in the middle renumbers those after it.
                           return "case" + std::to_string(info.index);
                         });

TEST(ConfigFileTest, SubfolderWithoutANulKeeps259Characters) {
  TempDir dir;
  // The size is right, 16 + 260 = 276, so the file is accepted. The field's last byte is reserved
  // for the NUL, which leaves 259 characters of the 260.
  WriteFile(dir.file("c.cfg"), Fixed(2, 1, 0, 0, 0, 0, 0) + std::string(260, 'a'));
  ExportSettings s;
  ASSERT_TRUE(ReadSettingsFile(dir.file("c.cfg"), s));
  EXPECT_EQ(s.textureSubfolder, std::string(259, 'a'));
}

TEST(ConfigFileTest, MissingFileAndFolderAreNotUsed) {
  TempDir dir;
  // One settings object goes through all the refusals below, and the check of its subfolder at the
  // end covers them together.
  ExportSettings s = Before();
  std::string why;
  EXPECT_FALSE(ReadSettingsFile(dir.file("none.cfg"), s, &why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(ReadSettingsFile(dir.path(), s, &why));  // a folder
  EXPECT_EQ(why, "it is a folder");
#if !defined(_WIN32)
  // A pipe is not opened: opening it would wait for a writer that never comes.
  ASSERT_EQ(mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
  EXPECT_FALSE(ReadSettingsFile(dir.file("fifo.cfg"), s, &why));
  EXPECT_EQ(why, "it is not a file (a device or a pipe)");
#endif
  // 16 bytes and 3 more give the 19 in the message, which lies between the two sizes allowed for
  // version 2.
  WriteFile(dir.file("short.cfg"), Fixed(2, 0, 0, 0, 0, 0, 0) + "xyz");
  EXPECT_FALSE(ReadSettingsFile(dir.file("short.cfg"), s, &why));
  EXPECT_EQ(why, "the file holds 19 bytes; version 2 files hold 16 or 276");
  // 16 + 260 + 1 = 277 bytes, one past the largest size of any version. The message then says
  // "more than 276" instead of the exact size.
  WriteFile(dir.file("long.cfg"), Fixed(1, 0, 0, 0, 0, 0, 0) + Field("x") + "x");
  EXPECT_FALSE(ReadSettingsFile(dir.file("long.cfg"), s, &why));
  EXPECT_EQ(why, "the file holds more than 276 bytes; version 1 files hold 16");
  WriteFile(dir.file("negative.cfg"), Fixed(-2, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(ReadSettingsFile(dir.file("negative.cfg"), s, &why));
  EXPECT_EQ(why, "negative version -2");
  WriteFile(dir.file("v3.cfg"), Fixed(3, 1, 0, 0, 0, 0, 0));
  EXPECT_FALSE(ReadSettingsFile(dir.file("v3.cfg"), s, &why));
  EXPECT_EQ(why, "unknown version 3 (this exporter reads versions up to 2)");
  EXPECT_FALSE(ReadSettingsFile("", s, &why));
  EXPECT_EQ(s.textureSubfolder, "before");
}

TEST(ConfigWriteTest, ExactBytes) {
  const struct {
    const char* what;
    // The rows fill this by position: outputFormat, direct3DFormat, worldSpace, copyTextures,
    // textureSubfolder, units, removeScaling. Reordering the members of ExportSettings would
    // change what the rows mean.
    ExportSettings settings;
    std::string bytes;
  } cases[] = {
      {"defaults", ExportSettings(), Fixed(2, 1, 0, 0, 0, 0, 0)},
      {"every option", ExportSettings{0, true, true, true, "", 5, true}, Fixed(2, 0, 1, 1, 1, 5, 1)},
      {"a subfolder", ExportSettings{2, false, false, true, "tex\\cars", 4, false},
       Fixed(2, 2, 0, 0, 1, 4, 0) + Field("tex\\cars")},
      {"a subfolder of 300 characters keeps 259 and the NUL",
       ExportSettings{1, false, false, false, std::string(300, 'x'), 0, false},
       Fixed(2, 1, 0, 0, 0, 0, 0) + std::string(259, 'x') + std::string(1, '\0')},
  };
  // The writer gives version 2 in each row, and leaves the 260-byte field out altogether when the
  // subfolder is empty.
  for (const auto& c : cases) {
    TempDir dir;
    std::string why;
    ASSERT_TRUE(WriteSettingsFile(dir.file("TarvoldMax.cfg"), c.settings, &why)) << c.what << ": " << why;
    EXPECT_EQ(ReadFile(dir.file("TarvoldMax.cfg")), c.bytes) << c.what;
  }
}

TEST(ConfigWriteTest, AFileThatCannotBeWrittenIsReported) {
  TempDir dir;
  // A folder under the file's own name makes the write fail on any platform, without relying on
  // permissions.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("TarvoldMax.cfg")));
  std::string why;
  EXPECT_FALSE(WriteSettingsFile(dir.file("TarvoldMax.cfg"), ExportSettings(), &why));
  EXPECT_EQ(why, PlatformText(ERROR_ACCESS_DENIED, "Is a directory"));
  // The writer does not create a missing parent folder; it reports it.
  EXPECT_FALSE(WriteSettingsFile(dir.file("missing/TarvoldMax.cfg"), ExportSettings(), &why));
  EXPECT_EQ(why, PlatformText(ERROR_PATH_NOT_FOUND, "No such file or directory"));
  EXPECT_FALSE(WriteSettingsFile("", ExportSettings(), &why));
  // No temporary file is left beside the folder in the file's place.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// SettingsPath, LoadSettings and SaveSettings through the host's configuration folder.
class ConfigHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // exportSettings is a global that SaveSettings and LoadSettings work on, so it is reset before
    // and after each test to keep one test's values from reaching the next.
    exportSettings = ExportSettings();
    scene = SceneFromJson(R"({"version": 1})");
    ASSERT_TRUE(scene);
  }
  void TearDown() override { exportSettings = ExportSettings(); }
  TempDir dir;
  std::unique_ptr<host::Scene> scene;
};

TEST_F(ConfigHostTest, PathIsTheHostsConfigurationFolderAndTheName) {
  const struct {
    std::string dir;
    std::string path;
  } cases[] = {
      {"/cfg/max", std::string("/cfg/max") + kPathSeparator + "TarvoldMax.cfg"},
      {"/cfg/max/", "/cfg/max/TarvoldMax.cfg"},
      {"C:\\3dsmax\\plugcfg\\", "C:\\3dsmax\\plugcfg\\TarvoldMax.cfg"},
      {"", ""},  // no folder: no file in the current or root folder
  };
  // A separator is added just when the folder does not already end in one, and a backslash counts
  // as one here as well as a slash.
  for (const auto& c : cases) {
    scene->SetConfigDir(c.dir);
    EXPECT_EQ(SettingsPath(), c.path) << c.dir;
  }
}

TEST_F(ConfigHostTest, SaveThenLoadRoundTrips) {
  scene->SetConfigDir(dir.path());
  exportSettings = ExportSettings{0, true, false, true, "maps", 2, true};
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile(dir.file("TarvoldMax.cfg")), Fixed(2, 0, 1, 0, 1, 2, 1) + Field("maps"));
  // Back to the defaults, whose output format is 1 and units 0, so the values checked after
  // loading can have come from nowhere but the file.
  exportSettings = ExportSettings();
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(exportSettings.outputFormat, 0);
  EXPECT_TRUE(exportSettings.copyTextures);
  EXPECT_EQ(exportSettings.textureSubfolder, "maps");
  EXPECT_EQ(exportSettings.units, 2);

  scene->SetConfigDir(dir.file("missing"));
  EXPECT_FALSE(SaveSettings());
  // A value that is neither the default nor the saved 2, to show that a failed load neither resets
  // the settings nor brings back the earlier file's.
  exportSettings.units = 5;
  EXPECT_FALSE(LoadSettings());
  EXPECT_EQ(exportSettings.units, 5);
}

// The module's own reading, before the panel first opens: a damaged file leaves the defaults.
using ConfigModuleTest = plugin_test::PluginTest;

TEST_F(ConfigModuleTest, AFileHoldingOnlyTheVersionLeavesTheDefaults) {
  // Four bytes: the version is one the reader knows, but the 12 bytes of settings after it are
  // missing.
  WriteFile(ConfigPath(), I32(2));
  OpenPanel();
  // The starting values all fail the checks at the end, so a callback that did not run can't pass.
  // Units starts at -2 because CB_GETCURSEL itself gives -1 when nothing is selected.
  int checked = 0;
  bool anyFlag = true;
  int units = -2;
  Preferences([&](HWND d) {
    checked = IsDlgButtonChecked(d, plugin_test::kText);
    anyFlag = IsDlgButtonChecked(d, plugin_test::kDirect3D) || IsDlgButtonChecked(d, plugin_test::kWorldSpace) ||
              IsDlgButtonChecked(d, plugin_test::kCopyTextures) || IsDlgButtonChecked(d, plugin_test::kRemoveScaling);
    units = int(SendDlgItemMessageA(d, plugin_test::kUnits, CB_GETCURSEL, 0, 0));
    // Clicked last, once the controls have been read.
    win32::ClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(checked, BST_CHECKED);
  EXPECT_FALSE(anyFlag);
  EXPECT_EQ(units, 0);
}

}  // namespace
