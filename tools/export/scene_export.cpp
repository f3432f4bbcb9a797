#include "tools/export/scene_export.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <random>

#include "export/export_driver.h"
#include "format/messages.h"
#include "host/scene/catalogue.h"
#include "host/scene/scene.h"
#include "tools/commands.h"
#include "tools/export/geometry_estimate.h"
#include "tools/export/information.h"
#include "tools/platform/platform.h"
#include "tools/scoped_hook.h"
#include "win32/host_hooks.h"
#include "win32/paths.h"

namespace fs = std::filesystem;

namespace {

const char* UnitName(int system, bool plural) {
  static constexpr const char* kNames[][2] = {{"inch", "inches"},
                                              {"foot", "feet"},
                                              {"mile", "miles"},
                                              {"millimeter", "millimeters"},
                                              {"centimeter", "centimeters"},
                                              {"meter", "meters"}};
  return system >= 0 && system < 6 ? kNames[system][plural] : "unit";
}

std::string SceneUnit(const host::Scene& scene) {
  char number[64];
  std::snprintf(number, sizeof number, "%.10g", scene.unitScale);
  std::string unit = std::string(number) + " " + UnitName(scene.unitSystem, scene.unitScale != 1.0);
  if (scene.unitOrigin == host::Scene::UnitOrigin::Assumed)
    unit += ", assumed for a file without a unit; --source-units sets another";
  return unit;
}

uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : uint64_t(size);
}

// Copies the file to the standard output as the exporter writes there; false with the reason
// when it could not be read or written whole.
bool CopyToStandardOutput(const std::string& path, std::string* why) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return *why = "the model could not be read back", false;
  OutputFile out;
  bool ok = out.OpenStandardOutput();
  char buffer[1 << 16];
  size_t n;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = out.Write(buffer, n);
  const bool read = !std::ferror(in);
  std::fclose(in);
  ok = ok && out.Finish();
  if (!ok) *why = "could not be written in full: " + out.Reason();
  if (ok && !read) *why = "the model could not be read back";
  return ok && read;
}

void Fail(SceneResult& result, int status, const std::string& why) {
  result.status = status;
  result.failure = why;
}

// A failed export's model files are not put in place: the files that were there stay. The
// failure says so.
void Drop(ExportDriver& exporter, SceneResult& result, bool toStandardOutput, const std::string& why) {
  const std::vector<std::string> dropped = exporter.DropModelFiles();
  std::string names;
  for (const std::string& file : dropped) names += (names.empty() ? "" : " and ") + file;
  if (toStandardOutput) return Fail(result, kExitFailed, why + "; nothing was written to the standard output");
  if (dropped.empty()) return Fail(result, kExitFailed, why);
  Fail(result, kExitFailed, why + "; " + names + (dropped.size() == 1 ? " was" : " were") + " not written");
}

// Why the scene's export is refused before anything is built (its geometry would not fit a model
// file, or would need more memory than the budget), or empty.
std::string TooLarge(const SceneJob& job, const host::Scene& scene) {
  const GeometryEstimate e = EstimateGeometry(scene, job.selected);
  const bool binary = job.settings.outputFormat != int32_t(OutputFormat::Text);
  if (binary && e.leastBinaryBytes > INT32_MAX)
    return "the model does not fit a model file: the meshes of its " + std::to_string(e.nodes) +
           " nodes with geometry need at least " + std::to_string(e.leastBinaryBytes) + " bytes, more than the " +
           std::to_string(INT32_MAX) + " a model file's object list holds";
  if (job.memoryBudget && uint64_t(e.memoryBytes) > job.memoryBudget)
    return "the meshes of its " + std::to_string(e.nodes) + " nodes with geometry need about " +
           MemorySize(uint64_t(e.memoryBytes)) + " of memory to export, more than the " + MemorySize(job.memoryBudget) +
           " allowed (--max-memory)";
  return {};
}

// The failure of an export that ran out of memory: past the budget it is held to, the file's.
void OutOfMemory(const SceneJob& job, SceneResult& result) {
  if (job.memoryLimited)
    return Fail(result, kExitUsage,
                job.scene + ": the file needs more than " + MemorySize(job.memoryBudget) +
                    " of memory to export (--max-memory); nothing was written");
  Fail(result, kExitFailed, job.scene + ": " + kNotEnoughMemory + "; nothing was written");
}

// Counts the information messages of the kinds strict fails on, and names those kinds.
struct Information {
  void Add(const SceneJob& job, const std::set<std::string>& kinds) {
    bool counts = false;
    for (const std::string& kind : kinds)
      if (job.strictKinds.empty() || job.strictKinds.count(kind)) counts = true, failing.insert(kind);
    if (counts) ++count;
  }
  // "2 information messages (missing-bitmap, dropped-data)"
  std::string Text() const {
    std::string names;
    for (const std::string& kind : failing) names += (names.empty() ? "" : ", ") + kind;
    return std::to_string(count) + " information message" + (count == 1 ? "" : "s") + " (" + names + ")";
  }
  int count = 0;
  std::set<std::string> failing;
};

// Makes the folders the model file goes into; why it cannot, naming the folder, or empty.
std::string MakeFolderOf(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return {};
  if (fs::create_directories(folder, ec) || fs::is_directory(folder)) return {};
  return folder.string() + ": the folder for " + file + " could not be made: " + ec.message();
}

// information counts the information messages shown (the loader's too) that strict fails on.
void Export(const SceneJob& job, const SceneLoader& load, SceneResult& result, Information& information) {
  std::string error, loaded;
  std::unique_ptr<host::Scene> scene = load(job.scene, &error, &loaded);
  if (platform::TerminationRequested()) return Fail(result, kExitFailed, "interrupted");
  if (!scene) return Fail(result, kExitUsage, error);
  if (!loaded.empty()) {
    result.messages += "tarvold export: information: " + loaded + "\n";
    information.Add(job, scene->informationKinds.empty() ? std::set<std::string>{"other"} : scene->informationKinds);
  }
  result.inputs = scene->readFiles;
  result.lookedFor = scene->missingFiles;
  if (const std::string why = TooLarge(job, *scene); !why.empty())
    return Fail(result, kExitUsage, job.scene + ": " + why);
  scene->SetConfigDir(job.configDir);
  scene->MakeCurrent();
  result.sceneUnit = SceneUnit(*scene);

  TimeValue time = scene->GetTime();
  if (job.frame) {
    const long long ticks = (long long)*job.frame * GetTicksPerFrame();
    if (ticks < std::numeric_limits<TimeValue>::min() || ticks > std::numeric_limits<TimeValue>::max())
      return Fail(result, kExitUsage, "frame " + std::to_string(*job.frame) + " is outside the scene's time range");
    time = TimeValue(ticks);
  }

  // The model goes straight to the standard output, but under strict it waits in a temporary
  // folder until the export is known to stand: the information messages that fail it may come
  // once the first bytes are out.
  const bool toStandardOutput = job.output == kStandardStream;
  std::optional<host::TemporaryFolder> temporary;
  if (toStandardOutput && job.strict) {
    temporary.emplace("tarvold-");  // removed with the model in it at the end
    if (temporary->Path().empty())
      return Fail(result, kExitFailed, "no temporary folder for the model on its way to the standard output");
  }
  const std::string output = temporary ? temporary->Path() + kPathSeparator + "model.zrf" : job.output;
  if (!toStandardOutput)
    if (const std::string why = MakeFolderOf(output); !why.empty()) return Fail(result, kExitFailed, why);

  // The job's settings are the export's: no preferences file is read. The model files wait
  // beside their targets until the bitmaps are known to be copied; the messages come back in
  // the report, no window is made.
  ExportDriver exporter;
  exporter.ip = scene.get();
  exporter.settings = job.settings;
  ExportTarget target = ExportTarget::File(output);
  target.standardOutput = toStandardOutput && !temporary;
  target.commit = ExportTarget::Commit::Deferred;
  target.messages = ExportTarget::Messages::Reported;
  result.format = job.settings.outputFormat;
  ExportReport report;
  const bool ok = exporter.ExportTo(time, job.selected, target, report);
  // A batch's messages name their scene; a failure names the model file it concerns.
  for (const auto& [title, text] : report.messages) {
    const bool info = title == kInfoTitle;
    const std::string about = job.batch && info ? job.scene + ": " : !info && !toStandardOutput ? output + ": " : "";
    result.messages += about + title + ": " + text + "\n";
    if (info) information.Add(job, ExporterMessageKinds(text));
  }
  result.records = report.recordCount;
  result.materials = report.materialCount;
  result.unitFactor = report.unitFactor;
  // The model depends on the bitmaps of the user's files, not on those its scene wrote out.
  for (const std::string& bitmap : report.bitmaps)
    if (!scene->MadeFile(bitmap)) result.bitmaps.push_back(bitmap);
  for (size_t i = 0; i < report.copiedBitmaps.size(); ++i)
    result.copies.push_back({report.copiedBitmaps[i], FileSize(report.copiedBitmaps[i]), report.copiedSources[i]});
  // The model file that could not be written or put in place, and why.
  auto writeFailure = [&] { return toStandardOutput ? "the standard output: " + report.failure : report.Failure(); };
  if (!ok && report.outOfMemory) return OutOfMemory(job, result);
  if (!ok) return Fail(result, kExitFailed, writeFailure());
  // Ended by a signal: the files that were there stay.
  if (platform::TerminationRequested()) return Drop(exporter, result, toStandardOutput, "interrupted");
  if (report.bitmapWriteErrors > 0)
    return Drop(exporter, result, toStandardOutput,
                std::to_string(report.bitmapWriteErrors) +
                    (report.bitmapWriteErrors == 1 ? " bitmap copy" : " bitmap copies") + " could not be written");
  if (job.strict && information.count > 0)
    return Drop(exporter, result, toStandardOutput, "--strict: " + information.Text());
  const size_t messagesBefore = report.messages.size();
  const bool committed = exporter.CommitModelFiles(report);
  for (size_t i = messagesBefore; i < report.messages.size(); ++i)
    result.messages += report.messages[i].first + ": " + report.messages[i].second + "\n";
  if (!committed) return Fail(result, kExitFailed, writeFailure());
  for (size_t i = 0; i < report.writtenFiles.size(); ++i)
    result.files.push_back({report.writtenFiles[i], uint64_t(report.writtenBytes[i])});
  if (toStandardOutput) {
    const uint64_t bytes = result.files.empty() ? 0 : result.files[0].bytes;
    result.files = {{kStandardStream, bytes}};
    std::string why;
    if (temporary && !CopyToStandardOutput(output, &why)) Fail(result, kExitFailed, "the standard output: " + why);
  }
}

}  // namespace

SceneResult ExportScene(const SceneJob& job, const SceneLoader& load) {
  SceneResult result;
  Information information;
  // A termination signal stops a bitmap copy under way at once.
  const ScopedHook stopCopies(win32::SetCopyCancel, [] { return platform::TerminationRequested(); });
  try {
    Export(job, load, result, information);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the export (loading, reporting): the driver went with its files,
    // nothing was put in place.
    result = SceneResult();
    OutOfMemory(job, result);
  }
  return result;
}
