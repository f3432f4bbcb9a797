// Planning the outputs of tarvold export.
#include "tools/export/plan.h"

#include <filesystem>
#include <map>

#include "export/file_names.h"
#include "tools/export/scene_export.h"
#include "win32/paths.h"

namespace fs = std::filesystem;

namespace {

bool NamesAFolder(const std::string& name) {
  std::error_code ec;
  return !name.empty() && name != kStandardStream && (IsPathSeparator(name.back()) || fs::is_directory(name, ec));
}

}  // namespace

std::string DefaultOutputName(const std::string& scene) {
  const char* separator = LastPathSeparator(scene.c_str());
  const size_t fileStart = separator ? size_t(separator - scene.c_str()) + 1 : 0;
  std::string stem = scene;
  const std::string sceneSuffix = ".scene.json";
  if (stem.size() - fileStart > sceneSuffix.size() && stem.ends_with(sceneSuffix)) {
    stem.resize(stem.size() - sceneSuffix.size());
  } else {
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > fileStart) stem.resize(dot);
  }
  return stem + ".zrf";
}

std::vector<std::string> ModelFiles(const std::string& model, int32_t format) {
  if (format == int32_t(OutputFormat::Both)) return {model, TextFileName(model)};
  return {model};
}

bool PlanOutputs(const OutputRequest& o, int32_t format, OutputPlan& plan, std::string* error) {
  if (!o.outputDir.empty() && !o.output.empty()) return *error = "give -o or --output-dir, not both", false;
  plan.folder = !o.outputDir.empty() ? o.outputDir : NamesAFolder(o.output) ? o.output : std::string();
  plan.batch = !plan.folder.empty() || o.scenes.size() > 1;
  if (plan.batch) {
    if (o.output == kStandardStream) return *error = "-o -: the standard output takes the model of one scene", false;
    if (plan.folder.empty() && !o.output.empty())
      return *error = "-o names one file; several scenes need a folder: -o DIR/ or --output-dir DIR", false;
  }
  std::map<std::string, std::string> taken;  // model file -> its scene
  for (const std::string& scene : o.scenes) {
    if (scene == kStandardStream && plan.batch)
      return *error = "- (a scene on the standard input) is exported alone, not in a batch", false;
    std::string model;
    if (!plan.folder.empty()) {
      const char* separator = LastPathSeparator(scene.c_str());
      const std::string name = DefaultOutputName(separator ? separator + 1 : scene);
      model = IsPathSeparator(plan.folder.back()) ? plan.folder + name : plan.folder + kPathSeparator + name;
    } else if (!o.output.empty()) {
      model = o.output;
    } else if (scene == kStandardStream) {
      return *error = "a scene on the standard input needs -o FILE (or -o - for the standard output)", false;
    } else {
      model = DefaultOutputName(scene);
    }
    for (const std::string& file : ModelFiles(model, format)) {
      const auto [at, fresh] = taken.emplace(fs::path(file).lexically_normal().string(), scene);
      if (!fresh) return *error = at->second + " and " + scene + " would both write " + file, false;
    }
    plan.outputs.push_back(model);
  }
  return true;
}

std::string DepfileClash(const OutputRequest& o, const OutputPlan& plan, int32_t format) {
  if (o.depfile.empty()) return {};
  const fs::path depfile = fs::path(o.depfile).lexically_normal();
  std::error_code ec;
  const bool exists = fs::exists(o.depfile, ec);  // only then can another name stand for it
  auto same = [&](const std::string& name) {
    return fs::path(name).lexically_normal() == depfile || (exists && fs::equivalent(o.depfile, name, ec));
  };
  for (size_t i = 0; i < o.scenes.size(); ++i) {
    for (const std::string& file : ModelFiles(plan.outputs[i], format))
      if (same(file)) return "--depfile " + o.depfile + " is the model file of " + o.scenes[i];
    if (o.scenes[i] != kStandardStream && same(o.scenes[i]))
      return "--depfile " + o.depfile + " is the scene file " + o.scenes[i];
  }
  return {};
}

std::string StandardOutputProblem(const OutputRequest& o, const ExportSettings& s) {
  if (o.output != kStandardStream) return {};
  if (s.outputFormat == int32_t(OutputFormat::Both))
    return "-o -: the standard output takes one form; give --format text or --format binary";
  if (s.copyTextures)
    return "-o -: the bitmaps cannot be copied next to the standard output; give --no-copy-textures or a file";
  if (!o.depfile.empty()) return "-o -: a dependency file needs the model's file name";
  if (o.preview) return "-o -: a preview picture needs the model's file name";
  return {};
}

