/*
 * Presents the single exporter object to the host as a utility class.
 */
#include "plugin/plugin.h"
#include "plugin/resource.h"
#include "sdk/maxconst.h"

// The cast comes first because the loader turns the void* straight back into a UtilityObj*.
void* ZR_ExporterClassDesc::Create(BOOL) { return static_cast<UtilityObj*>(&TheExporter()); }
const char* ZR_ExporterClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }
SClass_ID ZR_ExporterClassDesc::SuperClassID() { return UTILITY_CLASS_ID; }
const char* ZR_ExporterClassDesc::Category() { return GetString(IDS_CATEGORY); }

ZR_ExporterClassDesc* GetExporterClassDesc() {
  static ZR_ExporterClassDesc desc;
  return &desc;
}
