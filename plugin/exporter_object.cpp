// The exporter's life as the module's utility object.
#include "export/exporter.h"

ZR_Exporter::ZR_Exporter() = default;

ZR_Exporter::~ZR_Exporter() { ClearRecords(); }

void ZR_Exporter::BeginEditParams(Interface* ipArg, IUtil* iuArg) {
  iu = iuArg;
  ip = ipArg;
}

void ZR_Exporter::EndEditParams(Interface*, IUtil*) {
  iu = nullptr;
  ip = nullptr;
}
