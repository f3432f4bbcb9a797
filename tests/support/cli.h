// Running the built tarvold as users run it, from a shell in a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

struct CliResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct CliRun {
  std::string input;        // a file for the standard input (default: /dev/null)
  std::string environment;  // assignments put before the command ("TARVOLD_NO_PREFS=1")
  std::string output;       // a file for the standard output instead of capturing it ("/dev/full")
};

// What an export of tests/scenes/driver_empty.scene.json writes: the empty scene, unsaved, with
// the default range of 0 to 100 frames at 30 frames per second and 160 ticks per frame, and
// black colours. The scene record in text form (LF line ends), the whole text file, the whole
// binary file.
std::string EmptySceneRecordText();
std::string EmptySceneText();
std::string EmptySceneBinary();

// Copies the test scene tests/scenes/testScene to dir/as (its folders made as needed); returns
// the copy's path.
std::string CopyTestScene(const TempDir& dir, const std::string& testScene, const std::string& as);

// Quoted for the shell.
std::string ShellQuote(const std::string& s);

// Runs tarvold with args in folder cwd, with a configuration home of its own (cwd/.config).
CliResult Tarvold(const std::vector<std::string>& args, const TempDir& cwd, const CliRun& run = {});
