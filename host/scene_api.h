// The stand-in host's public API for hosts (the CLI, tests): loading a scene description file
// into a live scene that implements the SDK's core interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sdk/interface.h"

namespace host {

class Scene;

// Loads a scene description (see docs/scene-files.md). On failure returns nullptr and sets
// *error to a message naming the file and the JSON path ("scene.json: nodes[2].object.faces[7]:
// ..."). fileName is used in messages only; the scene's own file name (GetCurFileName) is the
// text's "scene.fileName", empty when it has none, as for an unsaved scene.
SDKAPI std::unique_ptr<Scene> LoadSceneText(std::string_view json, std::string_view fileName, std::string* error);
SDKAPI std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string* error);

// The scene GetCOREInterface() returns (none by default). A scene that is destroyed while
// current is unset.
SDKAPI void SetCurrentScene(Scene* scene);
SDKAPI Scene* CurrentScene();

}  // namespace host
