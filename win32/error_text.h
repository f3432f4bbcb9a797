// The platform's texts for its error codes, as the system and the host show them.
#pragma once

#include <string>

#include "win32/windows.h"

// The text for an error code without its line end ("There is not enough space on the disk."),
// or an empty text for a code the platform has none for.
inline std::string PlatformErrorText(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           DWORD(sizeof text), nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  return std::string(text, n);
}

// The same, with "error N" for a code without a text.
inline std::string SystemErrorText(DWORD code) {
  std::string text = PlatformErrorText(code);
  return text.empty() ? "error " + std::to_string(code) : text;
}
