// The plug-in's exporter asks for the model file's name with the save dialog, once the scene is
// gathered, unless its caller gives one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/settings.h"
#include "plugin/exporter.h"
#include "tests/support/test_support.h"
#include "win32/host_hooks.h"

namespace {

// The tests change or depend on exportSettings, which outlives them, so each one starts from
// default settings and hands back the values it found.
class SaveDialog : public testing::Test {
 protected:
  void SetUp() override { exportSettings = ExportSettings(); }
  void TearDown() override { exportSettings = saved; }

  // Initialised while the fixture is constructed, which is before SetUp runs, so it holds the
  // settings from before the reset.
  ExportSettings saved = exportSettings;
};

}  // namespace

TEST_F(SaveDialog, SaveDialogNamesTheFile) {
  TempDir dir;
  const std::string chosen = dir.file("chosen.zrf");
  auto scene = SceneFromJson(R"({"version": 1})");
  ASSERT_TRUE(scene);
  OPENFILENAMEA seen;
  // Zeroed so that the checks below read defined values even if the handler is never called.
  std::memset(&seen, 0, sizeof seen);
  int asked = 0;
  auto previous = win32::SetSaveDialogHandler([&](OPENFILENAMEA& ofn) {
    ++asked;
    // This copies the structure but not the strings it points to. The filter and default extension
    // are read after Export has returned, so they must outlive the call.
    seen = ofn;
    std::strcpy(ofn.lpstrFile, chosen.c_str());
    return true;
  });
  ZR_Exporter exporter;
  HWND owner = win32::CreateHostWindow("Main", RECT{0, 0, 400, 300});
  EXPECT_TRUE(exporter.Export(owner, 0, false, nullptr));
  // The handler refers to locals of this test, so the previous one goes back before they are
  // destroyed.
  win32::SetSaveDialogHandler(std::move(previous));
  DestroyWindow(owner);

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen.hwndOwner, owner);
  EXPECT_EQ(seen.Flags, OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
  EXPECT_STREQ(seen.lpstrDefExt, "zrf");
  // The 35 characters compared next are 27 of label, a NUL, 5 of pattern, a NUL, and the literal's
  // own terminator as the closing NUL. The explicit length keeps the comparison from stopping at
  // the first NUL.
  ASSERT_NE(seen.lpstrFilter, nullptr);
  // One filter: its label, its pattern, then the empty text that ends the list.
  EXPECT_EQ(std::string(seen.lpstrFilter, 35), std::string("Tarvold Model Files (*.zrf)\0*.zrf\0", 35));
  EXPECT_GE(seen.nMaxFile, 260u);
  EXPECT_EQ(exporter.modelFileName, chosen);
  EXPECT_EQ(ReadFile(chosen).substr(0, 3), "ZRA");
}

TEST_F(SaveDialog, CancelledSaveDialogWritesNothing) {
  TempDir dir;
  auto scene = SceneFromJson(R"({"version": 1})");
  ASSERT_TRUE(scene);
  ZR_Exporter exporter;
  // A name from an earlier export, there to show that cancelling leaves it alone.
  exporter.modelFileName = "earlier.zrf";
  MessageCapture messages;
  auto previous = win32::SetSaveDialogHandler([](OPENFILENAMEA&) { return false; });
  EXPECT_FALSE(exporter.Export(nullptr, 0, false, nullptr));
  win32::SetSaveDialogHandler(std::move(previous));
  EXPECT_FALSE(exporter.modelWritten);
  EXPECT_EQ(exporter.modelFileName, "earlier.zrf");
  EXPECT_TRUE(messages.messages.empty());
  // The cancel takes effect before progress starts, and it counts as a choice of the user, so no
  // message appears either.
  EXPECT_EQ(scene->progressStarts, 0);
}

TEST_F(SaveDialog, GivenNameSkipsTheDialog) {
  TempDir dir;
  auto scene = SceneFromJson(R"({"version": 1})");
  ASSERT_TRUE(scene);
  int asked = 0;
  // The comma counts the call and then returns false, so a dialog opened by mistake would show in
  // the count and also look cancelled.
  auto previous = win32::SetSaveDialogHandler([&](OPENFILENAMEA&) { return ++asked, false; });
  ZR_Exporter exporter;
  // The temporary string behind c_str() lives until the end of this full expression, which covers
  // the whole Export call.
  EXPECT_TRUE(exporter.Export(nullptr, 0, false, dir.file("given.zrf").c_str()));
  win32::SetSaveDialogHandler(std::move(previous));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(exporter.modelFileName, dir.file("given.zrf"));
  EXPECT_TRUE(exporter.modelWritten);
}
