// What the tool needs of the operating system beyond the C++ library: running copies of itself
// as worker processes, and the console. POSIX (posix.cpp) runs workers with posix_spawn;
// Windows (windows.cpp) has no workers, and the batch runs its scenes one at a time in the
// tool's own process instead.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What one worker process left.
struct WorkerOutput {
  int status = -1;      // its exit status; -1 when it did not end normally
  std::string out;      // its standard output
  std::string err;      // its standard error
  std::string problem;  // why it could not run or how it ended (a signal), else empty
};

// Whether RunWorkers is available here.
bool CanRunWorkers();

// Runs this program once per entry of jobs (each entry is the arguments after the program's
// name), at most `parallel` at a time, with an empty standard input. done(i, output) is called
// in the calling thread as each one ends, in the order they end.
void RunWorkers(const std::vector<std::vector<std::string>>& jobs, int parallel,
                const std::function<void(size_t, const WorkerOutput&)>& done);

// Whether the stream is a terminal (for a progress bar).
bool IsTerminal(std::FILE* stream);
// Sets a standard stream to binary (no line-end translation), where the platform has a
// difference.
void SetBinary(std::FILE* stream);

// The number of processors, at least 1.
int ProcessorCount();

}  // namespace platform
