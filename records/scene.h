// The scene record (type 1): scene file name, frame range, frame rate and static colours.
#pragma once

#include <optional>
#include <string>

#include "format/object.h"
#include "sdk/interface.h"

class ZR_Scene : public ZR_Object {
 public:
  ZR_Scene();  // for Read
  // From the host's core interface; shows an information message for each value that cannot
  // be exported (environment map, animated background, animated ambient light).
  explicit ZR_Scene(Interface* ip);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  int32_t fileNameLength = 0;
  std::optional<std::string> fileName;
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  int32_t frameSpeed = 0;
  int32_t ticksPerFrame = 0;
  uint32_t background = 0;  // packed; 0 when not exported
  uint32_t ambient = 0;     // packed; 0xFFFFFFFF when not exported
};
