/*
 * Lets a script run an export: _dispatch_fn unpacks the three script arguments and Export turns
 * the frame into a time and calls the shared exporter.
 */
#include "plugin/export_ops.h"

#include <climits>
#include <cstdint>
#include <string>

#include "format/messages.h"
#include "plugin/config_file.h"
#include "plugin/plugin.h"
#include "plugin/resource.h"

ZR_ExportOps::ZR_ExportOps()
    : FPInterfaceDesc(kExportOpsID, "ExportOps", IDS_EXPORTOPS_DESC, GetExporterClassDesc(), 0,
                      // function
                      int(kExportFunction), "export", IDS_EXPORT, int(TYPE_BOOL), 0, 3,
                      // parameters
                      "filename", IDS_FILENAME, int(TYPE_STRING), "frame", IDS_FRAME, int(TYPE_INT), "selected",
                      IDS_SELECTED, int(TYPE_BOOL), int(p_end)) {}

bool ZR_ExportOps::Export(const char* fileName, int frame, bool selected) {
  ZR_Exporter& exporter = TheExporter();
  // The panel uses the same flag, so the file is read once and later changes in memory survive.
  if (!exporter.configLoaded) {
    LoadSettings();
    exporter.configLoaded = true;
  }
  // Multiplied in 64 bits so the range check sees the true product: at 160 ticks per frame, frame
  // 13421773 gives 2147483680, just past INT_MAX.
  const int64_t time = int64_t(frame) * GetTicksPerFrame();
  if (time < INT_MIN || time > INT_MAX) {
    ShowError(("Cannot export frame " + std::to_string(frame) + ": its time is outside the host's time range").c_str());
    return false;
  }
  // A script always names the file: no name is an empty one, which fails to open, rather than
  // a save dialog in the middle of a script.
  return exporter.Export(GetActiveWindow(), TimeValue(time), selected, fileName ? fileName : "");
}

FPStatus ZR_ExportOps::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  if (fid != kExportFunction) return FPS_NO_SUCH_FUNCTION;
  if (!p || p->params.Count() < 3) return FPS_FAIL;
  const bool ok = Export(p->params[0].s, p->params[1].i, p->params[2].i != 0);
  // A failed export still returns FPS_OK; the script learns of it from the false result.
  result = FPValue::Bool(ok);
  return FPS_OK;
}
