// Helpers of the node transform, mesh and geometry object tests.
#pragma once

#include <initializer_list>
#include <string>

#include "format/settings.h"
#include "format/stream.h"
#include "tests/support/test_support.h"

inline std::string Ints(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) s += I32(v);
  return s;
}

// Reads one record back from bytes written to a file (its path goes to *path); -1 when the file
// cannot be opened.
template <class Record>
int ReadBack(const std::string& bytes, Record& out, std::string* path = nullptr) {
  TempDir dir;
  const std::string file = dir.file("in.zrf");
  if (path) *path = file;
  WriteFile(file, bytes);
  ZR_Stream stream;
  return stream.OpenRead(file.c_str()) ? out.Read(&stream) : -1;
}

// Puts the export settings and the unit scale back as they were when it was made.
struct SavedSettings {
  SavedSettings() = default;
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;
  ~SavedSettings() {
    exportSettings = settings;
    unitScale = scale;
  }
  ExportSettings settings = exportSettings;
  double scale = unitScale;
};
