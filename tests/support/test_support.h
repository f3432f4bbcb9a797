// Helpers shared by the tests.
#pragma once

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "format/settings.h"
#include "format/stream.h"
#include "host/scene/scene.h"
#include "sdk/geom.h"
#include "win32/error_text.h"
#include "win32/host_hooks.h"

// A failure's text in the platform's own words: the message table's text of the code on
// Windows (Wine words some in its own way), strerror's on POSIX.
inline std::string PlatformText(DWORD code, const char* posix) {
#if defined(_WIN32)
  (void)posix;
  return SystemErrorText(code);
#else
  (void)code;
  return posix;
#endif
}

// Loads a scene from JSON text and makes it current; a load error fails the test (and returns
// nullptr).
std::unique_ptr<host::Scene> SceneFromJson(const std::string& json, const std::string& fileName = "test.scene.json");

// The export settings of one test: the defaults in the Both form, with or without the Direct3D
// option; the previous settings come back afterwards.
class BothFormSettings {
 public:
  explicit BothFormSettings(bool d3d) : saved(exportSettings) {
    exportSettings = ExportSettings();
    exportSettings.outputFormat = int32_t(OutputFormat::Both);
    exportSettings.direct3DFormat = d3d;
  }
  ~BothFormSettings() { exportSettings = saved; }

 private:
  ExportSettings saved;
};

// Captures message boxes and debugger output while it lives.
class MessageCapture {
 public:
  struct Message {
    std::string caption;
    std::string text;
  };
  MessageCapture();
  ~MessageCapture();
  std::vector<Message> messages;
  std::vector<std::string> debug;

 private:
  win32::MessageSink oldMessages;
  win32::DebugSink oldDebug;
};

// A fresh temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return dir; }
  // dir, the platform's separator, name.
  std::string file(const std::string& name) const;

 private:
  std::string dir;
};

std::string ReadFile(const std::string& path);
// The names of the files below dir, relative and with "/" separators, folders included.
std::set<std::string> FilesBelow(const std::string& dir);
// The names below dir (as FilesBelow gives them) with the bytes of each (none for a folder).
std::map<std::string, std::string> FileContentsBelow(const std::string& dir);
void WriteFile(const std::string& path, const std::string& bytes);

// Bytes a stream receives: opens a ZR_Stream in mode (Binary or Text) on a temporary file, runs
// write on it, closes it and returns the file's bytes.
std::string StreamBytes(int mode, const std::function<void(ZR_Stream&)>& write);

// Little-endian building blocks for expected binary output.
std::string I32(int32_t v);
std::string F32(float v);
std::string Floats(std::initializer_list<float> values);
std::string Str(const std::string& text);  // int32 length + bytes + NUL
// Text lines: each "\n" of text becomes CR LF, as the text form writes them.
std::string CRLF(const std::string& text);

// Paths of the built programs and the source tree.
std::string SourcePath(const std::string& relative);
std::string BinaryPath(const std::string& relative);
// A built program by its name ("tarvold": tarvold.exe on Windows).
std::string ProgramPath(const std::string& name);

// Whether the program runs under Wine (whose texts for error codes are not Windows's words).
bool UnderWine();

// Runs a program with these arguments (no shell between) and waits: its exit status, or -1
// when it could not be started.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

// Component-wise comparisons within eps (failures name the component).
// The tests compare the project's own number formatting with the C library's snprintf. A NaN
// whose sign is set prints as "-nan" in both on Linux, but MinGW's library prints no sign for
// it; ours prints "-nan" everywhere. Such a NaN is left out of those comparisons on Windows.
template <class T>
bool LibraryPrintsLikeGlibc(T v) {
#ifdef _WIN32
  return !(std::isnan(v) && std::signbit(v));
#else
  (void)v;
  return true;
#endif
}

void ExpectNear(const Point3& actual, const Point3& expected, float eps = 1e-5f);
void ExpectNear(const Matrix3& actual, const Matrix3& expected, float eps = 1e-5f);
