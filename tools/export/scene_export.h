// One scene's export in this process, as asked and as done: what tarvold export runs for a
// single scene, and what each worker of a batch runs for its scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "format/settings.h"

namespace host {
class Scene;
}

// The name that stands for the standard input as a scene and for the standard output as a model.
constexpr const char* kStandardStream = "-";

struct SceneJob {
  std::string scene;                  // the scene file, or "-" for a scene on the standard input
  std::string output;                 // the model file, or "-" for the standard output
  std::optional<int> frame;           // none: the scene's current frame
  bool selected = false;              // Export Selected
  bool strict = false;                // an information message fails the export
  std::set<std::string> strictKinds;  // under strict: the kinds of information that fail it
  bool batch = false;                 // one scene of a batch: its messages name it
  ExportSettings settings;            // the settings of this export
  std::string configDir;              // the host's plug-in configuration folder
  // Seconds an interchange file's reading may take in a worker or a copy (0: no limit).
  unsigned readTimeout = 60;
  // The memory an export may take (0: no limit): refused beforehand when its geometry would
  // need more, and a worker or a copy is held to it.
  uint64_t memoryBudget = 0;
  bool memoryLimited = false;  // this process is held to memoryBudget (LimitMemory)
};

struct WrittenFile {
  std::string path;  // "-" for the standard output
  uint64_t bytes = 0;
  std::string from;  // of a bitmap copy: the bitmap file it was copied from
};

struct SceneResult {
  int status = 0;        // kExitOk, kExitFailed, or kExitUsage for a scene that cannot be read
  std::string failure;   // why it failed, naming the file; empty when it did not
  std::string messages;  // the messages shown while it ran, "Title: text" lines in order
  int records = 0;
  int materials = 0;
  int32_t format = 0;                  // the OutputFormat written
  std::vector<WrittenFile> files;      // model files written
  std::vector<WrittenFile> copies;     // bitmaps copied next to them
  std::vector<std::string> bitmaps;    // bitmap files the model file names, each once
  std::vector<std::string> inputs;     // the other files the scene's loader read (an OBJ's .mtl)
  std::vector<std::string> lookedFor;  // the files it looked for and did not find
  double unitFactor = 1.0;             // the length factor of the export
  std::string sceneUnit;               // "1 inch", "2.5 centimeters"
};

// Reads the scene of path ("-": the standard input) into a live scene, or sets *error. What the
// loader has to say about a scene it read (parts of it it could not take as they stand) goes
// into *information, one message, empty when there is nothing to say.
using SceneLoader =
    std::function<std::unique_ptr<host::Scene>(const std::string& path, std::string* error, std::string* information)>;

// Loads and exports the job's scene. Nothing is printed: the result holds the messages. A
// failure after the model files were written (a bitmap copy that could not be written, or an
// information message under strict) removes them, so that no build takes them for done.
SceneResult ExportScene(const SceneJob& job, const SceneLoader& load);
