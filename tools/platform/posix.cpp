#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/platform/platform.h"

extern char** environ;

namespace platform {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The variable that gives a worker the process id of the process that started it.
constexpr const char* kParentVariable = "TARVOLD_WORKER_PARENT";

// SIGTERM once the parent is gone; at once when it went before this was asked for (the
// process was then handed to another parent).
void TermWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) raise(SIGTERM);
}

// This process's environment for a worker: the same, with the parent's process id.
std::vector<std::string> WorkerEnvironment() {
  std::vector<std::string> variables;
  const std::string prefix = std::string(kParentVariable) + "=";
  for (char** v = environ; v && *v; ++v)
    if (std::strncmp(*v, prefix.c_str(), prefix.size()) != 0) variables.push_back(*v);
  variables.push_back(prefix + std::to_string(getpid()));
  return variables;
}

// A running worker: its process and the read ends of its output pipes (-1 once drained, or
// for a stream it shares with this process).
struct Running {
  size_t job;
  pid_t pid;
  int out;
  int err;
  WorkerOutput output;
  int signal = 0;  // the signal that ended it, 0 when it exited
};

// Starts job i with the signal mask `mask` into r; false (with r.output.problem) when it
// cannot be started.
using Starter = std::function<bool(size_t job, const sigset_t& mask, Running& r)>;

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), size_t(n)) : std::string();
}

void CloseBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

// The termination signals, held back while the batch is between its waits.
sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : TerminationSignals()) sigaddset(&set, signal);
  return set;
}

// A pipe whose ends are closed in a program the process starts; false (with r.output.problem)
// when there is none.
bool OpenPipe(int fds[2], Running& r) {
  if (pipe2(fds, O_CLOEXEC) == 0) return true;
  r.output.problem = std::string("no pipe: ") + std::strerror(errno);
  return false;
}

// "SIGSEGV"; "signal 40" for one without a name.
std::string SignalName(int signal) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 32)
  if (const char* name = sigabbrev_np(signal)) return std::string("SIG") + name;
#endif
  return "signal " + std::to_string(signal);
}

// Starts a worker with the signal mask `mask`; false (with output.problem) when it cannot be
// started.
bool Start(const std::string& program, const std::vector<std::string>& args, const sigset_t& mask, Running& r) {
  int out[2], err[2];
  if (!OpenPipe(out, r)) return false;
  if (!OpenPipe(err, r)) {
    CloseBoth(out);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The worker gets the default action for a closed pipe, whatever this process chose.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables = WorkerEnvironment();
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const int failed = posix_spawn(&r.pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  close(err[1]);
  if (failed) {
    r.output.problem = program + " could not be started: " + std::strerror(failed);
    close(out[0]);
    close(err[0]);
    return false;
  }
  r.out = out[0];
  r.err = err[0];
  return true;
}

// Reads what is there from fd into text; closes it and sets it to -1 at its end.
void Drain(int& fd, std::string& text) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    text.append(buffer, size_t(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    close(fd);
    fd = -1;
  }
}

void Finish(Running& r) {
  int raw = 0;
  while (waitpid(r.pid, &raw, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(raw)) {
    r.output.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    r.signal = WTERMSIG(raw);
    r.output.problem = std::string("the worker process ended by signal ") + std::to_string(r.signal) + " (" +
                       strsignal(r.signal) + ")";
    for (int crash : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
      if (r.signal == crash) r.output.crash = SignalName(r.signal);
    r.output.timedOut = r.signal == SIGALRM;
  }
}

// Runs `count` jobs, each started by start, at most `parallel` at a time; ended(r) is called in
// the calling thread as each one ends, in the order they end.
void Supervise(size_t count, int parallel, const Starter& start, const std::function<void(Running&)>& ended) {
  // A termination signal is taken only inside ppoll, so that none slips in between the check
  // and the wait; the workers start with the signal mask of the caller.
  const sigset_t termination = TerminationSet();
  sigset_t callers;
  pthread_sigmask(SIG_BLOCK, &termination, &callers);
  std::vector<Running> running;
  size_t next = 0;
  bool stopping = false;
  while ((next < count && !stopping) || !running.empty()) {
    // Ended from outside: the running workers are ended too (each leaves its targets as they
    // were), and no new one starts.
    if (!stopping && TerminationRequested()) {
      stopping = true;
      for (const Running& r : running) kill(r.pid, SIGTERM);
    }
    while (!stopping && next < count && int(running.size()) < std::max(parallel, 1)) {
      Running r{next, -1, -1, -1, {}};
      if (!start(next++, callers, r)) {
        ended(r);
        continue;
      }
      running.push_back(std::move(r));
    }
    if (running.empty()) continue;
    std::vector<pollfd> fds;
    for (const Running& r : running) {
      if (r.out >= 0) fds.push_back({r.out, POLLIN, 0});
      if (r.err >= 0) fds.push_back({r.err, POLLIN, 0});
    }
    if (ppoll(fds.data(), fds.size(), nullptr, &callers) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (Running& r : running) {
        if (r.out == p.fd)
          Drain(r.out, r.output.out);
        else if (r.err == p.fd)
          Drain(r.err, r.output.err);
      }
    }
    // A worker whose pipes are both at their end has ended (or soon will).
    for (size_t i = 0; i < running.size();) {
      Running& r = running[i];
      if (r.out >= 0 || r.err >= 0) {
        ++i;
        continue;
      }
      Finish(r);
      Running finished = std::move(r);
      running.erase(running.begin() + std::ptrdiff_t(i));
      ended(finished);
    }
  }
  pthread_sigmask(SIG_SETMASK, &callers, nullptr);
}

}  // namespace

bool RunWorkers(const std::vector<std::vector<std::string>>& jobs, int parallel,
                const std::function<void(size_t, const WorkerOutput&)>& done) {
  const std::string program = ProgramPath();
  const Starter spawn = [&](size_t i, const sigset_t& mask, Running& r) {
    if (program.empty()) {
      r.output.problem = "the program's own file cannot be found (/proc/self/exe)";
      return false;
    }
    return Start(program, jobs[i], mask, r);
  };
  Supervise(jobs.size(), parallel, spawn, [&](Running& r) { done(r.job, r.output); });
  return true;
}

bool RunInCopy(const std::function<int(std::FILE* report)>& work, WorkerOutput& output) {
  // Nothing buffered is written twice, by this process and by the copy.
  std::fflush(nullptr);
  bool started = false;
  const pid_t parent = getpid();
  const Starter copy = [&](size_t, const sigset_t& mask, Running& r) {
    int out[2];
    if (!OpenPipe(out, r)) return false;
    r.pid = fork();
    if (r.pid == 0) {
      // The copy: back to the caller's signal mask, its report into the pipe; it ends with
      // this process.
      pthread_sigmask(SIG_SETMASK, &mask, nullptr);
      TermWithParent(parent);
      close(out[0]);
      std::FILE* report = fdopen(out[1], "wb");
      const int status = report ? work(report) : 1;
      if (report) std::fclose(report);
      std::fflush(nullptr);
      // Ended from outside: by that signal, as this process would have been.
      if (TerminationRequested()) {
        const TerminationAllowed now;
      }
      _exit(status);
    }
    close(out[1]);
    if (r.pid < 0) {
      close(out[0]);
      return false;
    }
    started = true;
    r.out = out[0];
    return true;
  };
  Supervise(1, 1, copy, [&](Running& r) {
    output = std::move(r.output);
    const sigset_t termination = TerminationSet();
    if (r.signal != 0 && sigismember(&termination, r.signal)) NoteTermination(r.signal);
  });
  return started;
}

NoCoreFiles::NoCoreFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur == 0) return;
  saved = limit.rlim_cur;
  limit.rlim_cur = 0;
  lowered = setrlimit(RLIMIT_CORE, &limit) == 0;
}

NoCoreFiles::~NoCoreFiles() {
  rlimit limit{};
  if (!lowered || getrlimit(RLIMIT_CORE, &limit) != 0) return;
  limit.rlim_cur = rlim_t(saved);
  setrlimit(RLIMIT_CORE, &limit);
}

void WatchForStop() {}  // workers get SIGTERM

TimeLimit::TimeLimit(unsigned seconds) {
  if (seconds == 0) return;
  signal(SIGALRM, SIG_DFL);  // the default action: the process ends
  alarm(seconds);
}

TimeLimit::~TimeLimit() { alarm(0); }

uint64_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

bool LimitMemory(uint64_t bytes) {
  if (bytes == 0 || kAddressSanitizer) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  const rlim_t wanted = rlim_t(bytes + kMemoryLimitSlack);
  if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) return false;  // a lower limit holds already
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

void EndWithParent() {
  const char* parent = std::getenv(kParentVariable);
  if (parent && *parent) TermWithParent(pid_t(std::atol(parent)));
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void SetBinary(std::FILE*) {}

CopyInput::CopyInput(const std::string&) {}
CopyInput::~CopyInput() {}
std::string CopyInputFile() { return {}; }

}  // namespace platform
#endif
