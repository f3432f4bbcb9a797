/*
 * Builds the output expected from exporting an empty scene and runs the built program through a
 * shell. Tarvold joins quoted paths and arguments into one command line, captures both output
 * streams in files of the working folder, reads them back and deletes them.
 */
#include "tests/support/cli.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

std::string EmptySceneRecordText() {
  return "*SCENE\n{\n\t*SCENE_FILENAME\t\n\t*SCENE_FIRSTFRAME\t0\n\t*SCENE_LASTFRAME\t100\n\t*SCENE_FRAMESPEED\t30\n"
         "\t*SCENE_TICKSPERFRAME\t160\n\t*SCENE_BACKGROUND_STATIC\t0x0\n\t*SCENE_AMBIENT_STATIC\t0x0\n}\n";
}

std::string EmptySceneText() {
  return CRLF("ZRA\n*TARVOLD_ASCIIEXPORT\t3\n*MODEL_TYPE\tBasic Model\n" + EmptySceneRecordText());
}

std::string EmptySceneBinary() {
  // The record size 29 counts what follows the size word: 4 bytes of name length, 1 NUL and six
  // 4-byte values.
  return std::string("ZRI") + I32(3) + I32(1) + I32(0) + I32(15) + I32(1) + I32(2) + I32(29) + I32(1) +
         std::string(1, '\0') + I32(0) + I32(100) + I32(30) + I32(160) + I32(0) + I32(0);
}

std::string CopyTestScene(const TempDir& dir, const std::string& testScene, const std::string& as) {
  std::filesystem::create_directories(std::filesystem::path(dir.file(as)).parent_path());
  WriteFile(dir.file(as), ReadFile(SourcePath("tests/scenes/" + testScene)));
  return dir.file(as);
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CliResult Tarvold(const std::vector<std::string>& args, const TempDir& cwd, const CliRun& run) {
  // run.environment goes in unquoted so that it can hold several assignments; their values must be
  // quoted already.
  std::string command = "cd " + ShellQuote(cwd.path()) + " && XDG_CONFIG_HOME=" + ShellQuote(cwd.file(".config")) +
                        " " + run.environment + " " + ShellQuote(BinaryPath("tarvold"));
  for (const std::string& a : args) command += " " + ShellQuote(a);
  const std::string out = cwd.file(".stdout"), err = cwd.file(".stderr");
  command += " <" + ShellQuote(run.input.empty() ? "/dev/null" : run.input) + " >" +
             ShellQuote(run.output.empty() ? out : run.output) + " 2>" + ShellQuote(err);
  CliResult r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}
