// Model files built byte by byte for the reader's tests, and reading them back.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/model_file.h"
#include "tests/support/test_support.h"

namespace reader_test {

inline std::string Floats(int n, float v = 0.0f) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += F32(v);
  return bytes;
}

// A record: type, version, payload size, payload.
inline std::string Record(int32_t type, int32_t version, const std::string& payload) {
  return I32(type) + I32(version) + I32(int32_t(payload.size())) + payload;
}

inline std::string NodeTM(const std::string& name) { return Record(17, 2, Str(name) + Floats(12, 1.0f)); }

// A version 4 geometry object named as its node transform, with an empty mesh (no material).
inline std::string EmptyGeometry(const std::string& name, const std::optional<std::string>& parent) {
  const std::string mesh = Record(16, 4, I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(-1) + I32(0) + I32(0));
  return Record(2, 4, Str(name) + (parent ? Str(*parent) : I32(0)) + std::string(1, '\0') + NodeTM(name) + mesh);
}

// The fields of a material from its reference number to its transparency type (Blinn shading).
inline std::string MaterialFields(const std::string& name, const std::string& className) {
  return I32(0) + Str(name) + Str(className) + I32(0) + I32(0) + I32(0) + Floats(4) + I32(12) + Floats(2) + I32(0) +
         I32(1);
}

// A diffuse map of version 4 with its sub-maps (a list of count members) or none; bitmap is
// the stored text, as it stands in the file.
inline std::string Texture(const std::string& name, const std::string& className, const std::string& bitmap,
                           int32_t count, const std::string& members, float amount = 1.0f) {
  return Record(15, 4,
                Str(name) + Str(className) + bitmap + F32(amount) + I32(1) + I32(0) + Floats(9) + I32(1) + F32(0.0f) +
                    I32(0) + I32(0) + I32(0) + I32(1) + I32(count) +
                    (count ? Record(14, 2, I32(count) + members) : ""));
}

struct ReadResult {
  bool ok;
  std::string error;  // without the leading "<path>: "
};

// Reads bytes as the file model.zrf of a fresh folder, the records' own reports held back.
inline ReadResult ReadBytes(const std::string& bytes, ZR_ModelFile& model) {
  TempDir dir;
  const std::string path = dir.file("model.zrf");
  WriteFile(path, bytes);
  MessageCapture quiet;
  const bool ok = model.Read(path);
  std::string error = model.error;
  if (error.rfind(path + ": ", 0) == 0)
    error = error.substr(path.size() + 2);
  else if (!error.empty())
    ADD_FAILURE() << "the error does not name the file: " << error;
  return {ok, error};
}

// A damaged file and the error it must give.
struct Damage {
  const char* what;
  std::string bytes;
  std::string error;
};

inline void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

// what, with every character that cannot stand in a test name replaced by "_".
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* c = what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace reader_test
