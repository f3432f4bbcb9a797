// Placeholder: the Direct3D pass lands with its issue.
#include "export/exporter.h"
void ZR_Exporter::ConvertToDirect3D() {}
