// Planning the outputs of tarvold export.
#include "tools/export/plan.h"

#include <filesystem>
#include <map>

#include "export/file_names.h"
#include "tools/export/scene_export.h"
#include "win32/paths.h"

namespace fs = std::filesystem;

namespace {

// A name counts as a folder when it ends in a separator, even if nothing is there yet, or when a
// folder of that name exists. "-" is ruled out first, as it means the standard stream.
bool NamesAFolder(const std::string& name) {
  std::error_code ec;
  return !name.empty() && name != kStandardStream && (IsPathSeparator(name.back()) || fs::is_directory(name, ec));
}

// The file a name stands for, as far as it can be known before it is written: the name with its
// links and "." and ".." resolved, absolute.
std::string Identity(const std::string& name) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and normalises the rest, so a model
  // file not yet written can be compared too.
  fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
  // When the links cannot be resolved, the name is only made absolute and tidied as text.
  return (ec ? fs::absolute(name).lexically_normal() : p).string();
}

// The model of scene in folder, below the scene's own folder relative to base (when given).
bool ModelIn(const std::string& folder, const std::string& base, const std::string& scene, std::string& model,
             std::string* error) {
  const char* separator = LastPathSeparator(scene.c_str());
  std::string name = DefaultOutputName(separator ? separator + 1 : scene);
  if (!base.empty()) {
    // With base /p/scenes, the scene /p/scenes/cars/red.scene.json gives "cars", and so the model
    // cars/red.zrf below the output folder.
    const fs::path below = fs::path(Identity(scene)).parent_path().lexically_relative(Identity(base));
    // An empty result means there is no relative path at all, and a leading ".." that the scene
    // lies outside base. The whole first component is compared, so a folder called "..old" still
    // counts as below.
    if (below.empty() || *below.begin() == "..") {
      *error = scene + " is not below --base-dir " + base;
      return false;
    }
    // A scene directly in base gives ".", which adds no folder to the name.
    if (below != ".") name = (below / name).string();
  }
  // folder must not be empty, as back() is read; PlanOutputs calls this only with a folder set.
  model = IsPathSeparator(folder.back()) ? folder + name : folder + kPathSeparator + name;
  return true;
}

}  // namespace

// Comparing identities also works for files that do not exist yet; the equivalence test finds hard
// links, whose paths differ, and needs both files on the disk.
bool SameFile(const std::string& a, const std::string& b) {
  if (Identity(a) == Identity(b)) return true;
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

std::string DefaultOutputName(const std::string& scene) {
  const char* separator = LastPathSeparator(scene.c_str());
  // Where the file's own name begins, so that a dot in a folder is not taken for an extension:
  // "v1.2/car" gives "v1.2/car.zrf".
  const size_t fileStart = separator ? size_t(separator - scene.c_str()) + 1 : 0;
  std::string stem = scene;
  const std::string sceneSuffix = ".scene.json";
  if (stem.size() - fileStart > sceneSuffix.size() && stem.ends_with(sceneSuffix)) {
    stem.resize(stem.size() - sceneSuffix.size());
  } else {
    const size_t dot = stem.rfind('.');
    // A dot that starts the name is no extension: ".car" gives ".car.zrf".
    if (dot != std::string::npos && dot > fileStart) stem.resize(dot);
  }
  return stem + ".zrf";
}

std::vector<std::string> ModelFiles(const std::string& model, int32_t format) {
  if (format == int32_t(OutputFormat::Both)) return {model, TextFileName(model)};
  return {model};
}

// Settles the options first, then gives each scene one model in plan.outputs, in the order of
// o.scenes. Conflicts between options return at once, while clashes between files are gathered and
// reported together. After a failure plan may be partly filled.
bool PlanOutputs(const OutputRequest& o, int32_t format, OutputPlan& plan, std::string* error) {
  if (!o.outputDir.empty() && !o.output.empty()) return *error = "give -o or --output-dir, not both", false;
  // One scene with -o naming a folder is planned as a batch as well.
  plan.folder = !o.outputDir.empty() ? o.outputDir : NamesAFolder(o.output) ? o.output : std::string();
  plan.batch = !plan.folder.empty() || o.scenes.size() > 1;
  if (plan.batch) {
    if (o.output == kStandardStream) return *error = "-o -: the standard output takes the model of one scene", false;
    if (plan.folder.empty() && !o.output.empty())
      return *error = "-o names one file; several scenes need a folder: -o DIR/ or --output-dir DIR", false;
  }
  if (!o.baseDir.empty() && plan.folder.empty())
    return *error = "--base-dir DIR keeps the scenes' folders below an output folder: give --output-dir too", false;
  // Every file the run writes, by the file it is, with the scene that writes it; and the scenes.
  std::map<std::string, std::string> taken;
  std::map<std::string, std::string> scenes;
  // Filled for all scenes before any model is checked, so a model that would overwrite a later
  // scene is found too.
  for (const std::string& scene : o.scenes)
    if (scene != kStandardStream) scenes.emplace(Identity(scene), scene);
  std::string clashes;
  auto clash = [&](const std::string& line) { clashes += (clashes.empty() ? "" : "\n") + line; };
  for (const std::string& scene : o.scenes) {
    if (scene == kStandardStream && plan.batch)
      return *error = "- (a scene on the standard input) is exported alone, not in a batch", false;
    std::string model;
    if (!plan.folder.empty()) {
      if (!ModelIn(plan.folder, o.baseDir, scene, model, error)) return false;
    } else if (!o.output.empty()) {
      model = o.output;
    } else if (scene == kStandardStream) {
      return *error = "a scene on the standard input needs -o FILE (or -o - for the standard output)", false;
    } else {
      model = DefaultOutputName(scene);
    }
    for (const std::string& file : ModelFiles(model, format)) {
      if (file == kStandardStream) continue;
      const std::string identity = Identity(file);
      // emplace keeps the first scene that claimed the file, so the message can name both: a.json
      // and a.scene.json would both write a.zrf.
      const auto [at, fresh] = taken.emplace(identity, scene);
      if (!fresh) clash(at->second + " and " + scene + " would both write " + file);
      const auto input = scenes.find(identity);
      bool overwrites = input != scenes.end();
      // Another name of a scene's file: a hard link.
      std::error_code ec;
      // Identity cannot tell hard links apart from separate files. The search through all scenes
      // is made only for a file with more than one link, which spares the usual model that cost.
      if (!overwrites && fs::exists(file, ec) && fs::hard_link_count(file, ec) > 1)
        for (auto it = scenes.begin(); !overwrites && it != scenes.end(); ++it) overwrites = SameFile(file, it->second);
      if (overwrites)
        clash(file + ", the model file of " + scene + ", is the scene file " +
              (input != scenes.end() ? input->second : scene) + ": it would be written over");
    }
    plan.outputs.push_back(model);
  }
  if (!clashes.empty()) return *error = clashes, false;
  return true;
}

// Needs a plan that PlanOutputs completed, since plan.outputs is read at the index of each scene.
std::string DepfileClash(const OutputRequest& o, const OutputPlan& plan, int32_t format) {
  if (o.depfile.empty()) return {};
  auto same = [&](const std::string& name) { return SameFile(o.depfile, name); };
  for (size_t i = 0; i < o.scenes.size(); ++i) {
    for (const std::string& file : ModelFiles(plan.outputs[i], format))
      if (same(file)) return "--depfile " + o.depfile + " is the model file of " + o.scenes[i];
    if (o.scenes[i] != kStandardStream && same(o.scenes[i]))
      return "--depfile " + o.depfile + " is the scene file " + o.scenes[i];
  }
  return {};
}

// The checks run in order and the first problem found is the one returned.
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
