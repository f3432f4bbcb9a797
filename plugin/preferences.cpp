// The preferences dialog: shows exportSettings, and on OK takes the controls' values and saves
// them to the configuration file.
#include <string>
#include <vector>

#include "format/messages.h"
#include "plugin/config_file.h"
#include "plugin/plugin.h"
#include "plugin/resource.h"

namespace {

const char* const kUnitLabels[] = {"Max Generic", "Inches", "Feet", "Centimeters", "Meters", "Miles"};

UINT Check(bool on) { return on ? BST_CHECKED : BST_UNCHECKED; }
bool Checked(HWND hWnd, int id) { return IsDlgButtonChecked(hWnd, id) == BST_CHECKED; }

void UpdateSubfolderBox(HWND hWnd, bool editable) {
  SendDlgItemMessageA(hWnd, IDC_SUBFOLDER, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
}

// The header comment from the user-data box: its lines joined by single spaces (a text-form
// value is one line), with no surrounding blanks; none when the box is empty.
std::optional<std::string> CommentFromBox(HWND hWnd) {
  HWND box = GetDlgItem(hWnd, IDC_USER_DATA);
  std::vector<char> buffer(size_t(GetWindowTextLengthA(box)) + 1, '\0');
  GetWindowTextA(box, buffer.data(), int(buffer.size()));
  std::string text;
  for (const char* p = buffer.data(); *p; ++p) {
    if (*p != '\r' && *p != '\n')
      text += *p;
    else if (!text.empty() && text.back() != ' ')
      text += ' ';
  }
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  return text;
}

// The subfolder box's text, at most the longest subfolder kept.
std::string SubfolderFromBox(HWND hWnd) {
  char subfolder[kMaxSubfolderLength + 1] = {};
  GetDlgItemTextA(hWnd, IDC_SUBFOLDER, subfolder, int(sizeof subfolder));
  return subfolder;
}

void InitPreferences(HWND hWnd) {
  ExportSettings& s = exportSettings;
  CenterWindow(hWnd, GetParent(hWnd));
  CheckDlgButton(hWnd, IDC_TEXT, Check(s.outputFormat == int32_t(OutputFormat::Text)));
  CheckDlgButton(hWnd, IDC_BINARY, Check(s.outputFormat == int32_t(OutputFormat::Binary)));
  CheckDlgButton(
      hWnd, IDC_BOTH,
      Check(s.outputFormat != int32_t(OutputFormat::Text) && s.outputFormat != int32_t(OutputFormat::Binary)));
  CheckDlgButton(hWnd, IDC_DIRECT3D, Check(s.direct3DFormat));
  CheckDlgButton(hWnd, IDC_WORLD_SPACE, Check(s.worldSpace));
  CheckDlgButton(hWnd, IDC_COPY_TEXTURES, Check(s.copyTextures));
  UpdateSubfolderBox(hWnd, s.copyTextures);
  if (!s.textureSubfolder.empty()) SetDlgItemTextA(hWnd, IDC_SUBFOLDER, s.textureSubfolder.c_str());
  for (const char* label : kUnitLabels)
    SendDlgItemMessageA(hWnd, IDC_UNITS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
  if (s.units < 0 || s.units > 5) s.units = int32_t(ExportUnits::MaxGeneric);
  SendDlgItemMessageA(hWnd, IDC_UNITS, CB_SETCURSEL, WPARAM(s.units), 0);
  CheckDlgButton(hWnd, IDC_REMOVE_SCALING, Check(s.removeScaling));
  SetDlgItemTextA(hWnd, IDC_USER_DATA, s.comment ? s.comment->c_str() : "");
}

void TakePreferences(HWND hWnd) {
  ExportSettings& s = exportSettings;
  s.outputFormat = Checked(hWnd, IDC_TEXT)     ? int32_t(OutputFormat::Text)
                   : Checked(hWnd, IDC_BINARY) ? int32_t(OutputFormat::Binary)
                                               : int32_t(OutputFormat::Both);
  s.direct3DFormat = Checked(hWnd, IDC_DIRECT3D);
  s.worldSpace = Checked(hWnd, IDC_WORLD_SPACE);
  s.copyTextures = Checked(hWnd, IDC_COPY_TEXTURES);
  s.removeScaling = Checked(hWnd, IDC_REMOVE_SCALING);
  s.textureSubfolder = SubfolderFromBox(hWnd);
  // With no entry selected the units stay as they were: -1 is no unit, and a file holding it
  // would not be read back.
  LRESULT units = SendDlgItemMessageA(hWnd, IDC_UNITS, CB_GETCURSEL, 0, 0);
  if (units >= 0 && units <= 5) s.units = int32_t(units);
  s.comment = CommentFromBox(hWnd);
}

}  // namespace

INT_PTR CALLBACK PrefsDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    InitPreferences(hWnd);
    return 0;
  }
  if (msg != WM_COMMAND) return 0;
  switch (LOWORD(wParam)) {
    case IDOK: {
      // A subfolder outside the model's folder is refused before anything is taken.
      const std::string problem = TextureSubfolderProblem(SubfolderFromBox(hWnd));
      if (!problem.empty()) {
        MessageBoxA(hWnd, ("Optional Subfolder Path: " + problem).c_str(), kErrorTitle, MB_OK | MB_ICONERROR);
        return 1;
      }
      TakePreferences(hWnd);
      // The result tells the opener whether the file was written.
      EndDialog(hWnd, SaveSettings() ? IDOK : IDABORT);
      return 1;
    }
    case IDCANCEL:
      EndDialog(hWnd, IDCANCEL);
      return 1;
    case IDC_COPY_TEXTURES:
      UpdateSubfolderBox(hWnd, Checked(hWnd, IDC_COPY_TEXTURES));
      return 0;
    default:
      return 0;
  }
}
