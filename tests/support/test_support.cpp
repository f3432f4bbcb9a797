/*
 * Gives the tests their common ground: scenes from JSON, captured messages, temporary folders,
 * whole-file reading and writing, expected bytes, and child processes. StreamBytes joins several
 * of these, letting a callback write to a stream in a TempDir and returning the file's bytes.
 * MessageCapture and TempDir undo their work on destruction, so their lifetime bounds its effect.
 * Running a program has one version for Windows and one for POSIX systems.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <sstream>

std::unique_ptr<host::Scene> SceneFromJson(const std::string& json, const std::string& fileName) {
  std::string error;
  auto scene = host::LoadSceneText(json, fileName, &error);
  if (!scene) {
    ADD_FAILURE() << "scene did not load: " << error;
    return nullptr;
  }
  // The current scene is set from a plain pointer while the caller receives the ownership, so the
  // result must be kept for as long as the scene is used.
  host::SetCurrentScene(scene.get());
  return scene;
}

MessageCapture::MessageCapture() {
  // The sinks hold this, so the capture must stay at its address until the destructor puts the old
  // sinks back. Each message box is answered with IDOK at once.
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
  // A new folder of a random name (create_directory refuses one that is there).
  static std::mt19937_64 random{std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A name already taken makes create_directory return false, and the next attempt draws another.
  // After 100 failures dir stays empty and the test is marked as failed.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "tarvold-test-%012llx", (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
    std::error_code ec;
    if (std::filesystem::create_directory(base / name, ec)) {
      dir = (base / name).string();
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder in " << base.string();
}

std::string TempDir::file(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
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

std::set<std::string> FilesBelow(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  // Folders are listed as well as files. With the error code, a folder that cannot be opened gives
  // an empty set instead of an exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
    names.insert(entry.path().lexically_relative(dir).generic_string());
  return names;
}

std::map<std::string, std::string> FileContentsBelow(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FilesBelow(dir)) files[name] = ReadFile(dir + "/" + name);
  return files;
}

std::string StreamBytes(int mode, const std::function<void(ZR_Stream&)>& write) {
  TempDir dir;
  const std::string path = dir.file("out.zrf");
  {
    // The inner block destroys the stream before the file is read back, so its closing is done by
    // then.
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
  // Copies the bytes in the machine's own order, which is little-endian on the usual targets: 1
  // becomes 01 00 00 00.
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

// The length includes the NUL: ab gives 3 and then three bytes, and empty text gives 1 and a lone
// NUL.
std::string Str(const std::string& text) { return I32(int32_t(text.size() + 1)) + text + std::string(1, '\0'); }

std::string CRLF(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The text must have bare LF ends, as a CR already there would be doubled.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string SourcePath(const std::string& relative) { return std::string(TARVOLD_SOURCE_DIR) + "/" + relative; }
std::string BinaryPath(const std::string& relative) { return std::string(TARVOLD_BINARY_DIR) + "/" + relative; }

#if defined(_WIN32)
bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::string ProgramPath(const std::string& name) { return BinaryPath(name + ".exe"); }

namespace {
// One argument as the C runtime's command-line parser reads it back.
std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes are held back until the next character is known, since they are special only
    // before a quote. There they are doubled and one more escapes the quote: one backslash and a
    // quote become three backslashes and a quote.
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so that the closing quote still ends the argument.
  out.append(2 * slashes, '\\');
  return out + "\"";
}
}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string line = Quoted(program);
  for (const std::string& a : args) line += " " + Quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = DWORD(-1);
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(status);
}
#else
bool UnderWine() { return false; }

std::string ProgramPath(const std::string& name) { return BinaryPath(name); }

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // The array is built before the fork, leaving the child only execv to call, and borrows its
  // strings from program and args.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

void ExpectNear(const Point3& actual, const Point3& expected, float eps) {
  EXPECT_NEAR(actual.x, expected.x, eps) << "x";
  EXPECT_NEAR(actual.y, expected.y, eps) << "y";
  EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

void ExpectNear(const Matrix3& actual, const Matrix3& expected, float eps) {
  for (int i = 0; i < 4; ++i) {
    // The trace names the row in a failure, next to the axis given by the point version.
    SCOPED_TRACE("row " + std::to_string(i));
    ExpectNear(actual[i], expected[i], eps);
  }
}
