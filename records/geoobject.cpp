// Placeholder: the geometry object record lands with its issue.
#include "records/geoobject.h"
ZR_GeoObject::ZR_GeoObject() { type = ZRID_GEOMOBJECT; version = 4; }
ZR_GeoObject::ZR_GeoObject(INode*, Object*, ZR_MaterialList*, TimeValue) : ZR_GeoObject() {}
int ZR_GeoObject::Write(ZR_Stream*) { return 0; }
int ZR_GeoObject::Read(ZR_Stream*) { return 0; }
int ZR_GeoObject::Size() { return 0; }
