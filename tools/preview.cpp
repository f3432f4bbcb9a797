/*
 * Turns a model file into a PNG in a fixed order: the model is read, its scene is gathered and
 * drawn in memory, and only then is the output opened and written. A model that cannot be read
 * therefore leaves the output unopened. The scene's notes are passed on even when the picture is
 * later not written.
 */
#include "tools/preview.h"

#include "format/output_file.h"
#include "format/settings.h"
#include "render/image.h"
#include "tools/read_model.h"

PreviewResult WritePreview(const PreviewRequest& request, std::vector<std::string>& messages) {
  ZR_ModelFile model;
  std::string error;
  if (!ReadModelForCommand(request.model, model, error)) {
    messages.push_back(error);
    return PreviewResult::Unreadable;
  }
  render::ModelReading reading = request.reading;
  // Overwrites whatever path the caller left in the reading, so that it names the file just read.
  reading.modelPath = request.model;
  const render::ModelScene scene = render::GatherScene(model, reading);
  for (const std::string& note : scene.notes) messages.push_back(request.model + ": " + note);
  const std::vector<uint8_t> png = render::EncodePng(render::Render(scene, request.options));

  OutputFile file;
  const bool toStdout = request.output == "-";
  const std::string shown = toStdout ? std::string("the standard output") : request.output;
  if (!(toStdout ? file.OpenStandardOutput() : file.Open(request.output))) {
    messages.push_back(shown + ": cannot be opened for writing: " + file.Reason());
    return PreviewResult::NotWritten;
  }
  // The chain stops at the first step that fails, so nothing is committed after a failed Write or
  // Finish.
  if (!file.Write(png.data(), png.size()) || !file.Finish() || !CommitOutputs({&file})) {
    messages.push_back(shown + ": could not be written in full: " + file.Reason());
    return PreviewResult::NotWritten;
  }
  return PreviewResult::Written;
}

std::string UnitLabel(int32_t units) {
  switch (ExportUnits(units)) {
    case ExportUnits::Inches:
      return "in";
    case ExportUnits::Feet:
      return "ft";
    case ExportUnits::Centimeters:
      return "cm";
    case ExportUnits::Meters:
      return "m";
    case ExportUnits::Miles:
      return "mi";
    default:
      return "units";
  }
}
