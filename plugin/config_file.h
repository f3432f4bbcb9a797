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

// Reads path into settings. A file that is not used leaves settings as they were, returns false
// and *why says what was wrong: one that cannot be opened or is no plain file (a folder, a
// pipe), holds a version outside 0 to 2, is not one of the sizes written (16 bytes; 276 with a
// subfolder from version 2 on), or holds an output format outside 0 to 2, units outside 0 to 5
// or a subfolder that TextureSubfolderProblem refuses.
bool ReadSettingsFile(const std::string& path, ExportSettings& settings, std::string* why = nullptr);
// Writes settings to path, replacing the file whole (see OutputFile); false (with *why, the
// platform's reason) when it cannot be written completely: the earlier file then stays.
bool WriteSettingsFile(const std::string& path, const ExportSettings& settings, std::string* why = nullptr);

// exportSettings from and to SettingsPath(): true when the file was read or written. A save
// that fails shows nothing, and says why on the debugger output.
bool LoadSettings();
bool SaveSettings();
