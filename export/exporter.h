// The exporter: the module's single utility object. The export driver (this layer) walks the
// host's scene into records and writes the model file; the utility-panel side (BeginEditParams
// and the rest, with the constructor and destructor) is defined by the plug-in layer.
#pragma once

#include <string>

#include "format/object.h"
#include "records/material.h"
#include "sdk/interface.h"
#include "sdk/plugapi.h"

class ZR_Exporter : public UtilityObj {
 public:
  ZR_Exporter();
  ~ZR_Exporter() override;

  // One export: returns true when every model file was opened and written.
  bool Export(HWND window, TimeValue time, bool selectedOnly, const char* fileName);
  void GatherScene(TimeValue time);
  bool WalkNode(INode* node, TimeValue time);
  void ClassifyNode(INode* node, TimeValue time);
  void AppendRecord(ZR_Object* record);
  bool WriteFiles(HWND window, const char* fileName);
  void ClearRecords();
  void ConvertToDirect3D();
  void CopyTextures();

  // Utility-object side.
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  void SelectionSetChanged(Interface* ip, IUtil* iu) override {}
  void DeleteThis() override {}
  void SetStartupParam(MSTR param) override {}

  Interface* ip = nullptr;
  IUtil* iu = nullptr;
  bool selectedOnly = false;
  ZR_MaterialList materialList;
  ZR_ObjectList objectList{ZRID_OBJECT_LIST};
  std::string modelFileName;  // of the latest export whose name was known
  bool modelWritten = false;  // the latest export wrote its model file
  bool configLoaded = false;
  HWND hPanel = nullptr;  // the "Export" rollup page
  HWND hMisc = nullptr;   // the "Miscellaneous" rollup page
};
