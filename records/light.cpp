// Placeholder: the light record lands with its issue.
#include "records/light.h"
ZR_Light::ZR_Light() { type = ZRID_LIGHT; version = 3; }
ZR_Light::ZR_Light(INode*, Object*, TimeValue) : ZR_Light() {}
int ZR_Light::Write(ZR_Stream*) { return 0; }
int ZR_Light::Read(ZR_Stream*) { return 0; }
int ZR_Light::Size() { return 0; }
