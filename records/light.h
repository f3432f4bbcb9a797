// A light node (type 5), and what lights and cameras share: the node's name, its transform and
// its target's transform.
#pragma once

#include <cstdint>

#include "format/object.h"
#include "records/common.h"
#include "records/nodetm.h"

class ZR_TargetedNode : public ZR_Object {
 public:
  ZR_NodeTM nodeTM;
  ZR_NodeTM targetTM;  // empty without a target
  int32_t hasTarget = 0;

 protected:
  // recordName names the record in messages ("ZR_Light").
  explicit ZR_TargetedNode(const char* recordName) : recordName(recordName) {}
  // Name and parent-relative transform of node at t, and its target's when it has one.
  void TakeNode(INode* node, TimeValue t);
  // Whether the target's transform is part of the record, judged by hasTarget.
  virtual bool TargetPresent() const = 0;

  // Bytes of the name, the node transform with its header, has target and the target's
  // transform with its header when present; sets the transforms' own sizes.
  int SharedSize();
  // Binary: those fields in that order. The transforms' results are not looked at: a failing
  // transform reports itself.
  int WriteShared(ZR_Stream* stream);
  // Text: the node transform and, when present, the target's.
  void WriteTransforms(ZR_Stream* stream);
  // Shows "Error Writing <record> Data"; returns 0.
  int WriteFailed() const;
  // Reads the version (1 to newest), the size from version 2 on, and the shared fields.
  int ReadShared(ZR_Stream* stream, ZR_FieldReader& in, int32_t newest);

  const char* recordName;
};

class ZR_Light : public ZR_TargetedNode {
 public:
  ZR_Light();  // for Read
  ZR_Light(INode* node, Object* evaluated, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  int32_t lightType = 0;  // 0 omni, 1 spot, 2 directional, 3 ambient
  int32_t shadows = 0;    // 0 none, 1 shadow map, 2 ray-traced
  int32_t useLight = 1;
  int32_t spotShape = 0;  // text form only: 0 rectangle, 1 circle
  uint32_t color = 0;     // 0x00BBGGRR
  float intensity = 0, aspect = 0, hotspot = 0, falloff = 0;
  float attenStart = 0, attenEnd = 0;  // far attenuation, scene units
  float targetDistance = 0;            // export units
  uint32_t useFarAttenuation = 0;

 protected:
  bool TargetPresent() const override { return hasTarget == 1; }
};
