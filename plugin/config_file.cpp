#include "plugin/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/messages.h"
#include "format/output_file.h"
#include "plugin/plugin.h"
#include "sdk/maxconst.h"
#include "win32/paths.h"

namespace {

int32_t ReadInt32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutInt32(unsigned char* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
}

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::string SettingsPath() {
  Interface* ip = TheExporter().ip ? TheExporter().ip : GetCOREInterface();
  const char* dir = ip ? ip->GetDir(APP_PLUGCFG_DIR) : nullptr;
  if (!dir || !*dir) return {};
  std::string path(dir);
  if (!IsPathSeparator(path.back())) path += kPathSeparator;
  return path + kConfigFileName;
}

bool ReadSettingsFile(const std::string& path, ExportSettings& settings, std::string* why) {
  if (path.empty()) return Fail(why, "the host names no configuration folder");
  // Opening a pipe would wait for a writer; a device is no settings file either.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Fail(why, "it is a folder");
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE))
    return Fail(why, "it is not a file (a device or a pipe)");
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(why, std::strerror(errno));
  // One byte more than the longest file, to see bytes after it.
  unsigned char data[kConfigFixedSize + kConfigSubfolderSize + 1];
  const size_t size = std::fread(data, 1, sizeof data, file);
  const int readErrno = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readErrno) return Fail(why, std::strerror(readErrno));
  if (size < 4) return Fail(why, "the file ends before its version (" + std::to_string(size) + " bytes)");
  // Versions before 2 (0 and 1) have no subfolder field.
  const int32_t version = ReadInt32(data);
  if (version > kConfigVersion)
    return Fail(why, "unknown version " + std::to_string(version) + " (this exporter reads versions up to 2)");
  if (version < 0) return Fail(why, "negative version " + std::to_string(version));
  if (size < kConfigFixedSize)
    return Fail(why, "the file ends at byte " + std::to_string(size) + "; version " + std::to_string(version) +
                         " holds 16 bytes of settings");
  // Only the sizes the writer makes: a file cut inside the subfolder field, or with bytes added
  // after the settings, holds something else than what was saved.
  const bool withSubfolder = version >= 2 && size == kConfigFixedSize + kConfigSubfolderSize;
  if (size != kConfigFixedSize && !withSubfolder)
    return Fail(why, "the file holds " +
                         std::string(size > kConfigFixedSize + kConfigSubfolderSize ? "more than " : "") +
                         std::to_string(std::min(size, kConfigFixedSize + kConfigSubfolderSize)) + " bytes; version " +
                         std::to_string(version) + (version >= 2 ? " files hold 16 or 276" : " files hold 16"));
  ExportSettings read = settings;
  read.outputFormat = ReadInt32(data + 4);
  read.direct3DFormat = data[8] != 0;
  read.worldSpace = data[9] != 0;
  read.copyTextures = data[10] != 0;
  read.units = ReadInt32(data + 11);
  read.removeScaling = data[15] != 0;
  if (read.outputFormat < 0 || read.outputFormat > 2)
    return Fail(why, "output format " + std::to_string(read.outputFormat) + " at byte 4 is not 0, 1 or 2");
  if (read.units < 0 || read.units > 5)
    return Fail(why, "units " + std::to_string(read.units) + " at byte 11 are not 0 to 5");
  if (version >= 2) {
    // The subfolder runs to its NUL, at most 259 characters; no field means no subfolder.
    const char* text = reinterpret_cast<const char*>(data + kConfigFixedSize);
    read.textureSubfolder.assign(text, withSubfolder ? strnlen(text, kMaxSubfolderLength) : 0);
    const std::string problem = TextureSubfolderProblem(read.textureSubfolder);
    if (!problem.empty()) return Fail(why, problem);
  }
  settings = read;
  return true;
}

bool WriteSettingsFile(const std::string& path, const ExportSettings& settings, std::string* why) {
  if (path.empty()) return Fail(why, "the host names no configuration folder");
  unsigned char data[kConfigFixedSize + kConfigSubfolderSize] = {};
  PutInt32(data, kConfigVersion);
  PutInt32(data + 4, settings.outputFormat);
  data[8] = settings.direct3DFormat ? 1 : 0;
  data[9] = settings.worldSpace ? 1 : 0;
  data[10] = settings.copyTextures ? 1 : 0;
  PutInt32(data + 11, settings.units);
  data[15] = settings.removeScaling ? 1 : 0;
  size_t size = kConfigFixedSize;
  if (!settings.textureSubfolder.empty() && settings.textureSubfolder[0] != '\0') {
    const size_t n =
        settings.textureSubfolder.size() < kMaxSubfolderLength ? settings.textureSubfolder.size() : kMaxSubfolderLength;
    std::memcpy(data + kConfigFixedSize, settings.textureSubfolder.data(), n);
    size += kConfigSubfolderSize;
  }
  // The file is replaced whole: a failed save leaves the earlier one, and a reader never sees
  // half of it.
  OutputFile file;
  if (!file.Open(path) || !file.Write(data, size) || !file.Finish() || !CommitOutputs({&file}))
    return Fail(why, file.Reason());
  return true;
}

bool LoadSettings() { return ReadSettingsFile(SettingsPath(), exportSettings); }

bool SaveSettings() {
  const std::string path = SettingsPath();
  std::string why;
  if (WriteSettingsFile(path, exportSettings, &why)) return true;
  // Nothing is shown; the debugger output (a host's log) says why.
  DebugOutput(("could not save the preferences to " + path + ": " + why + "\n").c_str());
  return false;
}
