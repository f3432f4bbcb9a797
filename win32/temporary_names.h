// The unique part of a temporary file's name, for the files written beside their targets and
// renamed over them when complete.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Eight hex digits, new at every call: mixed from the clock, the process (the address of a
// static, which differs between processes), a count of the calls and the caller's attempt.
// Two names may still meet: the caller creates its file exclusively and tries again.
inline std::string UniqueNamePart(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const int here = 0;
  const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t mix = now * 0x9E3779B97F4A7C15ull ^ uint64_t(reinterpret_cast<uintptr_t>(&here)) ^
                 (uint64_t(counter++) << 32) ^ uint64_t(attempt);
  mix ^= mix >> 29;
  char unique[16];
  std::snprintf(unique, sizeof unique, "%08x", unsigned(mix & 0xFFFFFFFFu));
  return unique;
}
