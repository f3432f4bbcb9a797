#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <thread>

#include "tools/platform/platform.h"

namespace platform {

// No worker processes here: the batch runs its scenes one at a time in this process.
bool CanRunWorkers() { return false; }

void RunWorkers(const std::vector<std::vector<std::string>>& jobs, int,
                const std::function<void(size_t, const WorkerOutput&)>& done) {
  for (size_t i = 0; i < jobs.size(); ++i) {
    WorkerOutput output;
    output.problem = "worker processes are not available on this platform";
    done(i, output);
  }
}

// Nor copies of a process: the work runs in this one.
bool RunInCopy(const std::function<int(std::FILE*)>&, WorkerOutput&) { return false; }

NoCoreFiles::NoCoreFiles() {}
NoCoreFiles::~NoCoreFiles() {}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

int ProcessorCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

}  // namespace platform
#endif
