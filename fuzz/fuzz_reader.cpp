// The model file reader on any bytes: it must neither crash, hang nor allocate without bound,
// and a file it accepts must write its text form and its summaries (tarvold info, and --json).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "format/stream.h"
#include "fuzz/fuzz_support.h"
#include "model/model_file.h"
#include "tools/commands.h"

namespace {

// One file per fuzzing process, removed when the process ends: the reader reads files.
const std::string& InputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz_reader-" + std::to_string(getpid()) + ".zrf")).string();
  // Registered after path is made, so it runs before path is destroyed.
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Silence();
  std::FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;

  ZR_ModelFile model;
  if (model.Read(InputPath())) {
    ZR_Stream text;
    if (text.Open("/dev/null", Text)) model.WriteText(text);
    text.Close();
    std::string command = "tarvold info", path = InputPath(), json = "--json";
    char* argv[] = {command.data(), path.data(), nullptr};
    RunInfo(2, argv);
    char* jsonArgv[] = {command.data(), json.data(), path.data(), nullptr};
    RunInfo(3, jsonArgv);
  } else if (model.error.empty()) {
    __builtin_trap();  // a refused file always says why
  }
  return 0;
}
