// Folder search, folder creation and file copy on the POSIX file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "win32/error_text.h"  // GetLastErrno
#include "win32/host_hooks.h"
#include "win32/posix/posix_files.h"
#include "win32/temporary_names.h"

namespace fs = std::filesystem;
using win32_posix::Fail;
using win32_posix::Native;

namespace {

struct FindHandle {
  fs::path found;
};

win32::CopyCancel& copyCancel() {
  static win32::CopyCancel cancel;
  return cancel;
}

// A name for the copy on its way, in the target's folder, that no other file has yet.
std::string CopyTempName(const fs::path& target, unsigned attempt) {
  const fs::path folder = target.parent_path();
  const std::string leaf = "~copy." + UniqueNamePart(attempt) + ".tmp";
  return folder.empty() ? leaf : (folder / leaf).string();
}

// Copies the open file `from` into `to`, created here; the bytes reach the disk before it is
// closed. On failure `to` is removed and the last error says why.
BOOL CopyInto(int from, const std::string& to, mode_t mode) {
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) return Fail(errno, fs::path(to));
  static constexpr size_t kChunk = 1 << 16;
  char buffer[kChunk];
  int error = 0;
  for (;;) {
    if (copyCancel() && copyCancel()()) {
      error = -1;
      break;
    }
    const ssize_t n = read(from, buffer, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && !error;) {
      const ssize_t w = write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno != EINTR) error = errno;
      if (w > 0) done += w;
    }
    if (error) break;
  }
  if (!error && fsync(out) != 0) error = errno;
  if (close(out) != 0 && !error && errno != EINTR) error = errno;
  if (!error) return TRUE;
  unlink(to.c_str());
  return error < 0 ? Fail(ERROR_REQUEST_ABORTED) : Fail(error);
}

}  // namespace

extern "C" HANDLE FindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  try {
    if (!name || !*name) {
      Fail(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::error_code ec;
    fs::path p = Native(name);
    fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
      Fail(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    if (data) {
      std::memset(data, 0, sizeof(*data));
      data->dwFileAttributes = fs::is_directory(st)      ? FILE_ATTRIBUTE_DIRECTORY
                               : fs::is_regular_file(st) ? FILE_ATTRIBUTE_NORMAL
                                                         : FILE_ATTRIBUTE_DEVICE;
      std::string leaf = p.filename().string();
      std::strncpy(data->cFileName, leaf.c_str(), MAX_PATH - 1);
      if (fs::is_regular_file(st)) {
        auto size = fs::file_size(p, ec);
        if (!ec) {
          data->nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
          data->nFileSizeHigh = DWORD(size >> 32);
        }
      }
    }
    return new FindHandle{p};
  } catch (const std::bad_alloc&) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

extern "C" BOOL FindClose(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<FindHandle*>(h);
  return TRUE;
}

extern "C" BOOL CreateDirectoryA(LPCSTR name, void*) {
  try {
    if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
    const fs::path p = Native(name);
    // One level only, as the platform does: a missing parent fails.
    if (mkdir(p.c_str(), 0777) != 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : Fail(errno, p);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

extern "C" BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  try {
    if (!from || !to) return Fail(ERROR_FILE_NOT_FOUND);
    const fs::path source = Native(from), target = Native(to);
    int in;
    // Not blocking: opening a pipe would wait for a writer.
    do in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (in < 0 && errno == EINTR);
    // A source that is not there, its folder included, is a missing file.
    if (in < 0) return errno == ENOENT || errno == ENOTDIR ? Fail(ERROR_FILE_NOT_FOUND, errno) : Fail(errno, source);
    // Only a regular file is copied: a folder, a pipe (which may never end) or a device
    // (/dev/zero: until the disk is full) is not.
    struct stat st;
    if (fstat(in, &st) != 0) {
      const int error = errno;
      close(in);
      return Fail(error, source);
    }
    if (!S_ISREG(st.st_mode)) {
      close(in);
      return Fail(ERROR_ACCESS_DENIED, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    }
    fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
    std::error_code ec;
    if (failIfExists && fs::exists(target, ec)) {
      close(in);
      return Fail(ERROR_FILE_EXISTS);
    }
    // The copy is made beside the target under a name of its own and takes the target's place
    // only when complete, so that a failure leaves an earlier copy as it was.
    std::string temp;
    BOOL copied = FALSE;
    for (unsigned attempt = 0; attempt < 100 && !copied; ++attempt) {
      temp = CopyTempName(target, attempt);
      // Never more readable than the source: its permissions under the umask, and writable by
      // its owner, so that the next export can replace it.
      copied = CopyInto(in, temp, (st.st_mode & 0777) | S_IWUSR);
      if (!copied && GetLastError() != ERROR_ALREADY_EXISTS) break;
      if (!copied && lseek(in, 0, SEEK_SET) != 0) break;
    }
    close(in);
    if (!copied) return FALSE;
    if (MoveFileExA(temp.c_str(), target.string().c_str(), failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING)) return TRUE;
    const DWORD error = GetLastError();
    const int number = GetLastErrno();
    unlink(temp.c_str());
    return Fail(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error, number);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

namespace win32 {
CopyCancel SetCopyCancel(CopyCancel cancel) { return std::exchange(copyCancel(), std::move(cancel)); }
}  // namespace win32
