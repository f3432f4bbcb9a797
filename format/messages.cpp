#include "format/messages.h"

#include "win32/windows.h"

void ShowMessage(const char* text, const char* title) {
  MessageBoxA(GetActiveWindow(), text, title, MB_OK);
}

void DebugOutput(const char* text) { OutputDebugStringA(text); }
