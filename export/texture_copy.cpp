// Placeholder: texture copying lands with its issue.
#include "export/exporter.h"
void ZR_Exporter::CopyTextures() {}
