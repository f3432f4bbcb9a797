/*
 * Turns scene results into the lines an export prints: one for a single scene, one per scene of a
 * batch, the longer verbose form, and the closing summary. The small helpers at the top format
 * files, sizes and counts, so that these lines agree in wording. CopyClashes looks across all
 * results for bitmaps that were copied to one place from different sources. The functions return
 * text and print nothing themselves.
 */
#include "tools/export/report.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "tools/choice_option.h"
#include "tools/commands.h"

namespace {

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string FileName(const std::string& path) { return path == kStandardStream ? "the standard output" : path; }

// Two files are joined as "a.zrf and b.zrf".
std::string Files(const SceneResult& result) {
  std::string files;
  for (size_t i = 0; i < result.files.size(); ++i) files += (i ? " and " : "") + FileName(result.files[i].path);
  return files;
}

// Adds up the model files alone; copied bitmaps are not part of the sum.
unsigned long long Bytes(const SceneResult& result) {
  unsigned long long bytes = 0;
  for (const WrittenFile& file : result.files) bytes += file.bytes;
  return bytes;
}

std::string Counts(const SceneResult& result) {
  return std::string(ChoiceName(FormatChoices(), result.format)) + ", " + Plural(result.records, "record", "records") +
         ", " + Plural(result.materials, "material", "materials");
}

}  // namespace

std::string WroteLine(const SceneResult& result) { return "Wrote " + Files(result) + " (" + Counts(result) + ")"; }

std::string BatchLine(const std::string& scene, const SceneResult& result) {
  return scene + ": wrote " + Files(result) + " (" + Counts(result) + ", " + Plural(Bytes(result), "byte", "bytes") +
         ")";
}

std::string VerboseLines(const std::string& scene, int32_t units, const SceneResult& result) {
  char factor[64];
  // Up to ten significant digits without trailing zeros: 0.0254 stays "0.0254" and 1 becomes "1".
  std::snprintf(factor, sizeof factor, "%.10g", result.unitFactor);
  std::string text = "tarvold export: " + scene + ": units " + ChoiceName(UnitChoices(), units) + ", factor " + factor;
  if (!result.sceneUnit.empty()) text += " (one scene unit is " + result.sceneUnit + ")";
  text += "\n";
  for (const WrittenFile& file : result.files)
    text += "tarvold export: wrote " + FileName(file.path) + " (" + Plural(file.bytes, "byte", "bytes") + ")\n";
  for (const WrittenFile& copy : result.copies)
    text += "tarvold export: copied " + copy.path + " (" + Plural(copy.bytes, "byte", "bytes") + ")\n";
  return text;
}

std::vector<std::string> CopyClashes(const std::vector<std::string>& scenes, const std::vector<SceneResult>& results) {
  struct Copy {
    std::string target, from, scene;
  };
  std::map<std::string, std::vector<Copy>> byTarget;  // normalised target -> its copies, first first
  // The map sorts its keys, so this list keeps the order in which the targets were first seen.
  std::vector<std::string> order;
  for (size_t i = 0; i < results.size(); ++i)
    for (const WrittenFile& copy : results[i].copies) {
      // Normalised as text only, without reading the disk: "out/./wood.bmp" and "out/wood.bmp"
      // share a key.
      const std::string key = std::filesystem::path(copy.path).lexically_normal().string();
      auto [at, fresh] = byTarget.try_emplace(key);
      if (fresh) order.push_back(key);
      at->second.push_back({copy.path, copy.from, scenes[i]});
    }
  std::vector<std::string> lines;
  for (const std::string& key : order) {
    const std::vector<Copy>& copies = byTarget[key];
    // Sources seen so far for this target; a repeated source is named once, with the first scene
    // that used it.
    std::set<std::string> sources;
    std::string named;
    for (const Copy& c : copies)
      if (sources.insert(std::filesystem::path(c.from).lexically_normal().string()).second)
        named += (named.empty() ? "" : " and ") + c.from + " (" + c.scene + ")";
    if (sources.size() > 1)
      lines.push_back(copies[0].target + ": " + named +
                      " are different bitmaps of the same name; the copy holds one of them, and every model that "
                      "names it shows that one");
  }
  return lines;
}

std::string SummaryLine(const std::vector<SceneResult>& results, double seconds) {
  long long written = 0, records = 0;
  unsigned long long bytes = 0;
  for (const SceneResult& r : results) {
    // A failed scene adds neither records nor bytes.
    if (r.status != kExitOk) continue;
    ++written;
    records += r.records;
    bytes += Bytes(r);
  }
  char time[64];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  // Failed scenes are the rest of the results: 20 results with 18 written give 2 failed.
  return Plural((long long)results.size(), "scene", "scenes") + ": " + std::to_string(written) + " written, " +
         std::to_string((long long)results.size() - written) + " failed; " + Plural(records, "record", "records") +
         ", " + Plural((long long)bytes, "byte", "bytes") + ", " + time;
}
