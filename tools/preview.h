// Preview pictures of model files: read a binary model file, draw it (render/) and write the
// PNG whole or not at all. Shared by tarvold render and tarvold export --preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/model_scene.h"
#include "render/render.h"

struct PreviewRequest {
  std::string model;   // the binary model file
  std::string output;  // the PNG to write; "-" the standard output
  render::ModelReading reading;
  render::RenderOptions options;
};

enum class PreviewResult { Written, Unreadable, NotWritten };

// Reads, draws and writes; every message (the model's notes such as a missing bitmap, a
// failure) is appended to messages, without the command's name. A model file that cannot be
// read is Unreadable (refused as tarvold info refuses it); a PNG that could not be written in
// full NotWritten (what was there stays).
PreviewResult WritePreview(const PreviewRequest& request, std::vector<std::string>& messages);

// The label of a --units value ("cm" for centimeters; "units" for generic).
std::string UnitLabel(int32_t units);
