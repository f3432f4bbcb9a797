// Module loading with the platform's loader, searching the host's plug-in folder first.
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
  void* h = nullptr;
  if (file.find('/') == std::string::npos && !searchPath().empty())
    h = dlopen((searchPath() + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) h = dlopen(file.find('/') == std::string::npos ? ("./" + file).c_str() : file.c_str(), RTLD_NOW | RTLD_LOCAL);
  return static_cast<HMODULE>(h);
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

extern "C" BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }
