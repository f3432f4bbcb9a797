// Placeholder: the camera record lands with its issue.
#include "records/camera.h"
ZR_Camera::ZR_Camera() { type = ZRID_CAMERA; }
ZR_Camera::ZR_Camera(INode*, Object*, TimeValue) : ZR_Camera() {}
int ZR_Camera::Write(ZR_Stream*) { return 0; }
int ZR_Camera::Read(ZR_Stream*) { return 0; }
int ZR_Camera::Size() { return 0; }
