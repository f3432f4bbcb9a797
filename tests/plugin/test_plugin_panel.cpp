// The utility panel: opening and closing the utility, its two rollup pages, the buttons that
// export and open the preferences, and the mouse messages passed to the host.
#include <cstdlib>
#include <filesystem>

#include "plugin/exporter.h"
#include "tests/support/plugin_fixture.h"

using namespace plugin_test;

namespace {

class PanelTest : public PluginTest {
 protected:
  ZR_Exporter* Exporter() { return static_cast<ZR_Exporter*>(static_cast<UtilityObj*>(Desc()->Create(FALSE))); }

  // Answers the save dialog with name (or cancels with an empty name), recording its owner.
  void AnswerSaveDialog(const std::string& name) {
    win32::SetSaveDialogHandler([this, name](OPENFILENAMEA& ofn) {
      ++saveDialogs;
      saveOwner = ofn.hwndOwner;
      if (name.empty()) return false;
      name.copy(ofn.lpstrFile, name.size());
      ofn.lpstrFile[name.size()] = '\0';
      return true;
    });
  }
  void TearDown() override {
    win32::SetSaveDialogHandler({});
    PluginTest::TearDown();
  }

  // The radio button the preferences dialog shows checked for the output format.
  int ShownFormat() {
    int shown = 0;
    Preferences([&](HWND dialog) {
      for (int id : {kText, kBinary, kBoth})
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) shown = id;
      win32::ClickButton(dialog, IDCANCEL);
    });
    return shown;
  }

  int saveDialogs = 0;
  HWND saveOwner = nullptr;
};

TEST_F(PanelTest, OpeningAddsTheTwoPagesInOrder) {
  OpenPanel();
  const struct {
    const char* title;
    int templateId;
    DWORD flags;
  } expected[] = {{"Export", kPanelTemplate, 0}, {"Miscellaneous", kMiscTemplate, 1}};
  ASSERT_EQ(scene->rollupPages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const host::Scene::RollupPage& page = scene->rollupPages[i];
    EXPECT_EQ(page.title, expected[i].title);
    EXPECT_EQ(page.templateId, expected[i].templateId);
    EXPECT_EQ(page.flags, expected[i].flags);
    EXPECT_EQ(page.category, 4000);
    EXPECT_EQ(page.param, 0);
    EXPECT_EQ(page.hInst, ModuleHandle());
    EXPECT_TRUE(IsWindow(page.hwnd));
  }
  // The rolled-up "Miscellaneous" page sits below the "Export" page.
  RECT exportRect{}, miscRect{};
  ASSERT_TRUE(GetWindowRect(scene->rollupPages[0].hwnd, &exportRect));
  ASSERT_TRUE(GetWindowRect(scene->rollupPages[1].hwnd, &miscRect));
  EXPECT_GE(miscRect.top, exportRect.bottom);

  ZR_Exporter* exporter = Exporter();
  EXPECT_EQ(exporter->ip, scene.get());
  EXPECT_EQ(exporter->iu, &loader);
  EXPECT_EQ(exporter->hPanel, scene->rollupPages[0].hwnd);
  EXPECT_EQ(exporter->hMisc, scene->rollupPages[1].hwnd);
  EXPECT_TRUE(exporter->configLoaded);
}

TEST_F(PanelTest, PagesShowTheirTemplates) {
  OpenPanel();
  const struct {
    int page;  // 0 "Export", 1 "Miscellaneous"
    int id;
    const char* className;
    const char* text;
  } controls[] = {
      {0, kExportScene, "Button", "Export Scene"},
      {0, kExportSelected, "Button", "Export Selected"},
      {0, kPreferences, "Button", "Preferences..."},
      {1, kNoID, "Static", "Nothing here yet!"},
  };
  for (const auto& c : controls) {
    HWND control = GetDlgItem(scene->rollupPages[size_t(c.page)].hwnd, c.id);
    ASSERT_TRUE(control) << c.text;
    EXPECT_EQ(win32::WindowClassName(control), c.className);
    EXPECT_EQ(win32::WindowText(control), c.text);
  }
  EXPECT_EQ(win32::ChildCount(scene->rollupPages[0].hwnd), 3);
  EXPECT_EQ(win32::ChildCount(scene->rollupPages[1].hwnd), 1);

  // Both pages as the templates make them, read from the windows, in dialog units.
  for (const host::Scene::RollupPage& page : scene->rollupPages) {
    SCOPED_TRACE(page.title);
    ExpectClientSize(page.hwnd, 108, 89);
    ExpectFont(page.hwnd, "MS Sans Serif", 8);
    EXPECT_EQ(DWORD(GetWindowLongA(page.hwnd, GWL_STYLE)) & (WS_CHILD | WS_POPUP), DWORD(WS_CHILD));
  }
  const struct {
    int page;
    int index;  // of the page's controls, in the template's order
    int id;
    DialogUnits at;
  } placed[] = {{0, 0, kExportScene, {19, 20, 70, 13}},
                {0, 1, kExportSelected, {19, 35, 70, 13}},
                {0, 2, kPreferences, {19, 51, 70, 13}},
                {1, 0, kNoID, {17, 20, 74, 28}}};
  for (const auto& p : placed) {
    SCOPED_TRACE(p.id);
    HWND control = win32::ChildAt(scene->rollupPages[size_t(p.page)].hwnd, p.index);
    ASSERT_TRUE(control);
    EXPECT_EQ(GetDlgCtrlID(control), p.id);
    if (p.page == 0) {
      EXPECT_EQ(DWORD(GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_PUSHBUTTON));
    }
    ExpectPlaced(control, p.at);
  }
}

TEST_F(PanelTest, ClosingDeletesThePagesAndForgetsTheHost) {
  OpenPanel();
  const HWND pages[] = {scene->rollupPages[0].hwnd, scene->rollupPages[1].hwnd};
  loader.CloseUtility();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(scene->rollupPages[i].deleted);
    EXPECT_FALSE(IsWindow(pages[i]));
  }
  ZR_Exporter* exporter = Exporter();
  EXPECT_EQ(exporter->ip, nullptr);
  EXPECT_EQ(exporter->iu, nullptr);
  EXPECT_EQ(exporter->hPanel, nullptr);
  EXPECT_EQ(exporter->hMisc, nullptr);
}

TEST_F(PanelTest, OpeningTwiceReadsTheFileOnlyTheFirstTime) {
  WriteFile(ConfigPath(), ConfigBytes(2, 0, 0, 0, 0, 0, 0));
  OpenPanel();
  EXPECT_EQ(ShownFormat(), kBinary);
  loader.CloseUtility();
  WriteFile(ConfigPath(), ConfigBytes(2, 2, 0, 0, 0, 0, 0));
  OpenPanel();
  EXPECT_EQ(ShownFormat(), kBinary);
  EXPECT_EQ(scene->rollupPages.size(), 4u);
}

TEST_F(PanelTest, OnlyAClickStartsAnything) {
  OpenPanel();
  AnswerSaveDialog(outDir.file("never.zrf"));
  int dialogs = 0;
  ModalDriverScope driver([&](HWND dialog) {
    ++dialogs;
    win32::ClickButton(dialog, IDCANCEL);
  });
  const struct {
    int id;
    UINT code;
  } commands[] = {
      {kExportScene, BN_DOUBLECLICKED},
      {kExportSelected, BN_DOUBLECLICKED},
      {kPreferences, BN_DOUBLECLICKED},
      {kExportScene, 1},
      {kPreferences, 6},
      {9999, BN_CLICKED},
  };
  // The page's procedure answers (what it returns goes to the platform, not to a sender).
  const DLGPROC proc = scene->rollupPages[0].proc;
  for (const auto& c : commands)
    EXPECT_EQ(proc(ExportPage(), WM_COMMAND, MAKEWPARAM(c.id, c.code), 0), 1) << c.id << " " << c.code;
  EXPECT_EQ(saveDialogs, 0);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(std::filesystem::is_empty(outDir.path()));
  // Other messages are left to the platform.
  EXPECT_EQ(proc(ExportPage(), 0x0204 /* right button down */, 0, 0), 0);
}

TEST_F(PanelTest, ExportButtonsExportAtTheSliderTimeWithThePanelOwningTheDialog) {
  UseScene(kMovingScene);
  OpenPanel();
  const struct {
    int button;
    bool hasB;
  } cases[] = {{kExportScene, true}, {kExportSelected, false}};
  for (const auto& c : cases) {
    const std::string out = outDir.file("panel" + std::to_string(c.button) + ".zrf");
    AnswerSaveDialog(out);
    saveOwner = nullptr;
    ASSERT_TRUE(win32::ClickButton(ExportPage(), c.button));
    EXPECT_EQ(saveOwner, ExportPage());
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find("*NODE_NAME\tA\r\n"), std::string::npos) << c.button;
    EXPECT_EQ(text.find("*NODE_NAME\tB\r\n") != std::string::npos, c.hasB) << c.button;
    // A at frame 5 stands at x = 5.
    EXPECT_NE(text.find("*TM_ROW3 5.000000\t0.000000\t0.000000\r\n"), std::string::npos) << c.button;
  }
  EXPECT_EQ(saveDialogs, 2);
  EXPECT_TRUE(messages.messages.empty());
}

// Choosing the same file again replaces it (on Windows the dialog asks first, and the choice
// stands), and the dialog leaves the current folder where it was.
TEST_F(PanelTest, AFileChosenAgainIsReplacedAndTheCurrentFolderStays) {
  UseScene(kMovingScene);
  OpenPanel();
  const std::filesystem::path before = std::filesystem::current_path();
  const std::string out = outDir.file("again.zrf");
  AnswerSaveDialog(out);
  ASSERT_TRUE(win32::ClickButton(ExportPage(), kExportScene));
  EXPECT_NE(ReadFile(out).find("*NODE_NAME\tB\r\n"), std::string::npos);
  ASSERT_TRUE(win32::ClickButton(ExportPage(), kExportSelected));
  EXPECT_EQ(ReadFile(out).find("*NODE_NAME\tB\r\n"), std::string::npos);
  EXPECT_EQ(saveDialogs, 2);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PanelTest, CancelledSaveDialogWritesNothing) {
  UseScene(kMovingScene);
  OpenPanel();
  AnswerSaveDialog("");
  for (int button : {kExportScene, kExportSelected}) EXPECT_TRUE(win32::ClickButton(ExportPage(), button));
  EXPECT_EQ(saveDialogs, 2);
  EXPECT_TRUE(std::filesystem::is_empty(outDir.path()));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PanelTest, PreferencesOpensModallyOverThePanel) {
  OpenPanel();
  HWND shown = nullptr;
  // A page is a child of the command panel: the panel window owns the dialog.
  const HWND panel = GetParent(ExportPage());
  bool panelEnabled = true;
  Preferences([&](HWND dialog) {
    shown = dialog;
    panelEnabled = IsWindowEnabled(panel);
    EXPECT_TRUE(win32::IsModalDialog(dialog));
    EXPECT_EQ(GetParent(dialog), panel);
    EXPECT_EQ(win32::WindowText(dialog), "Tarvold 3DSMax Exporter Preferences");
    // Centred over its owner.
    RECT d{}, p{}, page{};
    GetWindowRect(dialog, &d);
    GetWindowRect(panel, &p);
    GetWindowRect(ExportPage(), &page);
    EXPECT_LE(std::abs((d.left + d.right) - (p.left + p.right)), 1);
    EXPECT_LE(std::abs((d.top + d.bottom) - (p.top + p.bottom)), 1);
    EXPECT_GT(d.right - d.left, page.right - page.left);  // the dialog is wider than the page
    // The panel takes no clicks while the dialog is up.
    EXPECT_FALSE(win32::ClickButton(ExportPage(), kExportScene));
    win32::ClickButton(dialog, IDCANCEL);
  });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(panelEnabled);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_TRUE(IsWindowEnabled(panel));
}

TEST_F(PanelTest, MouseMessagesGoToTheHost) {
  OpenPanel();
  for (const host::Scene::RollupPage& page : std::vector<host::Scene::RollupPage>(scene->rollupPages)) {
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
      scene->mouseMessages.clear();
      loader.SendMouseMessage(page.hwnd, message, 3, 4, 1);
      ASSERT_EQ(scene->mouseMessages.size(), 1u) << page.title;
      const host::Scene::MouseMessage& m = scene->mouseMessages[0];
      EXPECT_EQ(m.hwnd, page.hwnd);
      EXPECT_EQ(m.message, message);
      EXPECT_EQ(m.wParam, 1u);
      EXPECT_EQ(m.lParam, (4 << 16) | 3);
      // The page's procedure has handled it.
      scene->mouseMessages.clear();
      EXPECT_EQ(page.proc(page.hwnd, message, 1, (4 << 16) | 3), 1) << page.title;
    }
    scene->mouseMessages.clear();
    loader.SendMouseMessage(page.hwnd, 0x0203 /* double click */, 3, 4);
    EXPECT_TRUE(scene->mouseMessages.empty());
    EXPECT_EQ(page.proc(page.hwnd, 0x0203, 0, (4 << 16) | 3), 0) << page.title;
  }
  // The "Miscellaneous" page takes commands and does nothing with them.
  EXPECT_EQ(scene->rollupPages[1].proc(scene->rollupPages[1].hwnd, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0), 1);
}

}  // namespace
