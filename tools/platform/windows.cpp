#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tools/platform/platform.h"

namespace platform {

namespace {

// A running worker: its process, and the threads that read its two output pipes (a pipe has
// no wait of its own that WaitForMultipleObjects could join).
struct Running {
  size_t job = 0;
  HANDLE process = nullptr;
  std::thread out, err;
  WorkerOutput output;
  int termination = 0;  // the termination signal that ended it, 0 for none
};

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? text : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return "";
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

// One argument as the C runtime's command line parser reads it back (CommandLineToArgvW's
// rules: backslashes are literal unless they precede a quote).
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

// Every worker belongs to one job object that ends them all when this process ends, however it
// ends (the last handle to the job closes with it).
HANDLE WorkerJob() {
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectA(nullptr, nullptr);
    if (!j) return j;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return j;
  }();
  return job;
}

// What a process's exit code says of its end: a crash (an exception, or abort, whose exit code
// the C runtime makes 3) by its name; a termination (128 + the signal, or Ctrl+C's status).
struct Ending {
  std::string crash;
  int termination = 0;
};

Ending EndingOf(DWORD code) {
  struct Named {
    DWORD code;
    const char* name;
  };
  static const Named kExceptions[] = {
      {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
      {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
      {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
      {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW"},
      {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
      {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION"},
      {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
      {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
      {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"},
      {0xC0000374, "STATUS_HEAP_CORRUPTION"},
  };
  Ending e;
  if (code == 3) e.crash = "SIGABRT";
  for (const Named& n : kExceptions)
    if (code == n.code) e.crash = n.name;
  if (e.crash.empty() && code >= 0xC0000000 && code != STATUS_CONTROL_C_EXIT) {
    char name[32];
    std::snprintf(name, sizeof name, "exception 0x%08lX", static_cast<unsigned long>(code));
    e.crash = name;
  }
  if (code == STATUS_CONTROL_C_EXIT) e.termination = SIGINT;
  for (int signal : TerminationSignals())
    if (code == DWORD(128 + signal)) e.termination = signal;
  return e;
}

// Reads the pipe to its end into text, then closes it.
std::thread Reader(HANDLE pipe, std::string& text) {
  return std::thread([pipe, &text] {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    CloseHandle(pipe);
  });
}

// A pipe whose write end a started program inherits and whose read end stays here.
bool OpenPipe(HANDLE& read, HANDLE& write, std::string& problem) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    problem = "no pipe: " + SystemMessage(GetLastError());
    return false;
  }
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Starts program with the command line and the standard handles given (inheritable), in the
// workers' job; false (with problem) when it cannot be started.
bool Start(const std::string& program, std::string commandLine, HANDLE in, HANDLE out, HANDLE err, HANDLE& process,
           std::string& problem) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  // Started suspended, so that it runs only once it is in the job.
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &info)) {
    problem = program + " could not be started: " + SystemMessage(GetLastError());
    return false;
  }
  if (HANDLE job = WorkerJob()) AssignProcessToJobObject(job, info.hProcess);
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  process = info.hProcess;
  return true;
}

// The worker's end: its exit status, or how it ended.
void Finish(Running& r) {
  WaitForSingleObject(r.process, INFINITE);
  if (r.out.joinable()) r.out.join();
  if (r.err.joinable()) r.err.join();
  DWORD code = 0;
  GetExitCodeProcess(r.process, &code);
  CloseHandle(r.process);
  const Ending e = EndingOf(code);
  if (!e.crash.empty()) {
    r.output.crash = e.crash;
    r.output.problem = "the worker process crashed (" + e.crash + ")";
  } else if (e.termination) {
    r.termination = e.termination;
    r.output.problem = "the worker process ended by signal " + std::to_string(e.termination);
  } else {
    r.output.status = int(code);
  }
}

// The event that tells the processes this one starts to stop, as SIGTERM does on POSIX: its
// handle is inherited, and named to them in their environment.
constexpr const char* kStopEvent = "TARVOLD_STOP_EVENT";

HANDLE StopEvent() {
  static HANDLE event = [] {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE e = CreateEventA(&inherit, TRUE, FALSE, nullptr);
    if (e) SetEnvironmentVariableA(kStopEvent, std::to_string(uintptr_t(e)).c_str());
    return e;
  }();
  return event;
}

// How long workers get to end by themselves after a termination (they are told through the
// stop event, and see Ctrl+C themselves from the console they share), before they are ended.
constexpr DWORD kGraceMilliseconds = 10000;

using Starter = std::function<bool(size_t job, Running& r)>;

// Runs `count` jobs, each started by start, at most `parallel` at a time; ended(r) is called in
// the calling thread as each one ends, in the order they end.
void Supervise(size_t count, int parallel, const Starter& start, const std::function<void(Running&)>& ended) {
  StopEvent();  // made before the first start, which inherits it
  const size_t most = size_t(std::clamp(parallel, 1, int(MAXIMUM_WAIT_OBJECTS)));
  std::vector<std::unique_ptr<Running>> running;
  size_t next = 0;
  bool stopping = false;
  DWORD stoppedAt = 0;
  while ((next < count && !stopping) || !running.empty()) {
    if (!stopping && TerminationRequested()) {
      stopping = true;
      stoppedAt = GetTickCount();
      SetEvent(StopEvent());
    }
    // Past the grace, the workers still running are ended; each leaves its targets as they
    // were, and its temporary files are removed from what it reported.
    if (stopping && GetTickCount() - stoppedAt > kGraceMilliseconds)
      for (const auto& r : running) TerminateProcess(r->process, DWORD(128 + SIGTERM));
    while (!stopping && next < count && running.size() < most) {
      auto r = std::make_unique<Running>();
      r->job = next;
      if (!start(next++, *r)) {
        ended(*r);
        continue;
      }
      running.push_back(std::move(r));
    }
    if (running.empty()) continue;
    std::vector<HANDLE> processes;
    for (const auto& r : running) processes.push_back(r->process);
    const DWORD woke = WaitForMultipleObjects(DWORD(processes.size()), processes.data(), FALSE, 100);
    if (woke >= WAIT_OBJECT_0 + processes.size()) continue;  // the time is up: look again
    std::unique_ptr<Running> finished = std::move(running[woke - WAIT_OBJECT_0]);
    running.erase(running.begin() + std::ptrdiff_t(woke - WAIT_OBJECT_0));
    Finish(*finished);
    ended(*finished);
  }
}

}  // namespace

bool RunWorkers(const std::vector<std::vector<std::string>>& jobs, int parallel,
                const std::function<void(size_t, const WorkerOutput&)>& done) {
  const std::string program = ProgramPath();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const Starter spawn = [&](size_t i, Running& r) {
    if (program.empty()) {
      r.output.problem = "the program's own file cannot be found: " + SystemMessage(GetLastError());
      return false;
    }
    std::string line = Quoted(program);
    for (const std::string& a : jobs[i]) line += " " + Quoted(a);
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!OpenPipe(outRead, outWrite, r.output.problem)) return false;
    if (!OpenPipe(errRead, errWrite, r.output.problem)) {
      CloseHandle(outRead);
      CloseHandle(outWrite);
      return false;
    }
    HANDLE none =
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    const bool started = Start(program, line, none, outWrite, errWrite, r.process, r.output.problem);
    // Only the worker holds the write ends now: its end is the pipes' end. (The next worker
    // starts after these are closed, so it inherits none of them.)
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (none != INVALID_HANDLE_VALUE) CloseHandle(none);
    if (!started) {
      CloseHandle(outRead);
      CloseHandle(errRead);
      return false;
    }
    r.out = Reader(outRead, r.output.out);
    r.err = Reader(errRead, r.output.err);
    return true;
  };
  Supervise(jobs.size(), parallel, spawn, [&](Running& r) { done(r.job, r.output); });
  return true;
}

namespace {

// What a copy is told in its environment: the handles of its report pipe and of this
// process's standard output and error, "REPORT OUT ERR" (0 for none).
constexpr const char* kCopyHandles = "TARVOLD_COPY_HANDLES";

// An inheritable duplicate of handle, or null.
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!handle || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// In the copy: puts the standard stream fd back on the handle this process was told of.
void Restore(int fd, DWORD which, HANDLE handle) {
  std::fflush(fd == 1 ? stdout : stderr);
  if (!handle) return;
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (opened < 0) return;
  _dup2(opened, fd);
  _close(opened);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// In a copy, does the work and ends the process with its status; else returns.
void RunAsCopy(const std::function<int(std::FILE*)>& work) {
  const char* told = std::getenv(kCopyHandles);
  if (!told || !*told) return;
  unsigned long long report = 0, out = 0, err = 0;
  const bool read = std::sscanf(told, "%llu %llu %llu", &report, &out, &err) == 3;
  // Whatever this copy starts is no copy.
  SetEnvironmentVariableA(kCopyHandles, nullptr);
  _putenv((std::string(kCopyHandles) + "=").c_str());
  HANDLE pipe = reinterpret_cast<HANDLE>(uintptr_t(report));
  if (!read || GetFileType(pipe) != FILE_TYPE_PIPE) return;  // not one of ours: a process of its own
  // Until here its output went nowhere: the process that made it has said all this already.
  Restore(1, STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(uintptr_t(out)));
  Restore(2, STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(uintptr_t(err)));
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(pipe), _O_BINARY | _O_WRONLY);
  std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  const int status = stream ? work(stream) : 1;
  if (stream) std::fclose(stream);
  std::fflush(nullptr);
  // Ended from outside: by that signal, as the process that made it would have been.
  if (TerminationRequested()) {
    const TerminationAllowed now;
  }
  std::_Exit(status);
}

}  // namespace

// No fork here: the copy is this program run again with the same command line, its output
// going nowhere until it reaches this call, where it does the work instead.
bool RunInCopy(const std::function<int(std::FILE*)>& work, WorkerOutput& output) {
  RunAsCopy(work);
  const std::string program = ProgramPath();
  if (program.empty()) return false;
  std::fflush(nullptr);
  bool started = false;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const Starter copy = [&](size_t, Running& r) {
    HANDLE reportRead, reportWrite;
    if (!OpenPipe(reportRead, reportWrite, r.output.problem)) return false;
    HANDLE in = Inheritable(GetStdHandle(STD_INPUT_HANDLE));
    HANDLE out = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    HANDLE err = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    HANDLE none = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    const std::string told = std::to_string(uintptr_t(reportWrite)) + " " + std::to_string(uintptr_t(out)) + " " +
                             std::to_string(uintptr_t(err));
    SetEnvironmentVariableA(kCopyHandles, told.c_str());
    started = Start(program, GetCommandLineA(), in ? in : none, none, none, r.process, r.output.problem);
    SetEnvironmentVariableA(kCopyHandles, nullptr);
    for (HANDLE h : {reportWrite, in, out, err})
      if (h) CloseHandle(h);
    if (none != INVALID_HANDLE_VALUE) CloseHandle(none);
    if (!started) {
      CloseHandle(reportRead);
      return false;
    }
    r.out = Reader(reportRead, r.output.out);
    return true;
  };
  Supervise(1, 1, copy, [&](Running& r) {
    output = std::move(r.output);
    if (r.termination) NoteTermination(r.termination);
  });
  return started;
}

namespace {

// Ends the process at once with the exception's code as its exit status, which the waiting
// process reads as the crash.
LONG WINAPI EndByException(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

LPTOP_LEVEL_EXCEPTION_FILTER savedFilter = nullptr;

}  // namespace

// A crash shows no error dialog and starts no debugger (Windows Error Reporting, Wine's
// winedbg, which would wait for ever): the process ends with the exception's code, and the
// crash is reported as the file's fault.
NoCoreFiles::NoCoreFiles() {
  saved = SetErrorMode(0);
  SetErrorMode(UINT(saved) | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  savedFilter = SetUnhandledExceptionFilter(EndByException);
  lowered = true;
}

NoCoreFiles::~NoCoreFiles() {
  if (!lowered) return;
  SetUnhandledExceptionFilter(savedFilter);
  SetErrorMode(UINT(saved));
}

// No time limit here (the workers' and the copy's reads run to their end).
TimeLimit::TimeLimit(unsigned) {}
TimeLimit::~TimeLimit() {}

// The job object ends the workers and the copy with the process that started them.
void EndWithParent() {}

uint64_t PhysicalMemory() { return 0; }
bool LimitMemory(uint64_t) { return false; }

void WatchForStop() {
  const char* told = std::getenv(kStopEvent);
  if (!told || !*told) return;
  HANDLE event = reinterpret_cast<HANDLE>(uintptr_t(std::strtoull(told, nullptr, 10)));
  // What this process starts gets an event of its own.
  SetEnvironmentVariableA(kStopEvent, nullptr);
  _putenv((std::string(kStopEvent) + "=").c_str());
  DWORD flags = 0;
  if (!event || !GetHandleInformation(event, &flags)) return;
  std::thread([event] {
    if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) NoteTermination(SIGTERM);
  }).detach();
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

namespace {
constexpr const char* kCopyInput = "TARVOLD_COPY_INPUT";
}  // namespace

CopyInput::CopyInput(const std::string& file) { SetEnvironmentVariableA(kCopyInput, file.c_str()); }
CopyInput::~CopyInput() { SetEnvironmentVariableA(kCopyInput, nullptr); }

std::string CopyInputFile() {
  const char* told = std::getenv(kCopyInput);
  std::string file = told ? told : "";
  // Whatever this process starts is told nothing.
  SetEnvironmentVariableA(kCopyInput, nullptr);
  _putenv((std::string(kCopyInput) + "=").c_str());
  return file;
}

}  // namespace platform
#endif
