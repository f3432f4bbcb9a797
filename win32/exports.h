// A module's export as a function of its own type.
#pragma once

#include "win32/windows.h"

// The export `name` of `module` as an F, or null when the module does not export it. The cast
// goes through void (*)(): FARPROC's type says nothing of the export's own.
template <class F>
F ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
