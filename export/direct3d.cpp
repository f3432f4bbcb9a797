// The Direct3D pass: converts the gathered records in place, each by its record type's row.
#include "export/export_driver.h"
#include "model/record_types.h"

void ExportDriver::ConvertToDirect3D() {
  for (objectList.cursor = objectList.head; objectList.cursor; objectList.cursor = objectList.cursor->next) {
    const RecordType* row = FindRecordType(objectList.cursor->type);
    if (row && row->toDirect3D) row->toDirect3D(*objectList.cursor);
  }
}
