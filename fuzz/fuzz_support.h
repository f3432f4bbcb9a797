// What the reader fuzz targets share.
#pragma once

#include <cstdio>

#include "win32/host_hooks.h"

// The records' message boxes and debugger output answered quietly, and the standard output (the
// summaries) sent nowhere: libFuzzer reports on stderr.
inline void Silence() {
  static const bool done = [] {
    win32::SetMessageSink([](HWND, const char*, const char*, UINT) { return IDOK; });
    win32::SetDebugSink([](const char*) {});
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)done;
}
