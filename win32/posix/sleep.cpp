// Waiting on the POSIX stand-in.
#include <time.h>

#include <cerrno>

#include "win32/windows.h"

// Sleeps with nanosleep, resuming with the time left whenever a signal interrupts it.
extern "C" void Sleep(DWORD milliseconds) {
  timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
