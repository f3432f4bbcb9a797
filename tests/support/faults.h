// Running the built tarvold on a disk that fails: one output call below a folder (opening a
// file for writing, a write, a sync, a close, a rename or a link) fails with an errno, through
// the preloaded library of tests/support/fault/.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/cli.h"

struct Fault {
  std::string dir;     // the folder whose files count
  long at = 0;         // the number of the call that fails, from 1; 0 for none
  long andAt = 0;      // a later call that fails as well; 0 for none
  int error = ENOSPC;  // what it fails with
  // Instead of failing, the call sends this signal (0: none) to the process making it, or to
  // that process's parent.
  int signal = 0;
  bool toParent = false;
};

// Runs the built tool with args in a scratch folder of its own (give absolute paths). Without
// fault.dir no call fails. calls, when given, receives one line per counted call ("3 write ").
CliResult RunTarvold(const std::vector<std::string>& args, const Fault& fault = {},
                     std::vector<std::string>* calls = nullptr);

// The number of the first counted call of that kind ("write", "rename"...) in calls, or 0.
long FirstCall(const std::vector<std::string>& calls, const std::string& kind);
