// Early writeback of written ranges with sync_file_range where the system has it.
#include "win32/writeback.h"

#include <fcntl.h>

#include "win32/posix/posix_files.h"

using win32_posix::FdOf;

// Hands byte ranges of an open file to the kernel for writing, one call starting it and the other
// waiting for it; failures go unreported.
extern "C" void StartWriteback(HANDLE file, int64_t offset, int64_t length) {
#if defined(SYNC_FILE_RANGE_WRITE)
  const int fd = FdOf(file);
  // To sync_file_range a length of 0 means through the file's end, hence the check.
  if (fd >= 0 && length > 0) sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)offset, (void)length;
#endif
}

// File metadata is not flushed, so this does not replace FlushFileBuffers.
extern "C" void AwaitWriteback(HANDLE file, int64_t offset, int64_t length) {
#if defined(SYNC_FILE_RANGE_WRITE)
  const int fd = FdOf(file);
  if (fd >= 0 && length > 0)
    sync_file_range(fd, offset, length,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
  (void)file, (void)offset, (void)length;
#endif
}
