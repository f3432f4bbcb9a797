/*
 * Passes message boxes, debug text and the save dialog to callbacks installed by a host, and
 * remembers one window as the active one. Each callback setter returns the previous callback, so a
 * host can restore it later. With none installed, a message box prints to stderr and answers IDOK,
 * debug text is dropped and the save dialog returns FALSE.
 */
#include <cstdio>
#include <utility>

#include "win32/host_hooks.h"

namespace {
// A function-local static is built on first use, so a sink can be installed even during another
// source's static initialization.
win32::MessageSink& messageSink() {
  static win32::MessageSink sink;
  return sink;
}
win32::DebugSink& debugSink() {
  static win32::DebugSink sink;
  return sink;
}
win32::SaveDialogHandler& saveHandler() {
  static win32::SaveDialogHandler handler;
  return handler;
}
HWND& activeWindow() {
  static HWND window = nullptr;
  return window;
}
}  // namespace

namespace win32 {
MessageSink SetMessageSink(MessageSink sink) { return std::exchange(messageSink(), std::move(sink)); }
DebugSink SetDebugSink(DebugSink sink) { return std::exchange(debugSink(), std::move(sink)); }
SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler) {
  return std::exchange(saveHandler(), std::move(handler));
}
void SetActiveWindow(HWND window) { activeWindow() = window; }
}  // namespace win32

extern "C" int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type) {
  if (messageSink()) return messageSink()(hWnd, text ? text : "", caption ? caption : "", type);
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}

extern "C" HWND GetActiveWindow() { return activeWindow(); }

extern "C" void OutputDebugStringA(LPCSTR text) {
  if (debugSink()) debugSink()(text ? text : "");
}

extern "C" BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
  // The platform refuses a structure of another size (CDERR_STRUCTSIZE).
  if (!ofn || ofn->lStructSize != sizeof *ofn || !saveHandler()) return FALSE;
  return saveHandler()(*ofn) ? TRUE : FALSE;
}

extern "C" void InitCommonControls() {}
