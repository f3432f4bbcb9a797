// Dialogs, controls and string resources of the POSIX stand-in platform. A module's resources
// (its dialog templates and string table) are data compiled into the module and found through
// its instance handle, as the platform's loader finds them in a module file. Dialogs are windows
// with child controls created from a template; messages go to the dialog procedure at once.
// A modal dialog's loop is run by the host: the modal driver acts as the user does (clicks a
// button, types into an edit box, picks a combo-box entry) through win32/host_hooks.h.
#pragma once

#include <string>

#include "win32/windows.h"

// Window, dialog and control styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;

// Messages and notifications of windows and controls.
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr int IDABORT = 3;
constexpr int GWL_STYLE = -16;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOZORDER = 0x0004;

extern "C" {
WINAPI_EXPORT HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                      LPARAM dwInitParam);
// Shows the dialog modally: returns the value given to EndDialog, or -1 when the dialog
// cannot be created. The host's modal driver acts as the user (see win32::SetModalDriver).
WINAPI_EXPORT INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                                      LPARAM dwInitParam);
WINAPI_EXPORT BOOL EndDialog(HWND hDlg, INT_PTR nResult);
WINAPI_EXPORT BOOL DestroyWindow(HWND hWnd);
WINAPI_EXPORT BOOL IsWindow(HWND hWnd);
WINAPI_EXPORT HWND GetParent(HWND hWnd);
WINAPI_EXPORT HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
WINAPI_EXPORT int GetDlgCtrlID(HWND hWnd);
WINAPI_EXPORT LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
WINAPI_EXPORT UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
WINAPI_EXPORT BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
WINAPI_EXPORT BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
WINAPI_EXPORT UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
WINAPI_EXPORT int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
WINAPI_EXPORT int GetWindowTextLengthA(HWND hWnd);
// Returns whether the window was disabled before.
WINAPI_EXPORT BOOL EnableWindow(HWND hWnd, BOOL bEnable);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND hWnd);
WINAPI_EXPORT LONG GetWindowLongA(HWND hWnd, int nIndex);
// Screen rectangle (top-level windows) or rectangle in the parent's client area (children).
WINAPI_EXPORT BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
WINAPI_EXPORT BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
}

namespace win32 {

// A control of a dialog template. className is "Button", "Edit", "Static" or "ComboBox";
// style holds the control's full style (type bits included).
struct DialogItemResource {
  const char* className;
  const char* text;
  int id;  // -1: none
  DWORD style;
  short x, y, cx, cy;  // dialog units
};

struct DialogResource {
  int id;
  DWORD style;
  short x, y, cx, cy;  // dialog units
  const char* caption;
  WORD pointSize;
  const char* typeface;
  const DialogItemResource* items;
  int itemCount;
};

struct StringResource {
  UINT id;
  const char* text;
};

// Everything a module's resource script holds.
struct ModuleResources {
  const DialogResource* dialogs;
  int dialogCount;
  const StringResource* strings;
  int stringCount;
};

// The symbol under which a module publishes its ModuleResources.
constexpr const char* kResourceSymbol = "Win32ModuleResources";

// The resources of a loaded module, or none; a template by number (MAKEINTRESOURCE) or name.
WINAPI_EXPORT const ModuleResources* FindModuleResources(HINSTANCE module);
WINAPI_EXPORT const DialogResource* FindDialogResource(HINSTANCE module, LPCSTR templateName);

// The instance handle of the loaded module that holds address; none for the main program.
WINAPI_EXPORT HINSTANCE ModuleHandleOf(const void* address);

// Dialogs from a template in memory (CreateDialogIndirectParam / DialogBoxIndirectParam).
WINAPI_EXPORT HWND CreateDialogIndirect(const DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param,
                                        HINSTANCE instance = nullptr);
WINAPI_EXPORT INT_PTR DialogBoxIndirect(const DialogResource& tmpl, HWND parent, DLGPROC proc, LPARAM param,
                                        HINSTANCE instance = nullptr);

}  // namespace win32

// What the platform's loader does for a module: a module's resource script publishes its
// resources with WIN32_MODULE_RESOURCES, and WIN32_MODULE_ENTRY (in one source of the module)
// calls its entry point when the module is loaded and again when it is unloaded.
#define WIN32_MODULE_RESOURCES extern "C" WINAPI_EXPORT const win32::ModuleResources Win32ModuleResources
#define WIN32_MODULE_ENTRY(entry)                                     \
  namespace {                                                         \
  struct Win32ModuleEntry {                                           \
    HINSTANCE self = nullptr;                                         \
    Win32ModuleEntry() {                                              \
      self = win32::ModuleHandleOf(this);                             \
      entry(self, DLL_PROCESS_ATTACH, nullptr);                       \
    }                                                                 \
    ~Win32ModuleEntry() { entry(self, DLL_PROCESS_DETACH, nullptr); } \
  } win32ModuleEntry;                                                 \
  }
