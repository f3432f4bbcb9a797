#include "export/texture_copy.h"

#include "export/exporter.h"
#include "format/messages.h"
#include "format/settings.h"
#include "records/common.h"
#include "win32/windows.h"

namespace {

std::string Describe(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    default: return "error " + std::to_string(error);
  }
}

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

bool Exists(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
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
      return "the folder " + level + " could not be created (" + Describe(GetLastError()) + ")";
  }
  return {};
}
}  // namespace

void TextureCopyReport::Add(const std::string& source, const std::string& reason) {
  for (const auto& f : failures)
    if (f.first == source) return;  // a bitmap used twice is listed once
  failures.emplace_back(source, reason);
}

std::string TextureCopyReport::Message() const {
  if (failures.empty()) return {};
  std::string text = failures.size() == 1 ? "1 bitmap could not be copied:"
                                          : std::to_string(failures.size()) + " bitmaps could not be copied:";
  for (const auto& [source, reason] : failures) text += "\n" + source + ": " + reason;
  return text;
}

std::string TextureDestination(const std::string& modelFileName, const std::string& subfolder) {
  const char* name = modelFileName.c_str();
  const char* last = LastPathSeparator(name);
  std::string destination = last ? std::string(name, size_t(last - name) + 1) : std::string();
  for (const std::string& level : PathPieces(subfolder)) destination += level + kPathSeparator;
  return destination;
}

void CopyBitmap(Texmap* map, const std::string& destination, TextureCopyReport& report) {
  if (!map) return;
  if (map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0)) {
    const char* stored = static_cast<BitmapTex*>(map)->GetMapName();
    const std::string source = stored ? stored : "";
    // A bitmap map without a file has nothing to copy.
    if (!source.empty()) {
      const std::string target = destination + LastPathComponent(source.c_str());
      if (Comparable(source) != Comparable(target)) {
        std::string problem = EnsureFolder(destination);
        if (problem.empty() && !CopyFileA(source.c_str(), target.c_str(), FALSE)) {
          const DWORD error = GetLastError();
          problem = !Exists(source) ? "the file was not found"
                                    : "it could not be written to " + target + " (" + Describe(error) + ")";
        }
        if (!problem.empty()) report.Add(source, problem);
      }
    }
  }
  const int n = map->NumSubTexmaps();
  for (int i = 0; i < n; ++i) CopyBitmap(map->GetSubTexmap(i), destination, report);
}

void CopyMaterialBitmaps(Mtl* material, const std::string& destination, TextureCopyReport& report) {
  if (!material) return;
  const bool standard = material->ClassID() == Class_ID(DMTL_CLASS_ID, 0);
  const int maps = material->NumSubTexmaps();
  for (int i = 0; i < maps; ++i) {
    Texmap* map = material->GetSubTexmap(i);
    if (map && standard && static_cast<StdMat*>(material)->MapEnabled(i) &&
        map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0))
      CopyBitmap(map, destination, report);
  }
  const int subs = material->NumSubMtls();
  for (int i = 0; i < subs; ++i)
    if (Mtl* sub = material->GetSubMtl(i)) CopyMaterialBitmaps(sub, destination, report);
}

void ZR_Exporter::CopyTextures() {
  if (!exportSettings.copyTextures) return;
  // Only after this export wrote its model file: a cancelled or failed write leaves the name of
  // an earlier export, whose folder has nothing to do with this one.
  if (!modelWritten || modelFileName.empty()) return;
  const std::string destination = TextureDestination(modelFileName, exportSettings.textureSubfolder);
  TextureCopyReport report;
  for (Mtl* material : materialList.mtlTable) CopyMaterialBitmaps(material, destination, report);
  const std::string message = report.Message();
  if (!message.empty()) ShowMessage(message.c_str(), kInfoTitle);
}
