// The exporter as the module's utility object: its life, its exports through the save dialog,
// the utility panel's two rollup pages and their dialog procedures.
#include <cstring>
#include <string>
#include <vector>

#include "plugin/config_file.h"
#include "plugin/plugin.h"
#include "plugin/resource.h"

namespace {

// Room for the longest path the platform accepts, so that no chosen name is cut.
constexpr size_t kDialogNameSize = 32768;

// The save dialog: the chosen name, or false when the user cancels.
bool AskModelFileName(HWND window, std::string& name) {
  std::vector<char> buffer(kDialogNameSize, '\0');
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "Tarvold Model Files (*.zrf)\0*.zrf\0";  // ends with an empty text
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = DWORD(buffer.size());
  ofn.lpstrDefExt = "zrf";
  // The platform's dialog moves the process's current folder to the chosen one unless told
  // not to: the host's other work (and relative bitmap names here) must not move with it.
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&ofn)) return false;
  buffer.back() = '\0';
  name = buffer.data();
  return true;
}

}  // namespace

ZR_Exporter::ZR_Exporter() = default;

ZR_Exporter::~ZR_Exporter() = default;

bool ZR_Exporter::Export(HWND window, TimeValue time, bool selected, const char* fileName) {
  ExportTarget target;
  if (fileName)
    target.fileName = fileName;
  else
    target.askName = [window](std::string& name) { return AskModelFileName(window, name); };
  return ExportTo(time, selected, target, lastReport);
}

ZR_Exporter& TheExporter() {
  // Built on first use, so that code running during static initialisation also gets a constructed
  // object.
  static ZR_Exporter exporter;
  return exporter;
}

void ZR_Exporter::BeginEditParams(Interface* ipArg, IUtil* iuArg) {
  iu = iuArg;
  ip = ipArg;
  // The flag is shared with the scripting interface: whichever comes first loads the settings, and
  // a failed load is not repeated.
  if (!configLoaded) {
    LoadSettings();
    configLoaded = true;
  }
  if (!ip) return;
  hPanel = ip->AddRollupPage(hInstance, MAKEINTRESOURCE(IDD_PANEL), PanelDlgProc, GetString(IDS_PARAMS), 0, 0,
                             ROLLUP_CAT_STANDARD);
  hMisc = ip->AddRollupPage(hInstance, MAKEINTRESOURCE(IDD_MISC), MiscDlgProc, GetString(IDS_MISC), 0,
                            APPENDROLL_CLOSED, ROLLUP_CAT_STANDARD);
}

void ZR_Exporter::EndEditParams(Interface* ipArg, IUtil*) {
  iu = nullptr;
  ip = nullptr;
  // The stored interface is already cleared, so the pages are removed through the one passed in.
  // Clearing each handle keeps a second call from deleting the same page again.
  if (ipArg && hPanel) ipArg->DeleteRollupPage(hPanel);
  hPanel = nullptr;
  if (ipArg && hMisc) ipArg->DeleteRollupPage(hMisc);
  hMisc = nullptr;
}

namespace {

// The host interface the pages talk to: the panel's, or the host's own.
Interface* PanelHost() { return TheExporter().ip ? TheExporter().ip : GetCOREInterface(); }

bool IsMouseMessage(UINT msg) { return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP; }

// The host scrolls the panel when a page's empty area is dragged, which it can do only if the page
// passes its mouse messages on.
void PassMouseMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Interface* ip = PanelHost()) ip->RollupMouseMessage(hWnd, msg, wParam, lParam);
}

}  // namespace

INT_PTR CALLBACK PanelDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG || msg == WM_DESTROY) return 1;
  if (IsMouseMessage(msg)) {
    PassMouseMessage(hWnd, msg, wParam, lParam);
    return 1;
  }
  if (msg != WM_COMMAND) return 0;
  if (HIWORD(wParam) != BN_CLICKED) return 1;
  // Can be null when there is neither a panel nor a core interface; the export buttons then do
  // nothing.
  Interface* ip = PanelHost();
  switch (LOWORD(wParam)) {
    case IDC_EXPORT_SCENE:
      // The null name makes the exporter ask for a file, where a script's missing name becomes an
      // empty string.
      if (ip) TheExporter().Export(hWnd, ip->GetTime(), false, nullptr);
      break;
    case IDC_EXPORT_SELECTED:
      if (ip) TheExporter().Export(hWnd, ip->GetTime(), true, nullptr);
      break;
    case IDC_PREFERENCES:
      DialogBoxParamA(hInstance, MAKEINTRESOURCE(IDD_PREFERENCES), hWnd, PrefsDlgProc, 0);
      break;
    default:
      break;
  }
  return 1;
}

INT_PTR CALLBACK MiscDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Commands are claimed without any action.
  if (msg == WM_INITDIALOG || msg == WM_DESTROY || msg == WM_COMMAND) return 1;
  if (IsMouseMessage(msg)) {
    PassMouseMessage(hWnd, msg, wParam, lParam);
    return 1;
  }
  return 0;
}
