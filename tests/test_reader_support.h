// Model files built byte by byte for the reader's tests, and reading them back.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "records/model_file.h"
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
  if (error.rfind(path + ": ", 0) == 0) error = error.substr(path.size() + 2);
  else if (!error.empty()) ADD_FAILURE() << "the error does not name the file: " << error;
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
