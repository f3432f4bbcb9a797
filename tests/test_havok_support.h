// Where the exporter finds the physics module during a test: a fresh plug-in folder that holds
// the stand-in module, another module under its name, or nothing.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "win32/posix_host.h"

namespace havok_test {

class ModuleFolder {
 public:
  enum Content { StandIn, WithoutExports, Nothing };
  explicit ModuleFolder(Content content) {
    std::error_code ec;
    std::filesystem::create_directory(dir.file("plugins"), ec);
    // TarvoldMax.dlu is a module without the two exports.
    const char* source = content == StandIn          ? "havokplugins.dlu"
                         : content == WithoutExports ? "TarvoldMax.dlu"
                                                     : nullptr;
    if (source) std::filesystem::copy_file(BinaryPath(source), Module(), ec);
    EXPECT_FALSE(ec) << ec.message();
    win32::SetModuleSearchPath(dir.file("plugins"));
  }
  ~ModuleFolder() { win32::SetModuleSearchPath(""); }
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;

  // The module file of this folder, named as the exporter asks for it.
  std::string Module() const { return dir.file("plugins/havokplugins.dlu"); }
  // Whether the process has loaded this folder's module (every folder's copy is a file of its
  // own, so earlier loads of other copies do not count).
  bool Loaded() const {
    void* handle = dlopen(Module().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

 private:
  TempDir dir;
};

}  // namespace havok_test
