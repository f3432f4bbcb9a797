// Entry of the TarvoldMax module: the entry point, the four functions the host looks for, and
// the scripting interface, published when the module loads.
#include "plugin/export_ops.h"
#include "plugin/plugin.h"
#include "plugin/resource.h"

namespace {
ZR_ExportOps exportOps;
bool controlsInitialised = false;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
  hInstance = hinstDLL;
  if (!controlsInitialised) {
    controlsInitialised = true;
    InitCustomControls(hInstance);
    InitCommonControls();
  }
  return TRUE;
}

#if !defined(_WIN32)
WIN32_MODULE_ENTRY(DllMain)
#endif

extern "C" {
PLUGIN_EXPORT const char* LibDescription() { return GetString(IDS_LIBDESCRIPTION); }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? GetExporterClassDesc() : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return VERSION_3DSMAX; }
}
