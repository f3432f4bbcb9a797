#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

std::unique_ptr<host::Scene> SceneFromJson(const std::string& json, const std::string& fileName) {
  std::string error;
  auto scene = host::LoadSceneText(json, fileName, &error);
  if (!scene) {
    ADD_FAILURE() << "scene did not load: " << error;
    return nullptr;
  }
  host::SetCurrentScene(scene.get());
  return scene;
}

MessageCapture::MessageCapture() {
  oldMessages = win32::SetMessageSink([this](HWND, const char* text, const char* caption, UINT) {
    messages.push_back({caption, text});
    return IDOK;
  });
  oldDebug = win32::SetDebugSink([this](const char* text) { debug.emplace_back(text); });
}

MessageCapture::~MessageCapture() {
  win32::SetMessageSink(std::move(oldMessages));
  win32::SetDebugSink(std::move(oldDebug));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvold-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) ADD_FAILURE() << "cannot create a temporary folder";
  dir = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string StreamBytes(int mode, const std::function<void(ZR_Stream&)>& write) {
  TempDir dir;
  const std::string path = dir.file("out.zrf");
  {
    ZR_Stream stream;
    if (!stream.Open(path.c_str(), mode)) {
      ADD_FAILURE() << "cannot open " << path;
      return {};
    }
    write(stream);
  }
  return ReadFile(path);
}

std::string I32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

std::string F32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

std::string Floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float v : values) bytes += F32(v);
  return bytes;
}

std::string Str(const std::string& text) { return I32(int32_t(text.size() + 1)) + text + std::string(1, '\0'); }

std::string CRLF(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string SourcePath(const std::string& relative) { return std::string(TARVOLD_SOURCE_DIR) + "/" + relative; }
std::string BinaryPath(const std::string& relative) { return std::string(TARVOLD_BINARY_DIR) + "/" + relative; }

void ExpectNear(const Point3& actual, const Point3& expected, float eps) {
  EXPECT_NEAR(actual.x, expected.x, eps) << "x";
  EXPECT_NEAR(actual.y, expected.y, eps) << "y";
  EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

void ExpectNear(const Matrix3& actual, const Matrix3& expected, float eps) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    ExpectNear(actual[i], expected[i], eps);
  }
}
