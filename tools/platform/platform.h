// What the tool needs of the operating system beyond the C++ library: running copies of itself
// as worker processes, the console, and the signals that end a run (termination.cpp). POSIX
// (posix.cpp) runs workers with posix_spawn and copies of the running process with fork;
// Windows (windows.cpp) runs workers with CreateProcess, in a job object that ends them with
// the tool, and has no copies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// What one worker process left.
struct WorkerOutput {
  int status = -1;      // its exit status; -1 when it did not end normally
  std::string out;      // its standard output
  std::string err;      // its standard error
  std::string problem;  // why it could not run or how it ended (a signal), else empty
  // The signal that ended it when the process brought it on itself ("SIGSEGV", "SIGABRT",
  // SIGBUS, SIGFPE, SIGILL...; on Windows the exception, "EXCEPTION_ACCESS_VIOLATION", or
  // "SIGABRT" for abort): it crashed. Empty otherwise, also when it was ended from outside (a
  // termination signal, SIGKILL).
  std::string crash;
  // It was ended by its TimeLimit.
  bool timedOut = false;
};

// Runs this program once per entry of jobs (each entry is the arguments after the program's
// name), at most `parallel` at a time, with an empty standard input. done(i, output) is called
// in the calling thread as each one ends, in the order they end. True once all have ended.
bool RunWorkers(const std::vector<std::vector<std::string>>& jobs, int parallel,
                const std::function<void(size_t, const WorkerOutput&)>& done);

// Runs work in a copy of this process made for it and waits for it as RunWorkers waits for a
// worker: what work writes to report comes back in output.out, and what it returns is the
// copy's exit status. The copy has this process's standard streams (output.err stays empty).
// A termination signal noted here ends the copy too, and a copy ended by one ends this run
// too: it is noted here as if this process had received it. False, without running work, where
// no copy can be made (the system has no room for another process). On Windows the copy is this
// program started again with the same command line: its output goes nowhere until it reaches
// this call, where it does the work and ends.
bool RunInCopy(const std::function<int(std::FILE* report)>& work, WorkerOutput& output);

// While it lives, a crash of this process leaves no core file: for reading a file with a
// library that may crash on it, which is then reported as the file's fault.
class NoCoreFiles {
 public:
  NoCoreFiles();
  ~NoCoreFiles();
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;

 private:
  unsigned long long saved = 0;
  bool lowered = false;
};

// While it lives, this process is ended once `seconds` have passed (0: no limit), whatever it is
// doing: for a read that may never end, in a worker or a copy, whose waiting process then sees
// WorkerOutput::timedOut. No limit on Windows.
class TimeLimit {
 public:
  explicit TimeLimit(unsigned seconds);
  ~TimeLimit();
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;
};

// A worker or a copy ends with the process that started it: when that one is gone (killed,
// even by SIGKILL), this one gets SIGTERM, which ends it as a termination signal does (nothing
// of its work is put in place). Called once, at the start of a worker and of a copy; nothing
// on Windows, where the job object of the workers ends them with their parent.
void EndWithParent();

// The machine's physical memory in bytes; 0 where it is not known.
uint64_t PhysicalMemory();

// Limits the memory this process may take to about `bytes` (0: no limit), for a worker or a
// copy: an export that needs more then runs out of memory (and fails, saying so) instead of
// taking the machine's. The address space is limited, which holds more than memory in use:
// kMemoryLimitSlack is added for what is reserved but not used (thread stacks). False where no
// limit is set (Windows; under AddressSanitizer, whose shadow memory no limit fits).
constexpr uint64_t kMemoryLimitSlack = uint64_t(2) << 30;
bool LimitMemory(uint64_t bytes);

// A file that holds what this process read from its standard input, told to the copies of it
// that RunInCopy starts while this lives, for them to read in its place: on Windows a copy is
// this program started again, and what was read cannot be read again. (A fork's copy has read
// it already: nothing is told there.)
class CopyInput {
 public:
  explicit CopyInput(const std::string& file);
  ~CopyInput();
  CopyInput(const CopyInput&) = delete;
  CopyInput& operator=(const CopyInput&) = delete;
};
// In such a copy, the file it was told of; empty otherwise.
std::string CopyInputFile();

// Whether the stream is a terminal (for a progress bar).
bool IsTerminal(std::FILE* stream);
// Sets a standard stream to binary (no line-end translation), where the platform has a
// difference.
void SetBinary(std::FILE* stream);

// The signals that end a run from outside: Ctrl-C, SIGTERM, SIGHUP, and SIGPIPE (the reader of
// the standard output has gone). While a TerminationGuard lives such a signal is noted instead
// of ending the process at once, so that the work in hand can stop at its next safe point and
// leave no temporary file; when the last guard goes, the process ends by the signal noted, as
// it would have. Without a guard a signal acts at once. A signal that the process was started
// with ignored stays ignored.
class TerminationGuard {
 public:
  TerminationGuard();
  ~TerminationGuard();
  TerminationGuard(const TerminationGuard&) = delete;
  TerminationGuard& operator=(const TerminationGuard&) = delete;
};

// Within a guard, lets a termination act at once while it lives: for a wait that holds no file,
// such as reading the standard input.
class TerminationAllowed {
 public:
  TerminationAllowed();
  ~TerminationAllowed();
  TerminationAllowed(const TerminationAllowed&) = delete;
  TerminationAllowed& operator=(const TerminationAllowed&) = delete;

 private:
  int saved;
};

// Whether a termination signal has been noted.
bool TerminationRequested();

// Notes a termination signal as if this process had received it (the platform's own files:
// a process it ran ended by one).
void NoteTermination(int signal);

// The termination signals this platform has (the platform's own files).
std::span<const int> TerminationSignals();

// Windows: in a worker or a copy, notes SIGTERM once the process that started it is ended
// (it has no signals to send); nothing elsewhere (the platform's own files).
void WatchForStop();

}  // namespace platform
