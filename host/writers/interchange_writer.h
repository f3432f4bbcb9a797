// Writing interchange model files (OBJ, FBX, COLLADA) through Assimp's exporters, from a glTF 2
// file held in memory (the glTF that tarvold convert writes): Assimp reads it as it reads any
// glTF and writes the format asked for.
#pragma once

#include <string>
#include <vector>

#include "sdk/maxapi.h"

namespace host {

// The formats WriteInterchangeFile writes: file extension and Assimp's exporter.
struct WritableFormat {
  std::string extension;  // ".obj"
  std::string exporter;   // "obj"
};
// Empty in a build without Assimp.
SDKAPI std::vector<WritableFormat> WritableFormats();

// Writes glb (a binary glTF file's bytes) to path in the format of path's extension. Node
// metadata stays flat (one entry per key). False with error set when it cannot.
SDKAPI bool WriteInterchangeFile(const std::string& glb, const std::string& path, std::string& error);

}  // namespace host
