// Module loading with the platform's loader, from the host's plug-in folder.
#include <dlfcn.h>

#include <string>

#include "win32/host_hooks.h"

namespace {
std::string& searchPath() {
  static std::string folder;
  return folder;
}
}  // namespace

namespace win32 {
void SetModuleSearchPath(const std::string& folder) { searchPath() = folder; }
const std::string& ModuleSearchPath() { return searchPath(); }
}  // namespace win32

extern "C" HMODULE LoadLibraryA(LPCSTR name) {
  if (!name || !*name) return nullptr;
  std::string file(name);
  for (char& c : file)
    if (c == '\\') c = '/';
  // A host that names its plug-in folder gets modules from there alone: a module of that name
  // left in whatever folder the host runs in is never loaded (and run) by accident.
  if (file.find('/') == std::string::npos) file = (searchPath().empty() ? std::string(".") : searchPath()) + "/" + file;
  return static_cast<HMODULE>(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

extern "C" BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }
