// Copying the bitmap files of an export's materials next to its model file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sdk/mtl.h"

// What one round of copying could not do: each bitmap (its source name) with the reason.
struct TextureCopyReport {
  std::vector<std::pair<std::string, std::string>> failures;
  void Add(const std::string& source, const std::string& reason);
  // The text of the information message, or empty when everything was copied.
  std::string Message() const;
};

// The folder that receives the bitmaps: the model file's folder (the current folder for a name
// without one), then every level of subfolder, each followed by the platform separator.
std::string TextureDestination(const std::string& modelFileName, const std::string& subfolder);

// Copies the bitmaps of a standard material's enabled slots, then visits its sub-materials.
void CopyMaterialBitmaps(Mtl* material, const std::string& destination, TextureCopyReport& report);
// Copies a bitmap map's file into destination (never onto itself, replacing an older copy),
// then visits every sub-map of the map.
void CopyBitmap(Texmap* map, const std::string& destination, TextureCopyReport& report);
