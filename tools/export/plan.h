// The model files of tarvold export: what each scene writes, whether the scenes form a batch,
// and what the command line asks that cannot be done. Nothing here writes a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/settings.h"

// What the command line asks of the outputs.
struct OutputRequest {
  std::vector<std::string> scenes;  // "-": a scene on the standard input
  std::string output;               // -o: a file, "-" (the standard output) or a folder
  std::string outputDir;            // --output-dir
  std::string depfile;              // --depfile
  bool preview = false;             // --preview: a picture beside each model file
};

// The model file of every scene, and whether they form a batch.
struct OutputPlan {
  std::vector<std::string> outputs;
  std::string folder;  // the batch's output folder; empty: models beside their scenes
  bool batch = false;
};

// The scene file's name with the extension ".zrf": "cars/red.scene.json" gives "cars/red.zrf".
std::string DefaultOutputName(const std::string& scene);
// The model files of a scene's export: the model, and its text copy in the both form.
std::vector<std::string> ModelFiles(const std::string& model, int32_t format);
// Plans the outputs; on a conflict returns false with *error.
bool PlanOutputs(const OutputRequest& o, int32_t format, OutputPlan& plan, std::string* error);
// Why the dependency file cannot be written where it is asked for: it would take the place of
// a model file or of a scene. Empty when it can.
std::string DepfileClash(const OutputRequest& o, const OutputPlan& plan, int32_t format);
// What -o - cannot do with these settings, or empty.
std::string StandardOutputProblem(const OutputRequest& o, const ExportSettings& s);
