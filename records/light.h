// A light node (type 5).
#pragma once

#include "format/object.h"
#include "records/nodetm.h"

class ZR_Light : public ZR_Object {
 public:
  ZR_Light();  // for Read
  ZR_Light(INode* node, Object* evaluated, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  ZR_NodeTM nodeTM;
  ZR_NodeTM targetTM;
  int32_t hasTarget = 0;
  int32_t lightType = 0;  // 0 omni, 1 spot, 2 directional, 3 ambient
  int32_t shadows = 0;
  int32_t useLight = 1;
  int32_t spotShape = 0;  // text form only: 0 rectangle, 1 circle
  uint32_t color = 0;
  float intensity = 0, aspect = 0, hotspot = 0, falloff = 0;
  float attenStart = 0, attenEnd = 0;
  float targetDistance = 0;
  uint32_t useFarAttenuation = 0;
};
