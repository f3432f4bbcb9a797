// The stand-in host's public API for hosts (the CLI, tests): loading a scene description file
// or an interchange model file into a live scene that implements the SDK's core interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/interface.h"

namespace host {

class Scene;

// Loads a scene description (see docs/scene-files.md). On failure returns nullptr and sets
// *error to a message naming the file and the JSON path ("scene.json: nodes[2].object.faces[7]:
// ..."). fileName is used in messages only; the scene's own file name (GetCurFileName) is the
// text's "scene.fileName", empty when it has none, as for an unsaved scene.
SDKAPI std::unique_ptr<Scene> LoadSceneText(std::string_view json, std::string_view fileName, std::string* error);
// A large file's mesh lists are read on up to threads threads (1: the calling thread alone).
SDKAPI std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string* error, int threads = 1);

// Which axis of an interchange file's scene points up (see docs/interchange-files.md).
enum class UpAxis {
  FromFile,  // the file's own: Y, or what an FBX file's axis settings say
  Y,         // turned upright: the host is Z-up
  Z,         // taken as it stands
};

struct LoadOptions {
  UpAxis up = UpAxis::FromFile;  // interchange files only; scene files are Z-up
  // The unit of the file's lengths (UNITS_INCHES ... UNITS_METERS) in place of the file's own;
  // -1: the file's, and metres for an interchange file that has none (OBJ, STL, PLY, 3DS, ...).
  int sourceUnits = -1;
  double scale = 1.0;  // the file's lengths stand for this many times their length
  // Whether texture files that are not there are named in the information message (a caller
  // that copies the bitmaps names them itself).
  bool noteMissingTextures = true;
  // The threads a large mesh (of an interchange file, or a large scene file's lists) may be read
  // on; 0: one per processor.
  int threads = 0;
};

// Loads any input of tarvold export: a scene file (*.scene.json, and any name Assimp does not
// read) or a model file of the interchange formats (docs/interchange-files.md). On failure
// returns nullptr and sets *error to a message that starts with the path. *information, when
// given, receives one message naming the parts of the file that were not read as they stand
// ("hero.fbx: not read as it stands: bones (...): Body; morph targets: Face"), empty when there
// are none.
SDKAPI std::unique_ptr<Scene> LoadScene(const std::string& path, const LoadOptions& options, std::string* error,
                                        std::string* information = nullptr);

// Whether LoadScene reads path through the interchange loader (Assimp), not the scene file loader.
SDKAPI bool UsesInterchangeLoader(const std::string& path);

// The extension of the interchange format the file's content shows, for a file whose name says
// nothing (a copy of the standard input): ".glb", ".fbx", ".obj", ".stl", ... as the format's
// reader knows it by its first bytes; empty when none does (and in a build without Assimp).
SDKAPI std::string InterchangeExtensionOf(const std::string& path);

// The inputs LoadScene reads: a file name pattern ("*.scene.json", "*.glb") and what reads it.
struct ReadableFormat {
  std::string pattern;
  std::string reader;
};
SDKAPI std::vector<ReadableFormat> ReadableFormats();

// The scene GetCOREInterface() returns (none by default). A scene that is destroyed while
// current is unset.
SDKAPI void SetCurrentScene(Scene* scene);
SDKAPI Scene* CurrentScene();

}  // namespace host
