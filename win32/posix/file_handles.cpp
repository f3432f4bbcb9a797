// File handles, attributes, deleting, renaming and linking on the POSIX file system, with the
// platform's error codes. Like the platform's, the calls never throw: memory that runs out fails
// a call with ERROR_NOT_ENOUGH_MEMORY.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "win32/posix/posix_files.h"

namespace fs = std::filesystem;
using win32_posix::Fail;
using win32_posix::FdOf;
using win32_posix::HandleOf;
using win32_posix::Native;

namespace {

// Counterparts of the two Fail overloads for calls that report failure as INVALID_HANDLE_VALUE;
// the same int or DWORD distinction applies.
HANDLE FailHandle(int error, const fs::path& name = {}) {
  Fail(error, name);
  return INVALID_HANDLE_VALUE;
}

HANDLE FailHandle(DWORD code) {
  Fail(code);
  return INVALID_HANDLE_VALUE;
}

// Why the platform would not let a rename replace a file: a folder (EISDIR) or a read-only
// file (EACCES); 0 for any other. A link is replaced, whatever it points at.
int Irreplaceable(const char* p) {
  struct stat st;
  if (lstat(p, &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

// A name the platform's form gives as it stands (no "\", no trailing "/"): used without a copy,
// so that removing or giving back a file cannot fail for want of memory.
bool AsItStands(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 && !std::strchr(name, '\\') && name[n - 1] != '/';
}

}  // namespace

extern "C" HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
  try {
    if (!name) return FailHandle(ERROR_INVALID_PARAMETER);
    if (!*name) return FailHandle(ERROR_PATH_NOT_FOUND);
    int flags = O_CLOEXEC;
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
      case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
      case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
      case OPEN_EXISTING:
        break;
      case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
      case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
      default:
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    const fs::path p = Native(name);
    struct stat before;
    const bool existed = stat(p.c_str(), &before) == 0;
    int fd;
    do fd = open(p.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST && disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
      return FailHandle(errno, p);
    }
    // A folder is not a file to read or write.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      Fail(ERROR_ACCESS_DENIED, EISDIR);
      return INVALID_HANDLE_VALUE;
    }
    const bool reopened = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HandleOf(fd);
  } catch (const std::bad_alloc&) {
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
}

extern "C" BOOL WriteFile(HANDLE h, LPCVOID data, DWORD size, DWORD* written, void*) {
  // Cleared first so that a bad handle leaves a count of zero and not the caller's old value.
  if (written) *written = 0;
  const int fd = FdOf(h);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  const char* p = static_cast<const char*>(data);
  DWORD done = 0;
  // One write may take only part of the data, so the loop goes on from where it stopped: if 4096
  // of 10000 bytes are taken, the next call offers the remaining 5904. On an error the count of
  // bytes already written is still reported.
  while (done < size) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return Fail(errno);
    }
    done += DWORD(n);
  }
  if (written) *written = done;
  return TRUE;
}

// Makes one successful read at most, so the count can be below size without an error. End of file
// is TRUE with a count of zero, and callers must check for that.
extern "C" BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD size, DWORD* got, void*) {
  if (got) *got = 0;
  const int fd = FdOf(h);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  ssize_t n;
  do n = read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(errno);
  if (got) *got = DWORD(n);
  return TRUE;
}

extern "C" BOOL FlushFileBuffers(HANDLE h) {
  const int fd = FdOf(h);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  int r;
  do r = fsync(fd);
  while (r != 0 && errno == EINTR);
  return r == 0 ? TRUE : Fail(errno);
}

extern "C" BOOL CloseHandle(HANDLE h) {
  const int fd = FdOf(h);
  if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
  // The descriptor is released even when close reports an error; EINTR is not one.
  if (close(fd) != 0 && errno != EINTR) return Fail(errno);
  return TRUE;
}

extern "C" HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      return HandleOf(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
      return HandleOf(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
      return HandleOf(STDERR_FILENO);
    default:
      return FailHandle(ERROR_INVALID_HANDLE);
  }
}

extern "C" DWORD GetFileAttributesA(LPCSTR name) {
  try {
    if (!name || !*name) {
      Fail(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
      return INVALID_FILE_ATTRIBUTES;
    }
    const fs::path p = Native(name);
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
      Fail(errno, p);
      return INVALID_FILE_ATTRIBUTES;
    }
    // A link is told apart from what it points at (nothing, for a link that leads nowhere).
    DWORD link = 0;
    if (S_ISLNK(st.st_mode)) {
      link = FILE_ATTRIBUTE_REPARSE_POINT;
      if (stat(p.c_str(), &st) != 0) return link;
    }
    if (S_ISDIR(st.st_mode)) return link | FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(st.st_mode)) return link | FILE_ATTRIBUTE_DEVICE;
    if (link) return link;  // a link to a file can be replaced, whatever the file's mode
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  } catch (const std::bad_alloc&) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_FILE_ATTRIBUTES;
  }
}

extern "C" BOOL DeleteFileA(LPCSTR name) {
  try {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    if (AsItStands(name)) return unlink(name) == 0 ? TRUE : Fail(errno, fs::path(name));
    const fs::path p = Native(name);
    return unlink(p.c_str()) == 0 ? TRUE : Fail(errno, p);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

extern "C" BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  try {
    if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
    // Names as they stand are used without a copy: a file given back needs no memory.
    const bool asTheyStand = AsItStands(from) && AsItStands(to);
    const fs::path source = asTheyStand ? fs::path() : Native(from), target = asTheyStand ? fs::path() : Native(to);
    const char* sourceName = asTheyStand ? from : source.c_str();
    const char* targetName = asTheyStand ? to : target.c_str();
    struct stat st;
    if (lstat(sourceName, &st) != 0) return Fail(errno, fs::path(sourceName));
    if (flags & MOVEFILE_REPLACE_EXISTING) {
      if (const int why = Irreplaceable(targetName)) return Fail(ERROR_ACCESS_DENIED, why);
      return rename(sourceName, targetName) == 0 ? TRUE : Fail(errno, fs::path(targetName));
    }
    // Without replacing: the target's name must be free at the moment of the move.
    if (renameat2(AT_FDCWD, sourceName, AT_FDCWD, targetName, RENAME_NOREPLACE) == 0) return TRUE;
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno, fs::path(targetName));
    // A file system without that kind of rename: a second name, then the first one goes.
    if (link(sourceName, targetName) != 0) return Fail(errno, fs::path(targetName));
    unlink(sourceName);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

extern "C" BOOL CreateHardLinkA(LPCSTR name, LPCSTR existing, void*) {
  try {
    if (!name || !existing) return Fail(ERROR_INVALID_PARAMETER);
    const fs::path link = Native(name), file = Native(existing);
    if (::link(file.c_str(), link.c_str()) == 0) return TRUE;
    // A file system without hard links answers as the platform's do.
    if (errno == EPERM || errno == EOPNOTSUPP) return Fail(ERROR_INVALID_FUNCTION, errno);
    return Fail(errno, link);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}
