// Large pages for large buffers with madvise where the system has transparent huge pages.
#include "win32/memory_hints.h"

#include <sys/mman.h>

#include <cstdint>

extern "C" void AdviseLargePages(void* data, size_t size) {
#if defined(MADV_HUGEPAGE)
  // Only the whole large pages inside the buffer: the pages at its ends hold other memory too.
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data, (void)size;
#endif
}
