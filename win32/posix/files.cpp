// Folder search, folder creation and file copy on the POSIX file system.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "win32/windows.h"

namespace fs = std::filesystem;

namespace {
thread_local DWORD lastError = 0;

DWORD FromErrc(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return ERROR_PATH_NOT_FOUND;
  if (ec == std::errc::permission_denied) return ERROR_ACCESS_DENIED;
  if (ec == std::errc::file_exists) return ERROR_ALREADY_EXISTS;
  return DWORD(ec.value());
}

// Names given with "\" separators name the same files as with "/".
fs::path Native(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  // A trailing separator (a folder given as "dir\\") names the folder itself.
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

struct FindHandle {
  fs::path found;
};
}  // namespace

extern "C" DWORD GetLastError() { return lastError; }

extern "C" HANDLE FindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  if (!name || !*name) {
    lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  std::error_code ec;
  fs::path p = Native(name);
  fs::file_status st = fs::status(p, ec);
  if (ec || !fs::exists(st)) {
    lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  if (data) {
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = fs::is_directory(st) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    std::string leaf = p.filename().string();
    std::strncpy(data->cFileName, leaf.c_str(), MAX_PATH - 1);
    if (!fs::is_directory(st)) {
      auto size = fs::file_size(p, ec);
      if (!ec) {
        data->nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
        data->nFileSizeHigh = DWORD(size >> 32);
      }
    }
  }
  return new FindHandle{p};
}

extern "C" BOOL FindClose(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<FindHandle*>(h);
  return TRUE;
}

extern "C" BOOL CreateDirectoryA(LPCSTR name, void*) {
  if (!name || !*name) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  std::error_code ec;
  fs::path p = Native(name);
  // One level only, as the platform does: a missing parent fails.
  if (fs::exists(p, ec)) {
    lastError = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  if (!fs::create_directory(p, ec)) {
    lastError = ec ? FromErrc(ec) : ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (!from || !to) {
    lastError = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  std::error_code ec;
  auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  if (!fs::copy_file(Native(from), Native(to), options, ec)) {
    lastError = ec ? FromErrc(ec) : ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  return TRUE;
}
