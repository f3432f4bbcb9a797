#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "tools/platform/platform.h"

namespace platform {

// No worker processes here: the batch runs its scenes one at a time in this process.
bool RunWorkers(const std::vector<std::vector<std::string>>&, int,
                const std::function<void(size_t, const WorkerOutput&)>&) {
  return false;
}

// Nor copies of a process: the work runs in this one.
bool RunInCopy(const std::function<int(std::FILE*)>&, WorkerOutput&) { return false; }

TimeLimit::TimeLimit(unsigned) {}
TimeLimit::~TimeLimit() {}

void EndWithParent() {}

uint64_t PhysicalMemory() { return 0; }
bool LimitMemory(uint64_t) { return false; }

NoCoreFiles::NoCoreFiles() {}
NoCoreFiles::~NoCoreFiles() {}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

}  // namespace platform
#endif
