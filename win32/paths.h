// Path conventions of the platform: the separator the system joins with, and the ones it
// splits at (both "\" and "/", so that names kept with either work).
#pragma once

#include <cstring>

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last separator in s, or nullptr.
inline const char* LastPathSeparator(const char* s) {
  const char* last = nullptr;
  for (; s && *s; ++s)
    if (IsPathSeparator(*s)) last = s;
  return last;
}
