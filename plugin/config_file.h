// The configuration file "TarvoldMax.cfg" that keeps the export settings between host runs, in
// the host's plug-in configuration folder. Little-endian and packed: int32 version (2), int32
// outputFormat, bytes direct3DFormat, worldSpace, copyTextures, int32 units, byte removeScaling
// (16 bytes), then, only when there is one, the subfolder in a 260-byte NUL-padded field.
#pragma once

#include <string>

#include "format/settings.h"

constexpr const char* kConfigFileName = "TarvoldMax.cfg";
constexpr int32_t kConfigVersion = 2;
constexpr size_t kConfigFixedSize = 16;
constexpr size_t kConfigSubfolderSize = 260;

// The file's full path: the host's plug-in configuration folder and the file name (empty when
// the host names no folder).
std::string SettingsPath();

// Reads path into settings. A file that cannot be opened, holds a version above 2, ends before
// the values its version holds, or holds an output format outside 0 to 2 or units outside 0 to
// 5 is not used: settings keep their values, false is returned and *why says what was wrong.
bool ReadSettingsFile(const std::string& path, ExportSettings& settings, std::string* why = nullptr);
// Writes settings to path; false (with *why) when the file cannot be written completely.
bool WriteSettingsFile(const std::string& path, const ExportSettings& settings, std::string* why = nullptr);

// exportSettings from and to SettingsPath(): true when the file was read or written.
bool LoadSettings();
bool SaveSettings();
