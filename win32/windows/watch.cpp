// Watching a module: its import table's entries for EndDialog and GetSaveFileNameA are pointed
// at recorders that note the call and go on to the real function, so that the host knows how a
// dialog of the module ended and what the module asked of the save dialog.
#include "win32/windows/watch.h"

#include <map>
#include <utility>

#include "win32/exports.h"
#include "win32/host_hooks.h"

namespace {

using EndDialogFn = BOOL(WINAPI*)(HWND, INT_PTR);
using GetSaveFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);

std::map<HWND, INT_PTR>& Ends() {
  static std::map<HWND, INT_PTR> ends;
  return ends;
}

const OPENFILENAMEA*& Request() {
  static const OPENFILENAMEA* request = nullptr;
  return request;
}

std::string& RequestFolder() {
  static std::string folder;
  return folder;
}

std::string CurrentFolder() {
  std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
  folder.resize(GetCurrentDirectoryA(DWORD(folder.size()), folder.data()));
  return folder;
}

template <class F>
F RealFunction(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  if (!handle) handle = LoadLibraryA(module);
  return ExportOf<F>(handle, name);
}

EndDialogFn RealEndDialog() {
  static EndDialogFn real = RealFunction<EndDialogFn>("user32.dll", "EndDialog");
  return real;
}

GetSaveFileNameFn RealGetSaveFileName() {
  static GetSaveFileNameFn real = RealFunction<GetSaveFileNameFn>("comdlg32.dll", "GetSaveFileNameA");
  return real;
}

BOOL WINAPI RecordedEndDialog(HWND dialog, INT_PTR result) {
  Ends()[dialog] = result;
  return RealEndDialog()(dialog, result);
}

BOOL WINAPI RecordedGetSaveFileName(LPOPENFILENAMEA ofn) {
  // As the caller asked: the platform changes some fields while the dialog is open.
  OPENFILENAMEA asked = ofn ? *ofn : OPENFILENAMEA{};
  const OPENFILENAMEA* outer = std::exchange(Request(), ofn ? &asked : nullptr);
  std::string outerFolder = std::exchange(RequestFolder(), CurrentFolder());
  const BOOL chosen = RealGetSaveFileName()(ofn);
  Request() = outer;
  RequestFolder() = std::move(outerFolder);
  return chosen;
}

// Points every entry of module's import table that holds real at replacement.
void Redirect(HMODULE module, void* real, void* replacement) {
  if (!module || !real) return;
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return;
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress) return;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d)
    for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
      if (reinterpret_cast<void*>(t->u1.Function) != real) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &protection)) continue;
      t->u1.Function = reinterpret_cast<decltype(t->u1.Function)>(replacement);
      VirtualProtect(&t->u1.Function, sizeof t->u1.Function, protection, &protection);
    }
}

}  // namespace

namespace win32 {

void WatchModule(HMODULE module) {
  Redirect(module, reinterpret_cast<void*>(RealEndDialog()), reinterpret_cast<void*>(RecordedEndDialog));
  Redirect(module, reinterpret_cast<void*>(RealGetSaveFileName()), reinterpret_cast<void*>(RecordedGetSaveFileName));
}

bool DialogEnded(HWND dialog, INT_PTR* result) {
  auto it = Ends().find(dialog);
  if (it == Ends().end()) return false;
  if (result) *result = it->second;
  return true;
}

}  // namespace win32

namespace win32::windows {
const OPENFILENAMEA* SaveRequest() { return Request(); }
const std::string& SaveRequestFolder() { return RequestFolder(); }
void ForgetEnd(HWND dialog) { Ends().erase(dialog); }
}  // namespace win32::windows
