// Where the exporter finds the physics module during a test: a fresh plug-in folder that holds
// the stand-in module, another module under its name, or nothing.
#pragma once

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "win32/host_hooks.h"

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
  ~ModuleFolder() {
    win32::SetModuleSearchPath("");
#if defined(_WIN32)
    // Windows hands out a module already loaded under that name to every later LoadLibraryA of
    // the name: this folder's copy is let go, as a new host process starts without it.
    while (HMODULE m = GetModuleHandleA(Module().c_str()))
      if (!FreeLibrary(m)) break;
#endif
  }
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;

  // The module file of this folder, named as the exporter asks for it.
  std::string Module() const { return dir.file("plugins/havokplugins.dlu"); }
  // Whether the process has loaded this folder's module (every folder's copy is a file of its
  // own, so earlier loads of other copies do not count).
  bool Loaded() const {
#if defined(_WIN32)
    return GetModuleHandleA(Module().c_str()) != nullptr;
#else
    void* handle = dlopen(Module().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
#endif
  }

 private:
  TempDir dir;
};

}  // namespace havok_test
