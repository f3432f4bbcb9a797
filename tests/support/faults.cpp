/*
 * Turns a Fault into environment variables for one run of the tool and reads the log of counted
 * calls back as lines. A run with at = 0 lists the calls, and FirstCall picks from that list a
 * number to use as at in a later run. The log lies in the scratch folder, so it is read before
 * RunTarvold returns.
 */
#include "tests/support/faults.h"

#include <cstdlib>
#include <sstream>

CliResult RunTarvold(const std::vector<std::string>& args, const Fault& fault, std::vector<std::string>* calls) {
  TempDir scratch;  // the outputs and the call log, outside the folder that fails
  CliRun run;
  if (!fault.dir.empty()) {
    // A sanitizer runtime that is not first in the list of libraries is fine here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appended to the inherited options, so those stay in force. Calls 3 and 7 give
    // TARVOLD_FAULT_AT=3,7.
    run.environment = "ASAN_OPTIONS=" + ShellQuote(std::string(asan ? asan : "") + ":verify_asan_link_order=0") +
                      " LD_PRELOAD=" + ShellQuote(BinaryPath("libtarvold_fault_preload.so")) +
                      " TARVOLD_FAULT_DIR=" + ShellQuote(fault.dir) + " TARVOLD_FAULT_AT=" + std::to_string(fault.at) +
                      (fault.andAt ? "," + std::to_string(fault.andAt) : std::string()) +
                      " TARVOLD_FAULT_ERRNO=" + std::to_string(fault.error);
    if (fault.signal) run.environment += " TARVOLD_FAULT_SIGNAL=" + std::to_string(fault.signal);
    if (fault.toParent) run.environment += " TARVOLD_FAULT_SIGNAL_TO=parent";
    if (calls) run.environment += " TARVOLD_FAULT_LOG=" + ShellQuote(scratch.file("calls"));
  }
  const CliResult r = Tarvold(args, scratch, run);
  if (calls) {
    calls->clear();
    std::istringstream lines(ReadFile(scratch.file("calls")));
    for (std::string line; std::getline(lines, line);) calls->push_back(line);
  }
  return r;
}

long FirstCall(const std::vector<std::string>& calls, const std::string& kind) {
  for (const std::string& line : calls) {
    std::istringstream in(line);
    long number = 0;
    // "3 write " gives 3 and "write": >> drops the trailing space.
    std::string call;
    in >> number >> call;
    if (call == kind) return number;
  }
  return 0;
}
