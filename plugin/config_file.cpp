#include "plugin/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(why, std::strerror(errno));
  unsigned char data[kConfigFixedSize + kConfigSubfolderSize];
  const size_t size = std::fread(data, 1, sizeof data, file);
  const int readErrno = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readErrno) return Fail(why, std::strerror(readErrno));
  if (size < 4) return Fail(why, "the file ends before its version (" + std::to_string(size) + " bytes)");
  // Versions before 2 (0 and 1) have no subfolder field.
  const int32_t version = ReadInt32(data);
  if (version > kConfigVersion)
    return Fail(why, "unknown version " + std::to_string(version) + " (this exporter reads versions up to 2)");
  if (size < kConfigFixedSize)
    return Fail(why, "the file ends at byte " + std::to_string(size) + "; version " + std::to_string(version) +
                         " holds 16 bytes of settings");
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
    const size_t field = size - kConfigFixedSize;
    read.textureSubfolder.assign(text, strnlen(text, field < kMaxSubfolderLength ? field : kMaxSubfolderLength));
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
    const size_t n = settings.textureSubfolder.size() < kMaxSubfolderLength ? settings.textureSubfolder.size()
                                                                            : kMaxSubfolderLength;
    std::memcpy(data + kConfigFixedSize, settings.textureSubfolder.data(), n);
    size += kConfigSubfolderSize;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Fail(why, std::strerror(errno));
  const bool written = std::fwrite(data, 1, size, file) == size;
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return Fail(why, std::strerror(written ? errno : writeErrno));
  return true;
}

bool LoadSettings() { return ReadSettingsFile(SettingsPath(), exportSettings); }

bool SaveSettings() { return WriteSettingsFile(SettingsPath(), exportSettings); }
