// Hooks of the POSIX stand-in platform, for hosts (the CLI, tests): where message boxes and
// debugger output go, who answers the save-file dialog, where modules are searched.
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
// returns true, or returns false for a cancelled dialog.
using SaveDialogHandler = std::function<bool(OPENFILENAMEA& ofn)>;

// Installs a sink and returns the previous one. An empty sink restores the default: messages
// print as "Title: text" on stderr, debugger output is dropped, the save dialog is cancelled.
WINAPI_EXPORT MessageSink SetMessageSink(MessageSink sink);
WINAPI_EXPORT DebugSink SetDebugSink(DebugSink sink);
WINAPI_EXPORT SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler);

// The window GetActiveWindow reports (none by default).
WINAPI_EXPORT void SetActiveWindow(HWND window);

// Folder searched by LoadLibraryA for names without a folder (the host's plug-in folder); the
// current folder only while none is set. A name with a folder is loaded from there alone.
WINAPI_EXPORT void SetModuleSearchPath(const std::string& folder);
WINAPI_EXPORT const std::string& ModuleSearchPath();

}  // namespace win32
