// Hints about large buffers to the system's memory manager. Hints only: nothing here fails,
// and the buffer behaves the same with or without them.
#pragma once

#include <cstddef>

#include "win32/windows.h"

#if defined(_WIN32)
// Large pages need a privilege on Windows that a user's process has not: the hint is dropped.
inline void AdviseLargePages(void*, size_t) {}
#else
// Asks for the whole large pages inside [data, data + size) to be given at once on their first
// use, instead of a small page at a time: a large buffer that is filled once then takes far
// fewer page faults, and is given back faster. For memory that will all be written.
extern "C" WINAPI_EXPORT void AdviseLargePages(void* data, size_t size);
#endif
