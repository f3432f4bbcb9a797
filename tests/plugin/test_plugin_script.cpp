// The scripted "export" of ExportOps, called through the host as a script does: frame and
// time, the configuration read first, both forms, selection, and the failures it reports.
#include <climits>
#include <filesystem>

#include "tests/support/plugin_fixture.h"

using namespace plugin_test;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Replaces the save dialog with a handler that counts and cancels, so a script export that asks
// for a name is caught without waiting for a user.
class ScriptTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    UseScene(kMovingScene);
    win32::SetSaveDialogHandler([this](OPENFILENAMEA&) {
      ++saveDialogs;
      return false;
    });
  }
  void TearDown() override {
    // The handler holds this fixture's pointer, so it is removed before the fixture goes away.
    win32::SetSaveDialogHandler({});
    // Checking here rather than in the tests applies the rule to each test of the fixture,
    // including those whose export fails.
    EXPECT_EQ(saveDialogs, 0) << "a script export opened the save dialog";
    PluginTest::TearDown();
  }
  int saveDialogs = 0;
};

TEST_F(ScriptTest, ExportsAtFrameTimesTicksPerFrame) {
  const std::string out = outDir.file("frame10.zrf");
  EXPECT_TRUE(ScriptExport(out.c_str(), 10, false));
  const std::string text = ReadFile(out);
  // Frame 10 is time 1600: A stands at x = 10, not at the slider's 5.
  EXPECT_TRUE(Has(text, "*TM_ROW3 10.000000\t0.000000\t0.000000\r\n")) << text;
  EXPECT_TRUE(Has(text, "*NODE_NAME\tB\r\n"));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ScriptTest, SelectedExportsOnlyTheSelection) {
  const std::string out = outDir.file("selected.zrf");
  EXPECT_TRUE(ScriptExport(out.c_str(), 0, true));
  const std::string text = ReadFile(out);
  EXPECT_TRUE(Has(text, "*NODE_NAME\tA\r\n"));
  // The same scene exported without the selection flag does contain B, as the frame 10 test shows,
  // so its absence comes from the flag.
  EXPECT_FALSE(Has(text, "*NODE_NAME\tB\r\n"));
}

TEST_F(ScriptTest, ReadsTheConfigurationBeforeThePanelEverOpens) {
  // The file has to be in place before the first export, because that is when the configuration is
  // read. With 0 as the second value the output starts with ZRI, the binary form.
  WriteFile(ConfigPath(), ConfigBytes(2, 0, 0, 0, 0, 0, 0));
  const std::string out = outDir.file("binary.zrf");
  EXPECT_TRUE(ScriptExport(out.c_str(), 0, false));
  EXPECT_EQ(ReadFile(out).substr(0, 3), "ZRI");
  // Read once: a later change of the file is not seen.
  WriteFile(ConfigPath(), ConfigBytes(2, 1, 0, 0, 0, 0, 0));
  EXPECT_TRUE(ScriptExport(out.c_str(), 0, false));
  EXPECT_EQ(ReadFile(out).substr(0, 3), "ZRI");
  // Nor by the panel, opened afterwards.
  OpenPanel();
  int shown = 0;
  Preferences([&](HWND d) {
    // The state is copied out while the dialog is still open. Cancel then closes it without
    // accepting anything.
    shown = IsDlgButtonChecked(d, kBinary);
    win32::ClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(shown, BST_CHECKED);
}

TEST_F(ScriptTest, BothWritesTheBinaryFileAndTheTextCopy) {
  // A second value of 2 asks for both forms in one export.
  WriteFile(ConfigPath(), ConfigBytes(2, 2, 0, 0, 0, 0, 0));
  const std::string out = outDir.file("car.zrf");
  EXPECT_TRUE(ScriptExport(out.c_str(), 10, false));
  const std::string binary = ReadFile(out);
  // The text copy's name is made by putting _txt before the extension, so car.zrf gives
  // car_txt.zrf.
  const std::string text = ReadFile(outDir.file("car_txt.zrf"));
  EXPECT_EQ(binary.substr(0, 3), "ZRI");
  EXPECT_EQ(text.substr(0, 5), "ZRA\r\n");
  // The row for frame 10 shows that the copy is taken at the requested time too.
  EXPECT_TRUE(Has(text, "*TM_ROW3 10.000000\t0.000000\t0.000000\r\n"));
}

TEST_F(ScriptTest, AFailedExportIsReportedAsFalse) {
  const struct {
    const char* what;
    const char* fileName;
  } cases[] = {
      {"an empty name", ""},
      {"a missing folder", "/no/such/folder/x.zrf"},
  };
  for (const auto& c : cases) {
    // Cleared for each case so that the count of one below belongs to this export alone.
    messages.messages.clear();
    EXPECT_FALSE(ScriptExport(c.fileName, 0, false)) << c.what;
    ASSERT_EQ(messages.messages.size(), 1u) << c.what;
    EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
  }
}

TEST_F(ScriptTest, NoNameFailsWithoutASaveDialog) {
  FPInterface* fpi = loader.FindInterface(kExportOps);
  ASSERT_TRUE(fpi);
  FPParams params;
  // The arguments are in the order of the script call: file name, frame, selected only. The name
  // is a null string here, unlike the empty one in the test above.
  const FPValue args[] = {FPValue::String(nullptr), FPValue::Int(0), FPValue::Bool(false)};
  params.params.Append(3, args);
  // Starts as true so that the false checked below must have been written by the call.
  FPValue result = FPValue::Bool(true);
  // The call itself succeeds. The failed export is reported through the returned value and the
  // message, not through the status.
  EXPECT_EQ(fpi->Invoke(0, 0, result, &params), FPS_OK);
  EXPECT_EQ(result.type, TYPE_BOOL);
  EXPECT_EQ(result.b, FALSE);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
}

TEST_F(ScriptTest, AFrameBeyondTheTimeRangeIsRefused) {
  const std::string out = outDir.file("far.zrf");
  // With 160 ticks per frame, INT_MAX / 160 is 13421772, whose time 2147483520 still fits in an
  // int. One frame more gives 2147483680, past INT_MAX (2147483647). INT_MIN overflows at the
  // other end.
  for (int frame : {INT_MAX, INT_MIN, INT_MAX / 160 + 1}) {
    messages.messages.clear();
    EXPECT_FALSE(ScriptExport(out.c_str(), frame, false)) << frame;
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(messages.messages[0].text,
              "Cannot export frame " + std::to_string(frame) + ": its time is outside the host's time range");
  }
  // The frame is refused before the output file is created, so no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(out));
  // The last frame that fits still exports.
  EXPECT_TRUE(ScriptExport(out.c_str(), INT_MAX / 160, false));
}

}  // namespace
