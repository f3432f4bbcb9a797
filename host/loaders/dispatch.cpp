// The host's choice of a loader for an input file: the scene-file loader for *.scene.json and
// every name Assimp does not read, the interchange loader for the rest and for binary glTF and
// FBX files of any name.
#include <string>

#include "host/scene/scene.h"
#include "host/scene_api.h"
#ifdef TARVOLD_WITH_ASSIMP
#include "host/loaders/assimp/interchange_loader.h"
#endif

namespace host {

bool UsesInterchangeLoader(const std::string& path) {
#ifdef TARVOLD_WITH_ASSIMP
  return !path.ends_with(".scene.json") && IsInterchangeFile(path);
#else
  (void)path;
  return false;
#endif
}

std::unique_ptr<Scene> LoadScene(const std::string& path, const LoadOptions& options, std::string* error,
                                 std::string* information) {
  if (information) information->clear();
#ifdef TARVOLD_WITH_ASSIMP
  if (UsesInterchangeLoader(path)) return LoadInterchangeFile(path, options, error, information);
#endif
  return LoadSceneFile(path, error);
}

std::vector<ReadableFormat> ReadableFormats() {
  std::vector<ReadableFormat> formats{{"*.scene.json", "scene file (docs/scene-files.md); also any other name not listed here, "
                                                  "unless the file is binary glTF or FBX"}};
#ifdef TARVOLD_WITH_ASSIMP
  for (ReadableFormat& f : InterchangeFormats()) formats.push_back(std::move(f));
#endif
  return formats;
}

}  // namespace host
