// The stand-in platform's dialogs as the plug-in's procedures use them: creation from a
// template, the messages a procedure receives, modal loops run by a driver, and the controls'
// own behaviour.
#include <string>
#include <vector>

#include "tests/support/plugin_fixture.h"

namespace {

// Radio IDs are consecutive because CheckRadioButton takes a range of IDs from first to last.
enum : int { kCheck = 10, kRadioA = 11, kRadioB = 12, kRadioC = 13, kEdit = 14, kCombo = 15, kDisabled = 16 };

// The order matters: OK is the first item with WS_TABSTOP, so it is the control passed to
// WM_INITDIALOG, and WS_GROUP splits the radio buttons by their position in this list.
const win32::DialogItemResource kItems[] = {
    {"Button", "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 80, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 70, 80, 50, 14},
    {"Button", "Check", kCheck, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 60, 10},
    {"Button", "A", kRadioA, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 10, 25, 30, 10},
    {"Button", "B", kRadioB, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 25, 30, 10},
    // A new group: C is not cleared by A or B.
    {"Button", "C", kRadioC, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 70, 25, 30, 10},
    {"Edit", "start", kEdit, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 80, 12},
    {"ComboBox", "", kCombo, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 55, 80, 40},
    {"Button", "Off", kDisabled, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_DISABLED, 100, 10, 30, 10},
    {"Button", "Group", -1, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 150, 100},
};
const win32::DialogResource kTemplate = {500,
                                         WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                         0,
                                         0,
                                         150,
                                         100,
                                         "Test",
                                         8,
                                         "MS Sans Serif",
                                         kItems,
                                         int(std::size(kItems))};

struct Message {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// The dialog procedure is a plain function with no fixture to reach, so its record and its
// switches are globals that SetUp resets.
std::vector<Message> received;
// What the procedure does with OK and Cancel, and whether it ends the dialog while initialising.
bool endOnButtons = true;
bool endDuringInit = false;

// Records each message before acting on it, so even the messages that end the dialog are seen by
// the tests. The results 7, 8 and 42 differ from IDOK (1) and IDCANCEL (2), which lets a test tell
// a result chosen here from one supplied by the modal loop.
INT_PTR CALLBACK RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  received.push_back({msg, wParam, lParam});
  if (msg == WM_INITDIALOG && endDuringInit) EndDialog(hWnd, 42);
  if (msg == WM_COMMAND && endOnButtons && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hWnd, LOWORD(wParam) == IDOK ? 7 : 8);
    return 1;
  }
  return 0;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    endOnButtons = true;
    endDuringInit = false;
  }
  // Returns a fresh copy of just the WM_COMMAND messages, in arrival order, so indexes into it are
  // not shifted by other messages.
  std::vector<Message> Commands() const {
    std::vector<Message> out;
    for (const Message& m : received)
      if (m.msg == WM_COMMAND) out.push_back(m);
    return out;
  }
};

TEST_F(DialogTest, CreationSendsInitWithTheFirstTabStopAndDestroySendsDestroy) {
  HWND d = win32::CreateDialogIndirect(kTemplate, nullptr, RecordingProc, 1234);
  ASSERT_TRUE(d);
  // Creation delivers a single message to the procedure, so any extra notification sent while the
  // controls are built would fail here.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].msg, WM_INITDIALOG);
  EXPECT_EQ(received[0].wParam, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)));
  EXPECT_EQ(received[0].lParam, 1234);
  // The count covers every item of the template, the disabled button and the group box included.
  EXPECT_EQ(win32::ChildCount(d), int(std::size(kItems)));
  EXPECT_EQ(GetParent(GetDlgItem(d, kEdit)), d);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, kEdit)), kEdit);
  EXPECT_EQ(win32::WindowText(d), "Test");
  // Fetched before the dialog is destroyed, since the handle could not be looked up by ID
  // afterwards. It shows that destroying the dialog takes its children along.
  HWND edit = GetDlgItem(d, kEdit);
  EXPECT_TRUE(DestroyWindow(d));
  EXPECT_EQ(received.back().msg, WM_DESTROY);
  EXPECT_FALSE(IsWindow(d));
  EXPECT_FALSE(IsWindow(edit));
  // Calls on a destroyed window do nothing.
  EXPECT_EQ(SendMessageA(d, WM_COMMAND, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(d));
}

TEST_F(DialogTest, ModalLoopEndsWithTheProceduresResult) {
  // Left open, the dialog gets a Cancel command, which the procedure answers with 8. If the
  // procedure ignores commands, the loop gives IDCANCEL itself. In the last case the dialog has
  // ended before the driver could press OK, so 42 stands.
  const struct {
    const char* what;
    bool endOnButtons;
    bool endDuringInit;
    int press;  // 0: the driver presses nothing
    INT_PTR result;
  } cases[] = {
      {"OK", true, false, IDOK, 7},
      {"Cancel", true, false, IDCANCEL, 8},
      {"left open: closed as the close box does", true, false, 0, 8},
      {"a procedure that never ends it", false, false, 0, IDCANCEL},
      {"ended while initialising", true, true, IDOK, 42},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the WM_DESTROY checked at the end comes from this dialog and not
    // the one before.
    received.clear();
    endOnButtons = c.endOnButtons;
    endDuringInit = c.endDuringInit;
    bool driven = false;
    plugin_test::ModalDriverScope scope([&](HWND d) {
      driven = true;
      EXPECT_TRUE(win32::IsModalDialog(d));
      if (c.press) win32::ClickButton(d, c.press);
    });
    EXPECT_EQ(win32::DialogBoxIndirect(kTemplate, nullptr, RecordingProc, 0), c.result) << c.what;
    // The driver runs once the dialog is up and still open, so it is skipped exactly when
    // initialisation has ended the dialog.
    EXPECT_EQ(driven, !c.endDuringInit) << c.what;
    EXPECT_EQ(received.back().msg, WM_DESTROY) << c.what;
  }
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheDialogRuns) {
  HWND owner = win32::CreateHostWindow("owner", RECT{0, 0, 100, 100});
  bool enabledInside = true;
  plugin_test::ModalDriverScope scope([&](HWND d) {
    // Sampled inside the driver, because the owner is enabled again by the time DialogBoxIndirect
    // returns.
    enabledInside = IsWindowEnabled(owner);
    EXPECT_EQ(GetParent(d), owner);
    win32::ClickButton(d, IDOK);
  });
  EXPECT_EQ(win32::DialogBoxIndirect(kTemplate, owner, RecordingProc, 0), 7);
  EXPECT_FALSE(enabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // An owner that was disabled before stays disabled.
  EnableWindow(owner, FALSE);
  // The driver scope is still in force and presses OK again. The loop must restore the owner's
  // earlier state rather than simply enable it.
  win32::DialogBoxIndirect(kTemplate, owner, RecordingProc, 0);
  EXPECT_FALSE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(DialogTest, ClicksRunTheControlsBehaviourThenNotify) {
  HWND d = win32::CreateDialogIndirect(kTemplate, nullptr, RecordingProc, 0);
  // Drops WM_INITDIALOG, leaving only what the clicks cause.
  received.clear();
  EXPECT_TRUE(win32::ClickButton(d, kCheck));
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_CHECKED);
  EXPECT_TRUE(win32::ClickButton(d, kCheck));
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_UNCHECKED);

  // C is clicked first so that the later clicks on A and B would clear it if the three shared a
  // group. B clears A, and C stays checked.
  EXPECT_TRUE(win32::ClickButton(d, kRadioC));
  EXPECT_TRUE(win32::ClickButton(d, kRadioA));
  EXPECT_TRUE(win32::ClickButton(d, kRadioB));
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioC), BST_CHECKED);

  const std::vector<Message> commands = Commands();
  const int ids[] = {kCheck, kCheck, kRadioC, kRadioA, kRadioB};
  ASSERT_EQ(commands.size(), std::size(ids));
  // Each click sends one BN_CLICKED with the control's ID in the low word and its handle in
  // lParam, in click order. A radio button that is cleared by another sends nothing.
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].wParam, MAKEWPARAM(ids[i], BN_CLICKED));
    EXPECT_EQ(commands[i].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, ids[i])));
  }

  // What the user cannot click: a disabled button, a group box, a missing control.
  received.clear();
  EXPECT_FALSE(win32::ClickButton(d, kDisabled));
  EXPECT_FALSE(win32::ClickButton(d, -1));
  EXPECT_FALSE(win32::ClickButton(d, 999));
  EXPECT_FALSE(win32::ClickButton(d, kEdit));
  EXPECT_TRUE(received.empty());
  // The same button accepts a click once enabled, so the refusal above was due to its state and
  // not its ID.
  EnableWindow(GetDlgItem(d, kDisabled), TRUE);
  EXPECT_TRUE(win32::ClickButton(d, kDisabled));
  DestroyWindow(d);
}

TEST_F(DialogTest, CheckRadioButtonSetsOneAndClearsTheRange) {
  HWND d = win32::CreateDialogIndirect(kTemplate, nullptr, RecordingProc, 0);
  CheckDlgButton(d, kCheck, BST_CHECKED);
  EXPECT_TRUE(CheckRadioButton(d, kRadioA, kRadioC, kRadioB));
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_CHECKED);
  // The range goes by ID and ignores WS_GROUP. IDs 11 to 13 take in C although it starts its own
  // group, so choosing C clears B, which a click on C would not do.
  CheckRadioButton(d, kRadioA, kRadioC, kRadioC);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioC), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_CHECKED);  // outside the range
  // A missing control reads as unchecked rather than as an error.
  EXPECT_EQ(IsDlgButtonChecked(d, 999), 0u);
  DestroyWindow(d);
}

TEST_F(DialogTest, EditBoxTextAndReadOnlyState) {
  HWND d = win32::CreateDialogIndirect(kTemplate, nullptr, RecordingProc, 0);
  char buffer[4];
  // Four bytes hold three characters and the terminator, so "start" is cut to "sta" and the count
  // returned leaves the terminator out.
  EXPECT_EQ(GetDlgItemTextA(d, kEdit, buffer, int(sizeof buffer)), 3u);
  EXPECT_STREQ(buffer, "sta");
  // A missing control still writes to the buffer: the "sta" from the call before is replaced by an
  // empty string.
  EXPECT_EQ(GetDlgItemTextA(d, 999, buffer, int(sizeof buffer)), 0u);
  EXPECT_STREQ(buffer, "");

  received.clear();
  EXPECT_TRUE(win32::TypeText(d, kEdit, "typed"));
  // Typing a whole text counts as one change, with one EN_CHANGE and not one for each character.
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].wParam, MAKEWPARAM(kEdit, EN_CHANGE));
  SendDlgItemMessageA(d, kEdit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(d, kEdit), GWL_STYLE) & ES_READONLY);
  // ES_READONLY stops the user's typing only, which is why the direct call below gets through.
  EXPECT_FALSE(win32::TypeText(d, kEdit, "refused"));
  // The program may still set the text of a read-only box.
  EXPECT_TRUE(SetDlgItemTextA(d, kEdit, "set"));
  EXPECT_EQ(win32::WindowText(GetDlgItem(d, kEdit)), "set");
  SendDlgItemMessageA(d, kEdit, EM_SETREADONLY, FALSE, 0);
  EXPECT_TRUE(win32::TypeText(d, kEdit, "again"));
  DestroyWindow(d);
}

TEST_F(DialogTest, ComboBoxEntriesAndSelection) {
  HWND d = win32::CreateDialogIndirect(kTemplate, nullptr, RecordingProc, 0);
  for (const char* s : {"one", "two", "three"})
    SendDlgItemMessageA(d, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_GETCOUNT, 0, 0), 3);
  // Adding entries selects none of them, so there is no current selection yet.
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_SETCURSEL, 2, 0), 2);
  // Selecting an entry also copies its text into the combo box's own window text.
  EXPECT_EQ(win32::WindowText(GetDlgItem(d, kCombo)), "three");
  char text[16];
  // The result is the length of "two" without its terminator. The message carries no buffer size,
  // so the caller must provide enough room.
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, "two");
  // Valid indexes are 0 to 2. Index 3 is answered with CB_ERR and also drops the selection of
  // entry 2, as the next check shows.
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_SETCURSEL, 3, 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_GETCURSEL, 0, 0), CB_ERR);
  received.clear();
  EXPECT_TRUE(win32::PickComboItem(d, kCombo, 0));
  // Unlike CB_SETCURSEL, a user's pick of a missing entry changes nothing: entry 0 stays selected
  // and no second CBN_SELCHANGE is sent.
  EXPECT_FALSE(win32::PickComboItem(d, kCombo, 3));
  EXPECT_EQ(SendDlgItemMessageA(d, kCombo, CB_GETCURSEL, 0, 0), 0);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].wParam, MAKEWPARAM(kCombo, CBN_SELCHANGE));
  DestroyWindow(d);
}

TEST_F(DialogTest, TemplatesAndStringsOfAModuleWithoutResources) {
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(101), nullptr, RecordingProc, 0), nullptr);
  // The two calls report a missing template differently: creation returns a null handle, while the
  // modal form returns -1, since 0 could be a result passed to EndDialog. The procedure is never
  // called in either case.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(101), nullptr, RecordingProc, 0), -1);
  EXPECT_TRUE(received.empty());
}

using ModuleStrings = plugin_test::PluginTest;

TEST_F(ModuleStrings, AZeroSizedBufferReceivesThePointer) {
  const char* text = nullptr;
  // With a size of 0 the buffer argument is taken as the address of a pointer, which is set to the
  // string itself instead of receiving a copy. The result is its length, 13 for "Miscellaneous".
  EXPECT_EQ(LoadStringA(ModuleHandle(), 6, reinterpret_cast<LPSTR>(&text), 0), 13);
  EXPECT_STREQ(text, "Miscellaneous");
  EXPECT_EQ(win32::FindDialogResource(ModuleHandle(), MAKEINTRESOURCE(104)), nullptr);
  // This template is looked up by the text "102" and not by an integer made with MAKEINTRESOURCE.
  EXPECT_NE(win32::FindDialogResource(ModuleHandle(), "102"), nullptr);
}

}  // namespace
