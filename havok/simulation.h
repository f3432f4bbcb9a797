// The settings of the Havok world (type 30): one record per export with a Havok set-up.
#pragma once

#include <cstdint>

#include "format/object.h"

struct HavokWorldInfo;

class ZR_HavokSimulation : public ZR_Object {
 public:
  ZR_HavokSimulation();  // for Read: every value 0
  // The world's settings; gravity and tolerance are lengths, scaled to export units.
  explicit ZR_HavokSimulation(const HavokWorldInfo& info);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;
  // The Direct3D axes: gravity's y and z exchanged.
  void ConvertToD3D();

  float gravity[3] = {};
  float worldScale = 0;
  float tolerance = 0;
  int32_t resolver = 0;
  uint8_t includeDrag = 0;
  float linearDrag = 0;
  float angularDrag = 0;
  uint8_t includeDeactivator = 0;
  float shortFrequency = 0;
  float longFrequency = 0;
  uint8_t useFastSubspace = 0;
  float updatesPerTimeStep = 0;
  int32_t collisionPairCount = 0;
};
