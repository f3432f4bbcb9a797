/*
 * Shows modal message boxes and keeps the process-wide count of failures among them.
 */
#include "format/messages.h"

#include <cstring>

#include "win32/windows.h"

namespace {
int failureMessages = 0;
}

void ShowMessage(const char* text, const char* title) {
  // A null title counts as a failure.
  if (!title || std::strcmp(title, kInfoTitle) != 0) ++failureMessages;
  MessageBoxA(GetActiveWindow(), text, title, MB_OK);
}

int FailureMessageCount() { return failureMessages; }

void DebugOutput(const char* text) { OutputDebugStringA(text); }
