// Termination signals noted while work is in hand (TerminationGuard), on both platforms: POSIX
// with sigaction, Windows with the C library's signal.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "tools/platform/platform.h"

namespace platform {

namespace {

constexpr int kSignals[] = {
    SIGINT,
    SIGTERM,
#if defined(SIGHUP)
    SIGHUP,
#endif
#if defined(SIGPIPE)
    SIGPIPE,
#endif
};

#if defined(_WIN32)
// The C runtime's default action for a signal ends the process with status 3, which abort()
// gives too: a termination ends with 128 + the signal instead, as a shell shows one, and a
// batch tells it from a worker's crash.
[[noreturn]] void EndBy(int signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(128 + signal);
}
#endif

std::atomic<int> noted{0};   // the first signal noted while guarded; 0 for none
std::atomic<int> guards{0};  // guards alive (0 while a TerminationAllowed lives)
bool installed = false;

extern "C" void Note(int signal) {
  if (guards.load() == 0) {
#if defined(_WIN32)
    EndBy(signal);
#else
    // Nothing to tidy: the default action, at once (the signal is delivered when this returns).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
#endif
  }
  NoteTermination(signal);
#if defined(_WIN32)
  std::signal(signal, Note);  // the C library resets the handler before calling it
#endif
}

void Install() {
  if (installed) return;
  installed = true;
  WatchForStop();
  for (int signal : kSignals) {
#if defined(_WIN32)
    if (std::signal(signal, Note) == SIG_IGN) std::signal(signal, SIG_IGN);
#else
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a write or a wait carries on; the work checks at its safe points
    sigaction(signal, &action, nullptr);
#endif
  }
}

// Ends the process by the signal noted, if any.
void EndIfNoted() {
  const int signal = noted.load();
  if (signal == 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(_WIN32)
  EndBy(signal);
#else
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
#endif
  std::_Exit(128 + signal);  // where the signal's default action does not end the process
}

}  // namespace

TerminationGuard::TerminationGuard() {
  Install();
  ++guards;
}

TerminationGuard::~TerminationGuard() {
  if (--guards == 0) EndIfNoted();
}

TerminationAllowed::TerminationAllowed() : saved(guards.exchange(0)) { EndIfNoted(); }

TerminationAllowed::~TerminationAllowed() { guards.store(saved); }

bool TerminationRequested() { return noted.load() != 0; }

std::span<const int> TerminationSignals() { return kSignals; }

void NoteTermination(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
}

}  // namespace platform
