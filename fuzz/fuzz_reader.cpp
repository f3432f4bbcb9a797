// The model file reader on any bytes: it must neither crash, hang nor allocate without bound,
// and a file it accepts must write its text form.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "format/stream.h"
#include "records/model_file.h"
#include "win32/posix_host.h"

namespace {

// One file per fuzzing process: the reader reads files.
const std::string& InputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz_reader-" + std::to_string(getpid()) + ".zrf")).string();
  return path;
}

void Silence() {
  static const bool done = [] {
    win32::SetMessageSink([](HWND, const char*, const char*, UINT) { return IDOK; });
    win32::SetDebugSink([](const char*) {});
    return true;
  }();
  (void)done;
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
  } else if (model.error.empty()) {
    __builtin_trap();  // a refused file always says why
  }
  return 0;
}
