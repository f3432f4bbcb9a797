// The calling thread's last error with the errno value it stands for, the mapping of errno values
// to the platform's codes, and the platform's texts for them (as its message table words them,
// in English).
#include <cerrno>
#include <cstring>
#include <string>

#include "win32/error_text.h"
#include "win32/posix/posix_files.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local int lastErrno = 0;

struct ErrorText {
  DWORD code;
  int number;  // the errno value of the same meaning
  const char* text;
};

constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, 0, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, EOPNOTSUPP, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, ENOENT, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, ENOENT, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, EACCES, "Access is denied."},
    {ERROR_INVALID_HANDLE, EBADF, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, "Not enough memory resources are available to process this command."},
    {ERROR_NOT_SAME_DEVICE, EXDEV, "The system cannot move the file to a different disk drive."},
    {ERROR_WRITE_PROTECT, EROFS, "The media is write protected."},
    {ERROR_GEN_FAILURE, EIO, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, EBUSY, "The process cannot access the file because it is being used by another process."},
    {ERROR_FILE_EXISTS, EEXIST, "The file exists."},
    {ERROR_INVALID_PARAMETER, EINVAL, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, EPIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, ENOSPC, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, ERANGE, "The data area passed to a system call is too small."},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, EEXIST, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, EFBIG, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_IO_DEVICE, EIO, "The request could not be performed because of an I/O device error."},
    {ERROR_REQUEST_ABORTED, ECANCELED, "The request was aborted."},
    {ERROR_DISK_QUOTA_EXCEEDED, EDQUOT, "The requested file operation failed because the storage quota was exceeded."},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP, "The name of the file cannot be resolved by the system."},
};

}  // namespace

namespace win32_posix {

DWORD FromErrno(int error, const std::filesystem::path& name) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT: {
      std::error_code ec;
      const std::filesystem::path folder = name.parent_path();
      const bool folderThere = folder.empty() || std::filesystem::is_directory(folder, ec);
      return folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EDQUOT:
      return ERROR_DISK_QUOTA_EXCEEDED;
    case EIO:
      return ERROR_IO_DEVICE;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(int error, const std::filesystem::path& name) { return Fail(FromErrno(error, name), error); }

BOOL Fail(DWORD code) { return Fail(code, ErrnoOf(code)); }

BOOL Fail(DWORD code, int error) {
  lastError = code;
  lastErrno = error;
  return FALSE;
}

int ErrnoOf(DWORD code) {
  for (const ErrorText& t : kTexts)
    if (t.code == code) return t.number;
  return 0;
}

// A null name becomes an empty path. Trailing separators are dropped because parent_path of
// "logs/old/" would be "logs/old" itself, which would mislead FromErrno; "logs\old\" becomes
// "logs/old". A lone "\" stays as "/", the root.
std::filesystem::path Native(const char* name) {
  std::string s(name ? name : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return std::filesystem::path(s);
}

}  // namespace win32_posix

extern "C" DWORD GetLastError() { return lastError; }

extern "C" int GetLastErrno() { return lastErrno; }

extern "C" void SetLastError(DWORD code) { win32_posix::Fail(code); }

extern "C" DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD id, DWORD, LPSTR buffer, DWORD size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    win32_posix::Fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const ErrorText& t : kTexts) {
    if (t.code != id) continue;
    // The platform's texts end with a line end.
    const size_t length = std::strlen(t.text);
    if (length + 3 > size) {
      win32_posix::Fail(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, t.text, length);
    std::memcpy(buffer + length, "\r\n", 3);
    return DWORD(length + 2);
  }
  win32_posix::Fail(ERROR_MR_MID_NOT_FOUND);
  return 0;
}
