// What the plug-in layer shares between its parts: the module's handle and strings, the single
// exporter object, the class descriptor and the dialog procedures of the utility panel.
#pragma once

#include "plugin/exporter.h"
#include "sdk/plugapi.h"

constexpr Class_ID kExporterClassID(0x6dd06f4c, 0x7289ef69);
constexpr Interface_ID kExportOpsID(0x71ce5c97, 0x58de01d4);

// The module's instance handle, stored by the entry point (none outside a loaded module).
extern HINSTANCE hInstance;

// A string of the module's table, in one buffer shared by every load (each load overwrites the
// previous text); none while the module handle is unknown or when the string is missing.
const char* GetString(int id);

// The module's single utility object.
ZR_Exporter& TheExporter();

// The descriptor of the utility class.
class ZR_ExporterClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override;
  const char* ClassName() override;
  SClass_ID SuperClassID() override;
  Class_ID ClassID() override { return kExporterClassID; }
  const char* Category() override;
  const char* InternalName() override { return "Tarvold Interactive"; }
  HINSTANCE HInstance() override { return hInstance; }
};
ZR_ExporterClassDesc* GetExporterClassDesc();

// Dialog procedures of the "Export" and "Miscellaneous" rollup pages and of the preferences.
INT_PTR CALLBACK PanelDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MiscDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrefsDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
