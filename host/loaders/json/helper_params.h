// The parameters of the physics helpers that the exporter reads from parameter block 0, and the
// kind each must have: a value of another kind would read as 0 or as no node without a word.
#pragma once

#include <optional>
#include <string>

#include "host/scene/objects.h"
#include "sdk/maxtypes.h"

namespace host {

struct HelperParamError {
  ParamID id;           // the parameter of block 0
  std::string message;  // "is read as a node {\"node\": NAME}, got a number"
};

// The first parameter of the helper's block 0 whose kind differs from what the exporter reads
// for a helper of this class; none when all fit (or the class has no such parameters).
std::optional<HelperParamError> CheckPhysicsHelperParams(const Class_ID& helperClass, const ObjectExtras& extras);

}  // namespace host
