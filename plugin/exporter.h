// The exporter: the module's single utility object. Its panel's buttons and the scripting
// interface export through it: the save dialog asks for the name (unless the caller gives
// one), then the export driver writes the model files.
#pragma once

#include "export/export_driver.h"
#include "sdk/plugapi.h"

class ZR_Exporter : public UtilityObj, public ExportDriver {
 public:
  ZR_Exporter();
  ~ZR_Exporter() override;

  // One export: returns true when every model file was written in full and put in place.
  // Without a file name the save dialog, owned by window, asks for one once the scene is
  // gathered. The messages are message boxes.
  bool Export(HWND window, TimeValue time, bool selectedOnly, const char* fileName);

  // Utility-object side.
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  void SelectionSetChanged(Interface* ip, IUtil* iu) override {}
  void DeleteThis() override {}
  void SetStartupParam(MSTR param) override {}

  IUtil* iu = nullptr;
  bool configLoaded = false;
  HWND hPanel = nullptr;  // the "Export" rollup page
  HWND hMisc = nullptr;   // the "Miscellaneous" rollup page
};
