// The scripting interface "ExportOps": its function "export" runs an export without the panel
// and without the save dialog.
#pragma once

#include "sdk/plugapi.h"

class ZR_ExportOps : public FPInterfaceDesc {
 public:
  enum : FunctionID { kExportFunction = 0 };

  // Describes the interface and publishes it with the exporter's class descriptor.
  ZR_ExportOps();

  // "export" (filename, frame, selected): exports at frame x ticks per frame to fileName;
  // true when every model file was written.
  virtual bool Export(const char* fileName, int frame, bool selected);

 protected:
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};
