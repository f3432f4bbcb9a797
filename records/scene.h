// The scene record (type 1): scene file name, frame range, frame rate and static colours.
#pragma once

#include <optional>
#include <string>

#include "format/object.h"
#include "sdk/interface.h"

class ZR_Scene : public ZR_Object {
 public:
  ZR_Scene();  // for Read
  explicit ZR_Scene(Interface* ip);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;
  int Size() override;

  int32_t fileNameLength = 0;
  std::optional<std::string> fileName;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  int32_t frameSpeed = 0;
  int32_t ticksPerFrame = 0;
  uint32_t background = 0;
  uint32_t ambient = 0;
};
