#include "export/texture_copy.h"

#include <algorithm>

#include "export/export_driver.h"
#include "format/messages.h"
#include "format/output_file.h"
#include "format/settings.h"
#include "records/common.h"
#include "sdk/mtl.h"
#include "win32/windows.h"

namespace {

// The pieces of a path between its separators ("\" or "/"), empty ones dropped.
std::vector<std::string> PathPieces(const std::string& path) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : path) {
    if (!IsPathSeparator(c)) {
      piece += c;
    } else if (!piece.empty()) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// A path as a comparable text: one separator kind, runs of separators as one.
std::string Comparable(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (IsPathSeparator(c)) {
      if (!out.empty() && out.back() == kPathSeparator) continue;
      out += kPathSeparator;
    } else {
      out += c;
    }
  }
  return out;
}

// Whether path names something; *folder (when given) tells whether it is a folder, *device
// whether it is neither a folder nor a regular file (a pipe, a device, a socket).
bool Exists(const std::string& path, bool* folder = nullptr, bool* device = nullptr) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  if (folder) *folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (device) *device = (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
  return true;
}

// Makes sure every level of the destination below the model's folder exists. Returns an empty
// text, or why a level could not be created.
std::string EnsureFolder(const std::string& destination) {
  // The levels are the destination's prefixes that end before a separator; those of the model
  // file's own folder exist and are simply found.
  const bool network = destination.size() > 1 && IsPathSeparator(destination[0]) && IsPathSeparator(destination[1]);
  int skip = network ? 2 : 0;  // "\\server\share" names no folders of its own
  for (size_t at = destination.find_first_of("\\/"); at != std::string::npos;
       at = destination.find_first_of("\\/", at + 1)) {
    if (at == 0 || IsPathSeparator(destination[at - 1])) continue;  // the root, or a doubled separator
    if (skip > 0) {
      --skip;
      continue;
    }
    const std::string level = destination.substr(0, at);
    if (level.size() == 2 && level[1] == ':') continue;  // a drive
    if (Exists(level)) continue;
    if (!CreateDirectoryA(level.c_str(), nullptr))
      return "the folder " + level + " could not be created (" + SystemErrorText(LastSystemError()) + ")";
  }
  return {};
}

using Problem = TextureCopyReport::Problem;

// The file names of a map and of every map nested in it that is a bitmap, each before its
// sub-maps, whatever the class of the maps between. A bitmap map without a file names none.
void AddBitmaps(Texmap* map, std::vector<const char*>& names) {
  if (!map) return;
  if (map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0))
    if (const char* name = static_cast<BitmapTex*>(map)->GetMapName(); name && *name) names.push_back(name);
  const int n = map->NumSubTexmaps();
  for (int i = 0; i < n; ++i) AddBitmaps(map->GetSubTexmap(i), names);
}

// The bitmap file names the model file names for a material, in the order it writes them: those
// of a standard material's enabled slots (the slots the material record writes), then those of
// its sub-materials.
void AddMaterialBitmaps(Mtl* material, std::vector<const char*>& names) {
  if (!material) return;
  if (material->ClassID() == Class_ID(DMTL_CLASS_ID, 0)) {
    auto* standard = static_cast<StdMat*>(material);
    const int maps = material->NumSubTexmaps();
    for (int i = 0; i < maps; ++i)
      if (Texmap* map = material->GetSubTexmap(i); map && standard->MapEnabled(i)) AddBitmaps(map, names);
  }
  const int subs = material->NumSubMtls();
  for (int i = 0; i < subs; ++i) AddMaterialBitmaps(material->GetSubMtl(i), names);
}

// Copies one bitmap's file into destination (never onto itself, replacing an older copy). A
// target name is kept by the first source that takes it: a different file of the same name is
// reported, not copied over it. Only a regular file is copied. False when the host stopped the
// copy: no more are made.
bool CopyOne(const char* stored, const std::string& destination, TextureCopyReport& report) {
  const std::string source = BitmapSource(stored, exportSettings.textureRoot);
  const std::string target = destination + LastPathComponent(stored);
  const std::string key = Comparable(target);
  const auto [claim, first] = report.claims.emplace(key, source);
  if (!first && Comparable(claim->second) != Comparable(source)) {
    report.Add(source, "not copied: " + target + " is the copy of " + claim->second + ", a bitmap of the same name",
               Problem::Refused);
    return true;
  }
  if (Comparable(source) == key) return true;  // never onto itself
  bool folder = false, device = false;
  // A pipe would wait for a writer and a device (/dev/zero) may never end: like a missing file.
  if (Exists(source, &folder, &device) && device) {
    report.Add(source, "not a file: a pipe, a device or a socket", Problem::Missing);
    return true;
  }
  if (std::string problem = EnsureFolder(destination); !problem.empty()) {
    report.Add(source, problem, Problem::WriteError);
    return true;
  }
  if (CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    if (std::find(report.copied.begin(), report.copied.end(), target) == report.copied.end()) {
      report.copied.push_back(target);
      report.copiedFrom.push_back(source);
    }
    return true;
  }
  const SystemError failure = LastSystemError();
  const DWORD error = failure.code;
  if (error == ERROR_REQUEST_ABORTED) {
    report.Add(source, "the copy was stopped", Problem::WriteError);
    return false;
  }
  if (error == ERROR_FILE_NOT_FOUND || !Exists(source, &folder, &device))
    report.Add(source, "the file was not found", Problem::Missing);
  else if (folder)
    report.Add(source, "it is a folder, not a file", Problem::Refused);
  else if (device)
    report.Add(source, "not a file: a pipe, a device or a socket", Problem::Missing);
  else
    report.Add(source, "it could not be copied to " + target + " (" + SystemErrorText(failure) + ")",
               Problem::WriteError);
  return true;
}

}  // namespace

void TextureCopyReport::Add(const std::string& source, const std::string& reason, Problem problem) {
  for (const Failure& f : failures)
    if (f.source == source) return;  // a bitmap used twice is listed once
  failures.push_back({source, reason, problem});
}

int TextureCopyReport::Count(Problem problem) const {
  return int(std::count_if(failures.begin(), failures.end(), [&](const Failure& f) { return f.problem == problem; }));
}

std::string TextureCopyReport::Message() const {
  if (failures.empty()) return {};
  std::string text = failures.size() == 1 ? "1 bitmap could not be copied:"
                                          : std::to_string(failures.size()) + " bitmaps could not be copied:";
  for (const Failure& f : failures) text += "\n" + f.source + ": " + f.reason;
  return text;
}

std::string TextureDestination(const std::string& modelFileName, const std::string& subfolder) {
  const char* name = modelFileName.c_str();
  const char* last = LastPathSeparator(name);
  std::string destination = last ? std::string(name, size_t(last - name) + 1) : std::string();
  for (const std::string& level : PathPieces(subfolder)) destination += level + kPathSeparator;
  return destination;
}

std::string BitmapSource(const std::string& stored, const std::string& root) {
  const bool absolute = (!stored.empty() && IsPathSeparator(stored[0])) || (stored.size() > 1 && stored[1] == ':');
  if (root.empty() || absolute) return stored;
  return IsPathSeparator(root.back()) ? root + stored : root + kPathSeparator + stored;
}

void ExportDriver::CopyTextures() {
  std::vector<const char*> stored;  // the bitmap file names of the model file
  for (Mtl* material : materialList.mtlTable) AddMaterialBitmaps(material, stored);
  // Their files, for callers that track what an export depends on.
  for (const char* name : stored) {
    const std::string source = BitmapSource(name, exportSettings.textureRoot);
    std::vector<std::string>& named = lastReport.bitmaps;
    if (std::find(named.begin(), named.end(), source) == named.end()) named.push_back(source);
  }
  if (!exportSettings.copyTextures) return;
  // Only after this export wrote its model file: a cancelled or failed write leaves the name of
  // an earlier export, whose folder has nothing to do with this one.
  if (!modelWritten || modelFileName.empty()) return;
  const std::string destination = TextureDestination(modelFileName, exportSettings.textureSubfolder);
  TextureCopyReport report;
  for (const char* name : stored)
    if (!CopyOne(name, destination, report)) break;
  lastReport.copiedBitmaps = report.copied;
  lastReport.copiedSources = report.copiedFrom;
  lastReport.bitmapsNotCopied = int(report.failures.size());
  lastReport.bitmapWriteErrors = report.Count(TextureCopyReport::Problem::WriteError);
  const std::string message = report.Message();
  if (!message.empty()) ShowMessage(message.c_str(), kInfoTitle);
}
