// The scene loader on any bytes, then an export of what it accepts in both forms: nothing may
// crash, hang or allocate without bound; a refused scene says why, and every binary model file
// the exporter writes reads back with the exporter's own reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "export/export_driver.h"
#include "format/settings.h"
#include "host/scene/scene.h"
#include "model/model_file.h"
#include "win32/host_hooks.h"

namespace {

// One folder per fuzzing process, removed when the process ends.
const std::string& OutputFolder() {
  static const std::string folder = [] {
    const std::string f =
        (std::filesystem::temp_directory_path() / ("fuzz_scene-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f);
    return f;
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ec;
                                      std::filesystem::remove_all(folder, ec);
                                    }) == 0;
  (void)removedAtExit;
  return folder;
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
  std::string error;
  std::unique_ptr<host::Scene> scene =
      host::LoadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.scene.json", &error);
  if (!scene) {
    if (error.empty()) __builtin_trap();  // a refused scene always says why
    return 0;
  }
  scene->MakeCurrent();
  const std::string binary = OutputFolder() + "/m.zrf";
  ExportDriver exporter;
  exporter.ip = scene.get();
  exporter.settings = ExportSettings();
  exporter.settings->outputFormat = int32_t(OutputFormat::Binary);
  ExportTarget target = ExportTarget::File(binary);
  target.messages = ExportTarget::Messages::Reported;
  ExportReport report;
  if (exporter.ExportTo(scene->GetTime(), false, target, report)) {
    ZR_ModelFile model;
    if (!model.Read(binary)) __builtin_trap();  // the exporter wrote a file its reader refuses
  }
  // The text form is written and thrown away.
  exporter.settings->outputFormat = int32_t(OutputFormat::Text);
  target.fileName = "/dev/null";
  exporter.ExportTo(scene->GetTime(), false, target, report);
  return 0;
}
