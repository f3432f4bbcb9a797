// Work of a load shared by several threads.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

// Runs work() on up to threads threads at once, the calling one among them (fewer when the
// system starts no more), and returns when each has returned.
template <class Work>
void RunOnThreads(size_t threads, const Work& work) {
  std::vector<std::thread> helpers;
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones there are do the work.
  }
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace host
