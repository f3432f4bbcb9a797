// The platform's texts for its error codes, as the system and the host show them.
#pragma once

#include <cstring>
#include <string>

#include "win32/windows.h"

#if !defined(_WIN32)
// The errno value the calling thread's last error stands for: the one it came from, or for a
// code set without one, the errno of the same meaning (0 for ERROR_SUCCESS).
extern "C" WINAPI_EXPORT int GetLastErrno();
#endif

// A failed platform call: its code and, on POSIX, the errno value it stands for, whose text is
// the system's own there (a folder is "Is a directory", where the code says only "denied").
struct SystemError {
  DWORD code = 0;
  int number = 0;  // errno; 0 on Windows, whose texts are those of the code
  explicit operator bool() const { return code != 0; }
};

// The calling thread's last error.
inline SystemError LastSystemError() {
#if defined(_WIN32)
  return {GetLastError(), 0};
#else
  return {GetLastError(), GetLastErrno()};
#endif
}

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

// The platform's own text for a failure: strerror's on POSIX ("No such file or directory"),
// FormatMessage's on Windows ("The system cannot find the path specified.").
inline std::string SystemErrorText(const SystemError& error) {
#if !defined(_WIN32)
  if (error.number) return std::strerror(error.number);
#endif
  return SystemErrorText(error.code);
}
