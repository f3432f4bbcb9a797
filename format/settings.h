// The export options every export reads, and the length factor of the current export. They sit
// below the records because the record builders read them (vertex space, scale removal, units).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

enum class OutputFormat : int32_t { Binary = 0, Text = 1, Both = 2 };
enum class ExportUnits : int32_t { MaxGeneric = 0, Inches = 1, Feet = 2, Centimeters = 3, Meters = 4, Miles = 5 };
enum class ModelType : int32_t { BasicModel = 1, Attachment = 2, Arena = 3, Hazard = 4 };

// Longest subfolder kept (the configuration file holds it in 260 bytes with its NUL).
constexpr size_t kMaxSubfolderLength = 259;

struct ExportSettings {
  // Stored as plain int32 values: a damaged configuration file can hold any number.
  int32_t outputFormat = int32_t(OutputFormat::Text);
  bool direct3DFormat = false;
  bool worldSpace = false;
  bool copyTextures = false;
  std::string textureSubfolder;  // empty: none
  int32_t units = int32_t(ExportUnits::MaxGeneric);
  bool removeScaling = false;
  int32_t modelType = int32_t(ModelType::BasicModel);
  std::optional<std::string> comment;  // header comment; none by default
  // Folder that relative bitmap names are found in when they are copied (empty: the current
  // folder). Not kept in the configuration file.
  std::string textureRoot;
};

// Why a texture subfolder cannot be used, or an empty text when it can: the subfolder lies
// below the model file's folder, so it may be neither absolute (a leading separator, a drive
// as in "C:maps", a network share) nor climb out of that folder with a ".." level.
std::string TextureSubfolderProblem(const std::string& subfolder);

// The process-wide settings and unit scale (one instance per module).
extern ExportSettings exportSettings;
extern double unitScale;
// Finite lengths of the current export that the unit scale made too large for a float32; the
// export driver resets the count and refuses an export that has any.
extern int64_t oversizedLengths;

// A length of the host scaled to export units: the product in double precision, as float32.
inline float ScaleLength(float v) {
  const double scaled = double(v) * unitScale;
  if (std::fabs(scaled) <= double(std::numeric_limits<float>::max())) return float(scaled);
  // A finite length the factor took out of range, or made not a number (the factor is none).
  if (std::isfinite(v)) ++oversizedLengths;
  if (std::isnan(scaled)) return float(scaled);
  return scaled > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}
