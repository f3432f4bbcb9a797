// A preloaded library (LD_PRELOAD) that makes one output call of a process fail, as a full or
// failing disk would: the Nth call that opens for writing, writes, syncs, closes, renames or
// links a file below a folder returns -1 with a chosen errno. Set by the environment:
//   TARVOLD_FAULT_DIR    the folder whose files count (absolute)
//   TARVOLD_FAULT_AT     the number of the call that fails, from 1 (none when unset or 0); a
//                        list ("5,6") makes each of those calls fail
//   TARVOLD_FAULT_ERRNO  the errno it fails with (default ENOSPC)
//   TARVOLD_FAULT_LOG    a file that receives one line per counted call: "N call path"
//   TARVOLD_FAULT_SIGNAL with it, the Nth call does not fail: it sends this signal to the
//                        process itself, or to its parent with TARVOLD_FAULT_SIGNAL_TO=parent,
//                        logs "N signal PID" (the sender's process id) and goes on
//   TARVOLD_FAULT_SLOW   milliseconds each counted rename waits before it is made: a slow disk,
//                        on which the renames of runs at once interleave
// A failing close still closes the descriptor, as the kernel does.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxFd = 1 << 16;
std::atomic<bool> tracked[kMaxFd];
std::atomic<long> calls{0};

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using IntFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using RenameAtFn = int (*)(int, const char*, int, const char*);
using RenameAt2Fn = int (*)(int, const char*, int, const char*, unsigned);
using LinkAtFn = int (*)(int, const char*, int, const char*, int);

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

bool Below(const char* path) {
  const char* dir = Env("TARVOLD_FAULT_DIR");
  if (!dir || !path) return false;
  std::string full = path;
  if (full.empty()) return false;
  if (full[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = std::string(cwd) + "/" + full;
  }
  const size_t n = std::strlen(dir);
  return full.compare(0, n, dir) == 0 && (full.size() == n || full[n] == '/' || dir[n - 1] == '/');
}

void Log(long number, const char* call, const char* path) {
  const char* log = Env("TARVOLD_FAULT_LOG");
  if (!log) return;
  static const auto realOpen = Real<OpenFn>("open");
  static const auto realWrite = Real<WriteFn>("write");
  static const auto realClose = Real<IntFn>("close");
  const int fd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = std::to_string(number) + " " + call + " " + (path ? path : "") + "\n";
  (void)!realWrite(fd, line.data(), line.size());
  realClose(fd);
}

// Counts one output call; true when it is the one that fails (errno is set then).
bool Fails(const char* call, const char* path) {
  if (const char* slow = Env("TARVOLD_FAULT_SLOW"); slow && std::strcmp(call, "rename") == 0)
    usleep(useconds_t(std::atol(slow) * 1000));
  const long number = ++calls;
  Log(number, call, path);
  const char* at = Env("TARVOLD_FAULT_AT");
  bool listed = false;
  for (const char* p = at; p && *p && !listed; p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : "")
    listed = std::atol(p) == number;
  if (!listed) return false;
  if (const char* signal = Env("TARVOLD_FAULT_SIGNAL")) {
    const char* to = Env("TARVOLD_FAULT_SIGNAL_TO");
    Log(number, "signal", std::to_string(getpid()).c_str());
    kill(to && std::strcmp(to, "parent") == 0 ? getppid() : getpid(), std::atoi(signal));
    return false;
  }
  const char* error = Env("TARVOLD_FAULT_ERRNO");
  errno = error ? std::atoi(error) : ENOSPC;
  return true;
}

bool Tracked(int fd) { return fd >= 0 && fd < kMaxFd && tracked[fd].load(); }

bool Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

int Opened(int fd, const char* path, int flags) {
  if (fd >= 0 && fd < kMaxFd) tracked[fd] = Writes(flags) && Below(path);
  return fd;
}

mode_t ModeOf(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0; }

int DoOpen(const char* realName, const char* path, int flags, mode_t mode) {
  if (Writes(flags) && Below(path) && Fails("open", path)) return -1;
  const auto real = Real<OpenFn>(realName);
  return Opened(real(path, flags, mode), path, flags);
}

int DoOpenAt(const char* realName, int dirfd, const char* path, int flags, mode_t mode) {
  const bool counted = Writes(flags) && (dirfd == AT_FDCWD || (path && path[0] == '/')) && Below(path);
  if (counted && Fails("open", path)) return -1;
  const auto real = Real<OpenAtFn>(realName);
  const int fd = real(dirfd, path, flags, mode);
  if (fd >= 0 && fd < kMaxFd) tracked[fd] = counted;
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpen("open", path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpen("open64", path, flags, mode);
}
int __open_2(const char* path, int flags) { return DoOpen("open", path, flags, 0); }
int __open64_2(const char* path, int flags) { return DoOpen("open64", path, flags, 0); }
int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpenAt("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpenAt("openat64", dirfd, path, flags, mode);
}
int creat(const char* path, mode_t mode) { return DoOpen("open", path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = Real<WriteFn>("write");
  if (Tracked(fd) && Fails("write", nullptr)) return -1;
  return real(fd, data, size);
}

int fsync(int fd) {
  static const auto real = Real<IntFn>("fsync");
  if (Tracked(fd) && Fails("fsync", nullptr)) return -1;
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Real<IntFn>("fdatasync");
  if (Tracked(fd) && Fails("fsync", nullptr)) return -1;
  return real(fd);
}

int close(int fd) {
  static const auto real = Real<IntFn>("close");
  const bool counted = Tracked(fd);
  if (fd >= 0 && fd < kMaxFd) tracked[fd] = false;
  const int r = real(fd);
  if (counted && Fails("close", nullptr)) return -1;
  return r;
}

int rename(const char* from, const char* to) {
  static const auto real = Real<RenameFn>("rename");
  if ((Below(from) || Below(to)) && Fails("rename", to)) return -1;
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = Real<RenameAtFn>("renameat");
  if ((Below(from) || Below(to)) && Fails("rename", to)) return -1;
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static const auto real = Real<RenameAt2Fn>("renameat2");
  if ((Below(from) || Below(to)) && Fails("rename", to)) return -1;
  return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  static const auto real = Real<RenameFn>("link");
  if (Below(to) && Fails("link", to)) return -1;
  return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static const auto real = Real<LinkAtFn>("linkat");
  if (Below(to) && Fails("link", to)) return -1;
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
