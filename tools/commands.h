// The sub-commands of the tarvold tool. Adding one: declare its function here and add a line to
// the table in main.cpp.
#pragma once

// Exit status of every command.
constexpr int kExitOk = 0;      // everything asked for was done
constexpr int kExitFailed = 1;  // the work failed; a message says why
constexpr int kExitUsage = 2;   // bad command line or unreadable input file

struct Command {
  const char* name;     // the word after "tarvold"
  const char* summary;  // one line for "tarvold --help"
  // argv[0] is "tarvold NAME"; the command's own arguments follow.
  int (*run)(int argc, char** argv);
};

int RunExport(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunPrefs(int argc, char** argv);
int RunFormats(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunRender(int argc, char** argv);
