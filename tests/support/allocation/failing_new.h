// Allocation failures on purpose, for the paths that must survive running out of memory. A
// program linked with this library (tarvold_failing_new, POSIX) gets a replacement operator
// new: while a FailingAllocation lives, the allocation number `n` through operator new from its
// start (counted from 0) fails: std::bad_alloc, or null from the nothrow forms. Every other
// allocation succeeds, as when memory comes back once the failing work has let go of it.
#pragma once

class FailingAllocation {
 public:
  explicit FailingAllocation(long n);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the allocation numbered n was reached (and failed).
  bool Fired() const;
};
