// The host's side of the platform, for hosts (the CLI, the tests, the stand-in host): where
// message boxes and debugger output go, who answers the save-file dialog, who acts in a modal
// dialog, where modules are searched, and the user's actions on the controls of a dialog.
// On POSIX the stand-in implementation of the Win32 subset calls these (win32/posix/). On
// Windows the plug-in calls the real API and these answer its real windows (win32/windows/):
// message boxes, the save dialog and modal dialogs are created and shown as usual, then the
// host's answer is given to them as the user would give it.
#pragma once

#include <functional>
#include <string>

#include "win32/windows.h"

namespace win32 {

// Receives every MessageBoxA; returns the button pressed (IDOK).
using MessageSink = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
// Receives every OutputDebugStringA text.
using DebugSink = std::function<void(const char* text)>;
// Answers GetSaveFileNameA: fills ofn.lpstrFile (at most ofn.nMaxFile bytes with the NUL) and
// returns true, or returns false for a cancelled dialog. On Windows ofn describes the dialog
// as it is shown: its owner, its title, its filter (the one entry the dialog lists) and the
// name it proposes; the name given is typed into the dialog and saved.
using SaveDialogHandler = std::function<bool(OPENFILENAMEA& ofn)>;

// Installs a sink and returns the previous one. An empty sink restores the default: messages
// print as "Title: text" on stderr, debugger output is dropped, the save dialog is cancelled.
WINAPI_EXPORT MessageSink SetMessageSink(MessageSink sink);
WINAPI_EXPORT DebugSink SetDebugSink(DebugSink sink);
WINAPI_EXPORT SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler);

// Folder searched by LoadLibraryA for names without a folder (the host's plug-in folder); the
// current folder only while none is set (on Windows: the standard search then). A name with a
// folder is loaded from there alone.
WINAPI_EXPORT void SetModuleSearchPath(const std::string& folder);
WINAPI_EXPORT const std::string& ModuleSearchPath();

// Runs a modal dialog's loop: called once the dialog is initialised and shown; it acts as the
// user until the dialog ends. A dialog still open when the driver returns is closed as the
// close box does (WM_CLOSE, then IDCANCEL). Without a driver the dialog is closed at once.
using ModalDriver = std::function<void(HWND dialog)>;
WINAPI_EXPORT ModalDriver SetModalDriver(ModalDriver driver);

// The host sees the save dialogs a module opens (the request the handler is given) and the
// ends of its dialogs (DialogEnded). On Windows this goes through the module's imports of
// GetSaveFileNameA and EndDialog, which go on to the real functions; the program is watched
// from the start and the plug-in loader watches every module it loads. Nothing to do on POSIX,
// where the platform itself sees every call.
WINAPI_EXPORT void WatchModule(HMODULE module);

// Asked between the pieces of a file copy (CopyFileA): true stops it, which then fails with
// ERROR_REQUEST_ABORTED and leaves the target as it was (the host's way to end a long copy at
// once, on a termination signal). Returns the previous one. On Windows the platform's copy runs
// to its end.
using CopyCancel = std::function<bool()>;
WINAPI_EXPORT CopyCancel SetCopyCancel(CopyCancel cancel);

// Interactive use (Windows): message boxes, the save dialog and modal dialogs wait for the
// person at the screen instead of the sinks, the handler and the driver. Off by default.
WINAPI_EXPORT void SetInteractive(bool interactive);

// A plain window without a procedure of its own (the host's main window, its panels): a
// top-level window, or a child of parent.
WINAPI_EXPORT HWND CreateHostWindow(const char* title, const RECT& rect, HWND parent = nullptr);

// The user's actions on a control of a dialog. Each returns false, doing nothing, when the
// control is missing, disabled, or cannot take the action (a read-only edit box cannot be
// typed into). A click runs the control's own behaviour (automatic check boxes toggle,
// automatic radio buttons check themselves and clear their group) and then notifies the
// dialog with WM_COMMAND (id, BN_CLICKED); typing replaces the text and notifies EN_CHANGE;
// picking selects the entry and notifies CBN_SELCHANGE.
WINAPI_EXPORT bool ClickButton(HWND dialog, int id);
WINAPI_EXPORT bool TypeText(HWND dialog, int id, const std::string& text);
WINAPI_EXPORT bool PickComboItem(HWND dialog, int id, int index);

// What the user sees of a window or control.
WINAPI_EXPORT std::string WindowText(HWND window);
WINAPI_EXPORT std::string ComboItemText(HWND combo, int index);
WINAPI_EXPORT std::string WindowClassName(HWND window);
WINAPI_EXPORT bool IsModalDialog(HWND window);
// Whether EndDialog was called on the dialog, and with what result (for a modal driver, which
// sees the dialog until its loop returns).
WINAPI_EXPORT bool DialogEnded(HWND dialog, INT_PTR* result = nullptr);
// The child windows (controls) in their order, which is the template's.
WINAPI_EXPORT int ChildCount(HWND window);
WINAPI_EXPORT HWND ChildAt(HWND window, int index);
// A control's rectangle in its dialog's client area and a window's client area (0, 0, width,
// height), in pixels; the pixels of a rectangle in the dialog's units, as the dialog places
// and sizes its controls.
WINAPI_EXPORT RECT ClientRectInParent(HWND control);
WINAPI_EXPORT RECT ClientArea(HWND window);
WINAPI_EXPORT RECT DialogUnitsToPixels(HWND dialog, RECT units);
// The font a dialog was made with: its typeface and size in points.
WINAPI_EXPORT bool DialogFont(HWND dialog, std::string* typeface, int* pointSize);

}  // namespace win32
