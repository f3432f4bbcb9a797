// Shared by the POSIX file calls of this folder (not part of the Win32 subset): names with "\"
// separators, file handles and the mapping of errno values to the platform's error codes.
#pragma once

#include <filesystem>
#include <string>

#include "win32/windows.h"

namespace win32_posix {

// "\" separators read as "/"; a trailing separator names the folder itself.
std::filesystem::path Native(const char* name);

// The handle of an open file descriptor, and back (-1 for a handle that is none).
inline HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1); }
inline int FdOf(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return -1;
  const auto v = reinterpret_cast<std::intptr_t>(h) - 1;
  return v >= 0 && v <= 0x7fffffff ? int(v) : -1;
}

// The error code an errno value stands for. A missing name (ENOENT) is a missing file when
// its folder exists and a missing path otherwise; without a name, a missing file.
DWORD FromErrno(int error, const std::filesystem::path& name = {});
// Sets the last error from errno (and the name, as above), keeping the errno beside the code;
// returns FALSE.
BOOL Fail(int error, const std::filesystem::path& name = {});
// Sets the last error to a code and the errno it stands for (by default, the one of the same
// meaning); returns FALSE.
BOOL Fail(DWORD code);
BOOL Fail(DWORD code, int error);
// The errno value of the same meaning as a code (0 for ERROR_SUCCESS and codes without one).
int ErrnoOf(DWORD code);

}  // namespace win32_posix
