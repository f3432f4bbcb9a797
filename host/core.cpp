// Placeholder: the stand-in host's core lands with its issue.
#include "host/scene.h"

namespace host {
std::unique_ptr<Scene> LoadSceneText(std::string_view, std::string_view fileName, std::string* error) {
  if (error) *error = std::string(fileName) + ": scene loading is not built yet";
  return nullptr;
}
std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string* error) {
  return LoadSceneText({}, path, error);
}
namespace {
Scene* current = nullptr;
}
void SetCurrentScene(Scene* scene) { current = scene; }
Scene* CurrentScene() { return current; }
}  // namespace host
