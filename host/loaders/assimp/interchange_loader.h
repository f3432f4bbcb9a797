// The interchange loader's face to the host's loader choice (loaders/dispatch.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/scene_api.h"

namespace host {

// True when Assimp reads files with the extension of path, or the file is binary glTF or FBX.
bool IsInterchangeFile(const std::string& path);

// The extension of the format whose reader knows the file by its content (".glb", ".fbx",
// ".obj", ".stl", ...); empty when none does. Only the readers' checks of the first bytes run.
std::string InterchangeExtensionByContent(const std::string& path);

// Reads a model file through Assimp into a new scene (docs/interchange-files.md), its large
// meshes on up to options.threads threads (LoadScene has made 0 one per processor).
std::unique_ptr<Scene> LoadInterchangeFile(const std::string& path, const LoadOptions& options, std::string* error,
                                           std::string* information);

// Every extension Assimp reads, with its importer's name, sorted by extension.
std::vector<ReadableFormat> InterchangeFormats();

}  // namespace host
