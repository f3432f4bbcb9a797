// Placeholder: the stand-in host's scene model lands with its issue.
#pragma once

#include "host/scene_api.h"

namespace host {
class SDKAPI Scene {
 public:
  virtual ~Scene() = default;
  INode* FindNode(std::string_view) { return nullptr; }
};
}  // namespace host
