// The preferences dialog of the loaded module: its template, what it shows for each setting,
// the subfolder box following the copy check box, OK (which saves the configuration file) and
// Cancel, and the user-data box that gives the header comment.

#include <cctype>

#include "format/output_file.h"
#include "plugin/config_file.h"
#include "tests/support/plugin_fixture.h"

using namespace plugin_test;

namespace {

// The position in this list is the units value: the configuration file stores the same number that
// the combo box uses as its selection, so 2 is "Feet" in both.
const char* const kUnitLabels[] = {"Max Generic", "Inches", "Feet", "Centimeters", "Meters", "Miles"};

// The settings in the order ConfigBytes takes them, which is also the order of the brace lists
// below. The defaults describe what OK saves when nothing has been changed.
struct Config {
  int32_t version = 2;
  // 0 is Binary, 1 is Text and 2 is Both, which differs from the order of the radio buttons in the
  // dialog.
  int32_t format = 1;
  char d3d = 0, world = 0, copy = 0;
  int32_t units = 0;
  char removeScaling = 0;
  std::string subfolder;  // written in a 260-byte field when not empty
};

std::string Bytes(const Config& c) {
  return ConfigBytes(c.version, c.format, c.d3d, c.world, c.copy, c.units, c.removeScaling, c.subfolder);
}

// What the dialog shows.
struct Shown {
  int format;  // the checked radio button
  bool d3d, world, copy, removeScaling;
  bool subfolderEditable;
  std::string subfolder;
  int units;
  std::string userData;
};

// Reads the state from the controls themselves, so it has to run while the dialog is open.
Shown Read(HWND d) {
  // Zeroing the structure matters for format: it stays 0 if no radio button is checked, and the
  // loop below relies on that to notice a second one.
  Shown s{};
  for (int id : {kText, kBinary, kBoth})
    if (IsDlgButtonChecked(d, id) == BST_CHECKED) s.format = s.format ? -1 : id;  // -1: more than one
  s.d3d = IsDlgButtonChecked(d, kDirect3D) == BST_CHECKED;
  s.world = IsDlgButtonChecked(d, kWorldSpace) == BST_CHECKED;
  s.copy = IsDlgButtonChecked(d, kCopyTextures) == BST_CHECKED;
  s.removeScaling = IsDlgButtonChecked(d, kRemoveScaling) == BST_CHECKED;
  // The box is locked through its read-only style and not by being disabled, so the style bit is
  // what tells the two states apart.
  s.subfolderEditable = !(GetWindowLongA(GetDlgItem(d, kSubfolder), GWL_STYLE) & ES_READONLY);
  s.subfolder = win32::WindowText(GetDlgItem(d, kSubfolder));
  // CB_GETCURSEL gives -1 when no item is selected.
  s.units = int(SendDlgItemMessageA(d, kUnits, CB_GETCURSEL, 0, 0));
  s.userData = win32::WindowText(GetDlgItem(d, kUserData));
  return s;
}

class PrefsTest : public PluginTest {
 protected:
  // Opens the panel and the dialog; act runs in it (and presses a button).
  void InDialog(const std::function<void(HWND)>& act) {
    // Opens the panel just for the first call, so a test can open the dialog several times in one
    // session and see the settings held in memory.
    if (!loader.OpenUtilityObject()) OpenPanel();
    Preferences(act);
  }
  // Leaves through Cancel, so looking at the settings neither changes nor saves them.
  Shown ShownNow() {
    Shown s{};
    InDialog([&](HWND d) {
      s = Read(d);
      win32::ClickButton(d, IDCANCEL);
    });
    return s;
  }
};

// What the user sees, read from the open dialog: its caption, size, font and frame, and each
// control with its ID, class, kind, text and place (dialog units mapped as the dialog maps them).
TEST_F(PrefsTest, TheOpenDialogHasEveryControl) {
  InDialog([](HWND d) {
    EXPECT_EQ(win32::WindowText(d), "Tarvold 3DSMax Exporter Preferences");
    ExpectClientSize(d, 356, 208);
    ExpectFont(d, "MS Sans Serif", 8);
    const DWORD frame = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
    // WS_CAPTION is made of two bits, so the masked style is compared with the whole mask; a test
    // for nonzero would pass with part of it.
    EXPECT_EQ(DWORD(GetWindowLongA(d, GWL_STYLE)) & frame, frame);
    // The rows follow the order of the dialog's children. Group boxes and labels share kNoID, so
    // position is what identifies them. The doubled ampersand in one caption is how a button shows
    // a single one, and the window text keeps both.
    const struct {
      int id;
      const char* className;
      DWORD kind;        // type bits and the style bits that matter
      const char* text;  // none: checked below
      DialogUnits at;
    } controls[] = {
        {IDOK, "Button", BS_DEFPUSHBUTTON, "OK", {115, 187, 50, 14}},
        {IDCANCEL, "Button", BS_PUSHBUTTON, "Cancel", {182, 187, 50, 14}},
        {kNoID, "Button", BS_GROUPBOX, "Export Data As:", {16, 13, 153, 30}},
        {kText, "Button", BS_AUTORADIOBUTTON, "Text", {31, 25, 36, 12}},
        {kBinary, "Button", BS_AUTORADIOBUTTON, "Binary", {74, 25, 36, 12}},
        {kBoth, "Button", BS_AUTORADIOBUTTON, "Both", {117, 25, 36, 12}},
        {kNoID, "Button", BS_GROUPBOX, "Data Conversion Options", {16, 54, 153, 45}},
        {kDirect3D, "Button", BS_AUTOCHECKBOX, "Export Data In Direct3D Format", {23, 67, 121, 9}},
        {kWorldSpace, "Button", BS_AUTOCHECKBOX, "Export Data in World Space Coordinates", {23, 82, 142, 9}},
        {kNoID, "Button", BS_GROUPBOX, "Texture Export Options", {17, 106, 152, 63}},
        {kCopyTextures, "Button", BS_AUTOCHECKBOX, "Copy Textures to ZRF Folder", {26, 120, 115, 11}},
        {kNoID, "Static", SS_LEFT, nullptr, {25, 136, 135, 10}},
        {kSubfolder, "Edit", ES_AUTOHSCROLL, "", {25, 148, 135, 12}},
        {kNoID, "Button", BS_GROUPBOX, "Scaling", {175, 13, 152, 86}},
        {kRemoveScaling,
         "Button",
         BS_AUTOCHECKBOX | BS_MULTILINE,
         "Remove Scaling from TM &&Place in Vertex Data",
         {191, 28, 116, 20}},
        {kNoID, "Static", SS_LEFT, "Export Data in the following Units", {193, 65, 113, 10}},
        {kUnits, "ComboBox", CBS_DROPDOWN, "Max Generic", {193, 79, 113, 44}},
        {kNoID, "Button", BS_GROUPBOX, "Optional Scene User Data", {175, 106, 152, 63}},
        {kUserData, "Edit", ES_MULTILINE, "", {181, 123, 142, 36}},
    };
    // The rows are matched by index, so a missing or additional control must stop the test here.
    ASSERT_EQ(win32::ChildCount(d), int(std::size(controls)));
    for (int i = 0; i < int(std::size(controls)); ++i) {
      SCOPED_TRACE(i);
      const auto& want = controls[i];
      HWND c = win32::ChildAt(d, i);
      EXPECT_EQ(GetDlgCtrlID(c), want.id);
      EXPECT_EQ(win32::WindowClassName(c), want.className);
      const DWORD style = DWORD(GetWindowLongA(c, GWL_STYLE));
      // For the classes other than buttons, the two lowest style bits tell the text alignment or
      // the combo box kind.
      const DWORD typeMask = std::string(want.className) == "Button" ? BS_TYPEMASK : 0x3;
      // This comparison is exact because some kinds, such as BS_PUSHBUTTON and SS_LEFT, are 0 and
      // would pass the next check with whatever style the control has. The next check covers the
      // bits outside the mask, such as BS_MULTILINE and ES_AUTOHSCROLL.
      EXPECT_EQ(style & typeMask, want.kind & typeMask);
      EXPECT_EQ(style & want.kind, want.kind);
      if (want.text) {
        EXPECT_EQ(win32::WindowText(c), want.text);
      }
      if (want.id == kUnits) {
        // A drop-down combo box stands at its height closed; the template's includes the list.
        const RECT at = win32::ClientRectInParent(c);
        const RECT units = win32::DialogUnitsToPixels(d, RECT{193, 79, 193 + 113, 79 + 44});
        // Three edges are compared and the bottom is left out, since the template's 44 units of
        // height include the dropped list.
        EXPECT_EQ(at.left, units.left);
        EXPECT_EQ(at.top, units.top);
        EXPECT_EQ(at.right, units.right);
      } else {
        ExpectPlaced(c, want.at);
      }
    }
    // The subfolder note: the words, then an example of a two-level relative path in parentheses.
    const std::string note = win32::WindowText(win32::ChildAt(d, 11));
    // Child 11 is the row without a text above. Its opening words and closing parenthesis are
    // checked, and the example path between them may change freely.
    EXPECT_EQ(note.rfind("Optional Subfolder Path (", 0), 0u) << note;
    EXPECT_EQ(note.back(), ')');
    win32::ClickButton(d, IDCANCEL);
  });
}

struct ShownCase {
  const char* what;
  std::optional<Config> file;  // none: no file, the defaults
  Shown shown;
};
// The rows cover a missing file, each output format, a subfolder kept while copying is off, and a
// version 1 file, whose values must show just as those of version 2 do.
const ShownCase kShownCases[] = {
    {"defaults", std::nullopt, {kText, false, false, false, false, false, "", 0, ""}},
    {"binary, every option",
     Config{2, 0, 1, 1, 1, 4, 1, "maps\\wood"},
     {kBinary, true, true, true, true, true, "maps\\wood", 4, ""}},
    {"both", Config{2, 2, 0, 1, 0, 5, 0, ""}, {kBoth, false, true, false, false, false, "", 5, ""}},
    {"copying off still shows the subfolder",
     Config{2, 1, 1, 0, 0, 2, 0, "tex"},
     {kText, true, false, false, false, false, "tex", 2, ""}},
    {"version 1", Config{1, 0, 0, 0, 1, 1, 0, ""}, {kBinary, false, false, true, false, true, "", 1, ""}},
};

// GoogleTest finds this overload by the argument's type and prints the case's name on failure in
// place of its raw bytes.
void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.what; }

// PrefsTest already derives from the test base class, so WithParamInterface adds just the
// parameter. TestWithParam would bring in a second copy of that base.
class PrefsShownTest : public PrefsTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(PrefsShownTest, DialogShowsTheSetting) {
  const ShownCase& c = GetParam();
  // The file has to exist before the dialog is first opened, because the module reads it once,
  // when the panel opens.
  if (c.file) WriteFile(ConfigPath(), Bytes(*c.file));
  const Shown s = ShownNow();
  EXPECT_EQ(s.format, c.shown.format);
  EXPECT_EQ(s.d3d, c.shown.d3d);
  EXPECT_EQ(s.world, c.shown.world);
  EXPECT_EQ(s.copy, c.shown.copy);
  EXPECT_EQ(s.removeScaling, c.shown.removeScaling);
  EXPECT_EQ(s.subfolderEditable, c.shown.subfolderEditable);
  EXPECT_EQ(s.subfolder, c.shown.subfolder);
  EXPECT_EQ(s.units, c.shown.units);
  EXPECT_EQ(s.userData, c.shown.userData);
}

INSTANTIATE_TEST_SUITE_P(Settings, PrefsShownTest, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) {
                           std::string name;
                           // Test names may hold no spaces or punctuation, so "binary, every
                           // option" becomes "binaryeveryoption". The names must stay distinct
                           // after this.
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST_F(PrefsTest, UnitsBoxListsTheSixUnits) {
  InDialog([](HWND d) {
    HWND combo = GetDlgItem(d, kUnits);
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(win32::ComboItemText(combo, i), kUnitLabels[i]);
    win32::ClickButton(d, IDCANCEL);
  });
}

TEST_F(PrefsTest, CopyCheckBoxTogglesTheSubfolderBox) {
  InDialog([](HWND d) {
    // Copying is off by default, so the box starts read-only and typing is refused.
    EXPECT_FALSE(win32::TypeText(d, kSubfolder, "maps"));
    ASSERT_TRUE(win32::ClickButton(d, kCopyTextures));
    EXPECT_TRUE(win32::TypeText(d, kSubfolder, "maps"));
    ASSERT_TRUE(win32::ClickButton(d, kCopyTextures));
    EXPECT_FALSE(win32::TypeText(d, kSubfolder, "other"));
    // Turning copying off locks the box but keeps the text typed while it was on.
    EXPECT_EQ(win32::WindowText(GetDlgItem(d, kSubfolder)), "maps");
    win32::ClickButton(d, IDCANCEL);
  });
}

TEST_F(PrefsTest, RadioButtonsExcludeEachOther) {
  InDialog([](HWND d) {
    // Text is checked at the start, so beginning with Binary makes each click a real change. Read
    // would give -1 if the former button stayed checked.
    for (int id : {kBinary, kBoth, kText}) {
      ASSERT_TRUE(win32::ClickButton(d, id));
      EXPECT_EQ(Read(d).format, id);
    }
    win32::ClickButton(d, IDCANCEL);
  });
}

TEST_F(PrefsTest, OkWithEverythingOffWritesSixteenBytes) {
  InDialog([](HWND d) { win32::ClickButton(d, IDOK); });
  // The length is given because the data is full of zero bytes, at the first of which a plain
  // literal would end. The fields are packed without padding: 4 + 4 + 1 + 1 + 1 + 4 + 1 = 16
  // bytes, integers with the low byte first.
  const std::string expected(
      "\x02\0\0\0"
      "\x01\0\0\0"
      "\0"
      "\0"
      "\0"
      "\0\0\0\0"
      "\0",
      16);
  EXPECT_EQ(ReadFile(ConfigPath()), expected);
}

// The size is the 16 bytes of fixed fields plus the 260-byte subfolder field.
TEST_F(PrefsTest, OkWithASubfolderWrites276BytesThatReadBack) {
  INT_PTR result = 0;
  InDialog([&](HWND d) {
    win32::ClickButton(d, kBinary);
    win32::ClickButton(d, kDirect3D);
    // Copying must be switched on before the subfolder is typed, because the box is read-only
    // until then.
    win32::ClickButton(d, kCopyTextures);
    win32::TypeText(d, kSubfolder, "maps\\wood");
    win32::PickComboItem(d, kUnits, 2);
    win32::ClickButton(d, kRemoveScaling);
    win32::ClickButton(d, IDOK);
    // The result is asked for inside the callback, right after OK has been pressed.
    win32::DialogEnded(d, &result);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 0, 1, 0, 1, 2, 1, "maps\\wood"}));
  ExportSettings read;
  ASSERT_TRUE(ReadSettingsFile(ConfigPath(), read));
  EXPECT_EQ(read.textureSubfolder, "maps\\wood");
  EXPECT_EQ(read.units, 2);
  // The dialog shows the new values the next time it opens.
  const Shown s = ShownNow();
  EXPECT_EQ(s.format, kBinary);
  EXPECT_EQ(s.subfolder, "maps\\wood");
  EXPECT_TRUE(s.subfolderEditable);
}

TEST_F(PrefsTest, ClearingTheSubfolderWritesSixteenBytes) {
  WriteFile(ConfigPath(), Bytes(Config{2, 1, 0, 0, 1, 0, 0, "maps"}));
  InDialog([](HWND d) {
    EXPECT_EQ(win32::WindowText(GetDlgItem(d, kSubfolder)), "maps");
    win32::TypeText(d, kSubfolder, "");
    win32::ClickButton(d, IDOK);
  });
  EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 1, 0, 0, 1, 0, 0, ""}));
  ExportSettings read;
  // A value set beforehand shows that reading a file without the subfolder field empties the
  // string instead of leaving it alone.
  read.textureSubfolder = "left over";
  ASSERT_TRUE(ReadSettingsFile(ConfigPath(), read));
  EXPECT_EQ(read.textureSubfolder, "");
}

TEST_F(PrefsTest, SubfolderIsReadEvenWithCopyingOff) {
  InDialog([](HWND d) {
    // Copying is on just long enough to type the name; OK must save the text even though the box
    // is locked again by then.
    win32::ClickButton(d, kCopyTextures);
    win32::TypeText(d, kSubfolder, "tex");
    win32::ClickButton(d, kCopyTextures);
    win32::ClickButton(d, IDOK);
  });
  EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 1, 0, 0, 0, 0, 0, "tex"}));
}

TEST_F(PrefsTest, CancelChangesNothing) {
  const std::string saved = Bytes(Config{2, 0, 1, 0, 0, 3, 0, ""});
  WriteFile(ConfigPath(), saved);
  const Shown before = ShownNow();
  InDialog([](HWND d) {
    win32::ClickButton(d, kBoth);
    win32::ClickButton(d, kDirect3D);
    win32::ClickButton(d, kWorldSpace);
    win32::PickComboItem(d, kUnits, 5);
    win32::TypeText(d, kUserData, "not kept");
    win32::ClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(ReadFile(ConfigPath()), saved);
  // The untouched file is not enough: changes kept in memory would show up when the dialog opens
  // again.
  const Shown after = ShownNow();
  EXPECT_EQ(after.format, before.format);
  EXPECT_EQ(after.d3d, before.d3d);
  EXPECT_EQ(after.world, before.world);
  EXPECT_EQ(after.units, 3);
  EXPECT_EQ(after.userData, "");
}

TEST_F(PrefsTest, ClosingTheDialogIsCancel) {
  WriteFile(ConfigPath(), Bytes(Config{2, 0, 0, 0, 0, 0, 0, ""}));
  InDialog([](HWND d) { win32::ClickButton(d, kDirect3D); });  // the driver leaves it open
  EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 0, 0, 0, 0, 0, 0, ""}));
  // The ticked box must be gone from the settings in memory as well as from the file.
  EXPECT_FALSE(ShownNow().d3d);
}

TEST_F(PrefsTest, NoUnitSelectedKeepsTheUnits) {
  WriteFile(ConfigPath(), Bytes(Config{2, 1, 0, 0, 0, 3, 0, ""}));
  InDialog([](HWND d) {
    // Selecting item -1 clears the combo box. Its selection then reads as -1, which must not
    // replace the stored value 3.
    SendDlgItemMessageA(d, kUnits, CB_SETCURSEL, WPARAM(-1), 0);
    win32::ClickButton(d, IDOK);
  });
  EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 1, 0, 0, 0, 3, 0, ""}));
}

TEST_F(PrefsTest, SaveFailureEndsTheDialogWithAbortAndKeepsTheValues) {
  // A folder of that name makes opening the file for writing fail.
  ASSERT_TRUE(std::filesystem::create_directory(ConfigPath()));  // a folder where the file should go
  INT_PTR result = 0;
  InDialog([&](HWND d) {
    win32::ClickButton(d, kBoth);
    win32::ClickButton(d, IDOK);
    win32::DialogEnded(d, &result);
  });
  EXPECT_EQ(result, IDABORT);
  EXPECT_TRUE(messages.messages.empty());
  // Nothing is shown; the debugger output says why.
  EXPECT_EQ(messages.debug, std::vector<std::string>{"could not save the preferences to " + ConfigPath() + ": " +
                                                     PlatformText(ERROR_ACCESS_DENIED, "Is a directory") + "\n"});
  // The new format is in force for the session although it could not be saved.
  EXPECT_EQ(ShownNow().format, kBoth);
}

// A subfolder that would put the bitmaps outside the model's folder is refused on OK: the
// dialog stays open with its values, and nothing is saved until it is mended.
TEST_F(PrefsTest, ASubfolderOutsideTheModelsFolderIsRefused) {
  // Copying is on in this file, so the subfolder box accepts typing from the start.
  const std::string saved = Bytes(Config{2, 1, 0, 0, 1, 0, 0, "maps"});
  // The climbing path goes down one level and up two, which ends one level above the model's
  // folder.
  const struct {
    const char* subfolder;
    const char* message;
  } cases[] = {
      {"\\textures", "the subfolder \"\\textures\" is absolute: give a folder below the model file's folder"},
      {"/srv/textures", "the subfolder \"/srv/textures\" is absolute: give a folder below the model file's folder"},
      {"D:textures", "the subfolder \"D:textures\" names a drive: give a folder below the model file's folder"},
      {"maps\\..\\..\\x", "the subfolder \"maps\\..\\..\\x\" climbs out of the model file's folder with \"..\""},
      {"..", "the subfolder \"..\" climbs out of the model file's folder with \"..\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subfolder);
    // The panel stays open between passes, so the module does not read this file again. Rewriting
    // it makes sure that the bytes compared at the end were saved in this pass.
    WriteFile(ConfigPath(), saved);
    messages.messages.clear();
    INT_PTR result = 0;
    // Starts as true so that the test fails if the callback never gets as far as asking.
    bool endedOnRefusal = true;
    InDialog([&](HWND d) {
      win32::TypeText(d, kSubfolder, c.subfolder);
      // Chosen before the refused OK and not again afterwards: format 0 in the saved file shows
      // that the dialog kept its values.
      win32::ClickButton(d, kBinary);
      win32::ClickButton(d, IDOK);
      endedOnRefusal = win32::DialogEnded(d);
      win32::TypeText(d, kSubfolder, "maps/..wood");  // a name with dots is no climb
      win32::ClickButton(d, IDOK);
      win32::DialogEnded(d, &result);
    });
    EXPECT_FALSE(endedOnRefusal);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(messages.messages[0].text, std::string("Optional Subfolder Path: ") + c.message);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ReadFile(ConfigPath()), Bytes(Config{2, 0, 0, 0, 1, 0, 0, "maps/..wood"}));
  }
}

TEST_F(PrefsTest, UserDataGivesTheHeaderCommentForTheSession) {
  UseScene(R"({"version": 1})");
  InDialog([](HWND d) {
    win32::TypeText(d, kUserData, "  Level 3\r\nboss arena\r\n");
    win32::ClickButton(d, IDOK);
  });
  // Not saved: the file keeps its 16 bytes.
  EXPECT_EQ(ReadFile(ConfigPath()).size(), 16u);
  // Outer white space is trimmed and the line break inside becomes one space, because the comment
  // has to fit on one line of the header.
  EXPECT_EQ(ShownNow().userData, "Level 3 boss arena");

  const std::string out = outDir.file("commented.zrf");
  win32::SetSaveDialogHandler([&](OPENFILENAMEA& ofn) {
    // std::string::copy writes no terminator, so the next line adds it.
    out.copy(ofn.lpstrFile, out.size());
    ofn.lpstrFile[out.size()] = '\0';
    return true;
  });
  ASSERT_TRUE(win32::ClickButton(ExportPage(), kExportScene));
  EXPECT_NE(ReadFile(out).find("*COMMENT\tLevel 3 boss arena\r\n"), std::string::npos);

  // An emptied box leaves the header without a comment.
  InDialog([](HWND d) {
    // Text made of white space alone counts as empty.
    win32::TypeText(d, kUserData, " \r\n");
    win32::ClickButton(d, IDOK);
  });
  // The handler is still set and names the same file, so this export replaces the one that had the
  // comment.
  ASSERT_TRUE(win32::ClickButton(ExportPage(), kExportScene));
  // The handler holds a reference to the local path, so it is removed before the test ends.
  win32::SetSaveDialogHandler({});
  EXPECT_EQ(ReadFile(out).find("*COMMENT"), std::string::npos);
}

}  // namespace
