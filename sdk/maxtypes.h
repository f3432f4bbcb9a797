// Host value types: time, intervals, class identifiers, growable tables.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

#include "sdk/maxapi.h"

using TimeValue = int;  // ticks
constexpr TimeValue TIME_TICKSPERSEC = 4800;
constexpr TimeValue TIME_NegInfinity = INT_MIN;
constexpr TimeValue TIME_PosInfinity = INT_MAX;

class Interval {
 public:
  Interval() = default;
  Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
  TimeValue Start() const { return start; }
  TimeValue End() const { return end; }
  void Set(TimeValue s, TimeValue e) {
    start = s;
    end = e;
  }
  bool operator==(const Interval& o) const { return start == o.start && end == o.end; }

 private:
  TimeValue start = 0;
  TimeValue end = 0;
};
#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)

using SClass_ID = ULONG;

class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : a(a), b(b) {}
  constexpr ULONG PartA() const { return a; }
  constexpr ULONG PartB() const { return b; }
  constexpr bool operator==(const Class_ID& o) const { return a == o.a && b == o.b; }
  constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }

 private:
  ULONG a = 0xFFFFFFFF;
  ULONG b = 0xFFFFFFFF;
};

// Growable table of plain values, allocated with the host's allocator (malloc family) so that
// tables handed between modules can be released by either side with zfree.
template <class T>
class Tab {
 public:
  Tab() = default;
  Tab(const Tab& o) { *this = o; }
  Tab& operator=(const Tab& o) {
    if (this != &o) {
      SetCount(o.count);
      if (count) std::memcpy(items, o.items, sizeof(T) * count);
    }
    return *this;
  }
  ~Tab() { std::free(items); }

  int Count() const { return count; }
  bool SetCount(int n) {
    if (n < 0) return false;
    if (n > capacity && !Resize(n)) return false;
    count = n;
    return true;
  }
  bool Resize(int n) {
    if (n < count) n = count;
    void* p = std::realloc(items, sizeof(T) * (n ? n : 1));
    if (!p) return false;
    items = static_cast<T*>(p);
    capacity = n;
    return true;
  }
  // Appends n items from p; returns the index of the first one, or -1 without memory.
  int Append(int n, const T* p) {
    int at = count;
    if (!SetCount(count + n)) return -1;
    std::memcpy(items + at, p, sizeof(T) * n);
    return at;
  }
  T& operator[](int i) { return items[i]; }
  const T& operator[](int i) const { return items[i]; }
  T* Addr(int i) { return items + i; }
  // Releases the storage; the table is empty afterwards.
  void Free() {
    std::free(items);
    items = nullptr;
    count = capacity = 0;
  }

 private:
  T* items = nullptr;
  int count = 0;
  int capacity = 0;
};

// Releases memory handed out by the host or a plug-in (buffers, tables).
inline void zfree(void* p) { std::free(p); }
template <class T>
void zfree(Tab<T>& t) {
  t.Free();
}
