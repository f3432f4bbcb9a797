// Starting a file's writeback early: the pages of a range just written go to the disk while the
// writer goes on, so that the final FlushFileBuffers waits only for the last of them. A hint
// only: nothing here fails, and the data is durable only after FlushFileBuffers.
#pragma once

#include <cstdint>

#include "win32/windows.h"

#if defined(_WIN32)
// Windows writes back a file's dirty pages by itself, and the flush waits for what is left.
inline void StartWriteback(HANDLE, int64_t, int64_t) {}
inline void AwaitWriteback(HANDLE, int64_t, int64_t) {}
#else
// Starts writing bytes [offset, offset + length) of the file to the disk, without waiting.
extern "C" WINAPI_EXPORT void StartWriteback(HANDLE file, int64_t offset, int64_t length);
// Waits until bytes [offset, offset + length), whose writeback was started, are on the disk
// (as far as the device's cache: FlushFileBuffers still makes them durable).
extern "C" WINAPI_EXPORT void AwaitWriteback(HANDLE file, int64_t offset, int64_t length);
#endif
