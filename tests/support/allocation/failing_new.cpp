/*
 * Replaces the program's operator new and delete so that one chosen allocation fails. The forms of
 * new here end in Allocate, which asks FailsNow before calling malloc. The countdown is shared by
 * the whole program, so a second FailingAllocation would overwrite the first one's count.
 */
#include "tests/support/allocation/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> countdown{-1};  // allocations before the one that fails; -1: none fails
std::atomic<bool> fired{false};

// Whether this allocation is the one that fails.
bool FailsNow() {
  long left = countdown.load();
  // A failed exchange reloads left, so threads never share a number. From 2 the count runs 2, 1,
  // 0, and the caller that sees 0 fails.
  while (left >= 0 && !countdown.compare_exchange_weak(left, left - 1)) {
  }
  if (left != 0) return false;
  fired = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (FailsNow()) return nullptr;
  // malloc(0) may return null, which would look like a failure.
  return std::malloc(size ? size : 1);
}

}  // namespace

FailingAllocation::FailingAllocation(long n) {
  fired = false;
  countdown = n;
}

FailingAllocation::~FailingAllocation() { countdown = -1; }

bool FailingAllocation::Fired() const { return fired.load(); }

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
