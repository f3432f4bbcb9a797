// Placeholder: the export driver lands with its issue.
#include "export/exporter.h"
bool ZR_Exporter::Export(HWND, TimeValue, bool, const char*) { return false; }
void ZR_Exporter::GatherScene(TimeValue) {}
bool ZR_Exporter::WalkNode(INode*, TimeValue) { return true; }
void ZR_Exporter::ClassifyNode(INode*, TimeValue) {}
// The pointer is passed on without a null check here.
void ZR_Exporter::AppendRecord(ZR_Object* r) { objectList.Append(r); }
bool ZR_Exporter::WriteFiles(HWND, const char*) { return false; }
// Objects go before materials, so no object record is still listed once the material list is
// emptied.
void ZR_Exporter::ClearRecords() { objectList.Clear(); materialList.Clear(); }
