// A camera node (type 4).
#pragma once

#include "records/light.h"

class ZR_Camera : public ZR_TargetedNode {
 public:
  ZR_Camera();  // for Read
  ZR_Camera(INode* node, Object* evaluated, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  int32_t manualClip = 0;
  float hither = 0, yon = 0;  // export units; 0 without manual clipping
  float nearRange = 0, farRange = 0;
  float fov = 0;  // radians
  float targetDistance = 0;

 protected:
  bool TargetPresent() const override { return hasTarget != 0; }
};
