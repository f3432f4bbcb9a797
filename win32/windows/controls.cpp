// The user's actions on real controls, what the user sees of them, the host's plain windows and
// its module search path, over the real API.
#include <cstring>
#include <utility>
#include <vector>

#include "win32/host_hooks.h"

namespace {

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, int(sizeof name));
  return name;
}

// A control the user can act on: present, enabled, of that class, in an enabled dialog that
// has not ended.
// A window takes input when it and every window it is a child of are enabled (a modal dialog
// disables the top-level window that owns it).
bool TakesInput(HWND window) {
  for (; window; window = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr)
    if (!IsWindowEnabled(window)) return false;
  return true;
}

HWND UserControl(HWND dialog, int id, const char* className) {
  if (!IsWindow(dialog) || !TakesInput(dialog) || win32::DialogEnded(dialog)) return nullptr;
  HWND control = GetDlgItem(dialog, id);
  if (!control || !IsWindowEnabled(control) || _stricmp(ClassOf(control).c_str(), className) != 0) return nullptr;
  return control;
}

DWORD Style(HWND window) { return DWORD(GetWindowLongA(window, GWL_STYLE)); }

const char* HostWindowClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "TarvoldHostWindow";
    RegisterClassA(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

}  // namespace

namespace win32 {

bool ClickButton(HWND dialog, int id) {
  HWND button = UserControl(dialog, id, "Button");
  if (!button || (Style(button) & BS_TYPEMASK) == BS_GROUPBOX) return false;
  // The button's own click: it presses, toggles or checks itself and notifies the dialog.
  SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

bool TypeText(HWND dialog, int id, const std::string& text) {
  HWND edit = UserControl(dialog, id, "Edit");
  if (!edit || (Style(edit) & ES_READONLY)) return false;
  // Typing over the whole text: the box changes it and notifies EN_CHANGE itself.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

bool PickComboItem(HWND dialog, int id, int index) {
  HWND combo = UserControl(dialog, id, "ComboBox");
  if (!combo || index < 0 || index >= int(SendMessageA(combo, CB_GETCOUNT, 0, 0))) return false;
  SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  return true;
}

std::string WindowText(HWND window) {
  if (!IsWindow(window)) return {};
  std::vector<char> text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
  GetWindowTextA(window, text.data(), int(text.size()));
  return text.data();
}

std::string ComboItemText(HWND combo, int index) {
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
  if (!IsWindow(combo) || length == CB_ERR) return {};
  std::vector<char> text(size_t(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

std::string WindowClassName(HWND window) { return IsWindow(window) ? ClassOf(window) : std::string(); }

int ChildCount(HWND window) {
  int count = 0;
  for (HWND c = IsWindow(window) ? GetWindow(window, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
  return count;
}

HWND ChildAt(HWND window, int index) {
  if (index < 0 || !IsWindow(window)) return nullptr;
  HWND c = GetWindow(window, GW_CHILD);
  for (int i = 0; c && i < index; ++i) c = GetWindow(c, GW_HWNDNEXT);
  return c;
}

RECT ClientRectInParent(HWND control) {
  RECT r{};
  if (!GetWindowRect(control, &r)) return RECT{};
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT ClientArea(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

// The dialog manager maps a control's position and its size each on their own.
RECT DialogUnitsToPixels(HWND dialog, RECT units) {
  RECT position{units.left, units.top, 0, 0};
  RECT size{0, 0, units.right - units.left, units.bottom - units.top};
  MapDialogRect(dialog, &position);
  MapDialogRect(dialog, &size);
  return RECT{position.left, position.top, position.left + size.right, position.top + size.bottom};
}

bool DialogFont(HWND dialog, std::string* typeface, int* pointSize) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA f{};
  if (!font || !GetObjectA(font, sizeof f, &f)) return false;
  HDC screen = GetDC(nullptr);
  *typeface = f.lfFaceName;
  *pointSize = MulDiv(f.lfHeight < 0 ? -f.lfHeight : f.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return true;
}

HWND CreateHostWindow(const char* title, const RECT& rect, HWND parent) {
  // A top-level window is shown by its owner when a person is to see it.
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  return CreateWindowExA(0, HostWindowClass(), title ? title : "", style | WS_CLIPCHILDREN, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

namespace {
std::string& SearchPath() {
  static std::string folder;
  return folder;
}
}  // namespace

// A name without a folder is looked for in the plug-in folder alone (and in the system's own
// folder, for the system's DLLs): a module of that name beside the program or in the current
// folder is not loaded by accident. Without a plug-in folder the search is the standard one.
// The platform's copy is not stopped from here: it is kept for what the host asks of it.
CopyCancel SetCopyCancel(CopyCancel cancel) {
  static CopyCancel kept;
  return std::exchange(kept, std::move(cancel));
}

void SetModuleSearchPath(const std::string& folder) {
  static DLL_DIRECTORY_COOKIE added = nullptr;
  SearchPath() = folder;
  if (added) RemoveDllDirectory(added);
  added = nullptr;
  if (folder.empty()) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return;
  }
  char full[MAX_PATH * 4] = {};
  const DWORD n = GetFullPathNameA(folder.c_str(), DWORD(sizeof full), full, nullptr);
  std::wstring wide(n < sizeof full ? size_t(n) : 0, L'\0');
  if (!wide.empty()) wide.resize(size_t(MultiByteToWideChar(CP_ACP, 0, full, int(n), wide.data(), int(wide.size()))));
  added = wide.empty() ? nullptr : AddDllDirectory(wide.c_str());
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);
}

const std::string& ModuleSearchPath() { return SearchPath(); }

}  // namespace win32
