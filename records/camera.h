// A camera node (type 4).
#pragma once

#include "format/object.h"
#include "records/nodetm.h"

class ZR_Camera : public ZR_Object {
 public:
  ZR_Camera();  // for Read
  ZR_Camera(INode* node, Object* evaluated, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  ZR_NodeTM nodeTM;
  ZR_NodeTM targetTM;
  int32_t hasTarget = 0;
  int32_t manualClip = 0;
  float hither = 0, yon = 0, nearRange = 0, farRange = 0;
  float fov = 0;
  float targetDistance = 0;
};
