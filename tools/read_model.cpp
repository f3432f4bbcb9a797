/*
 * Reads a model from a path or the standard input while two hooks gather what the records report.
 * The hooks are in place before the first byte is read and are put back on every return. The
 * gathered reports then decide the outcome: a read that succeeded with any report becomes a
 * failure, and a read refused by a record gets them added to its error.
 */
#include "tools/read_model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/scoped_hook.h"
#include "win32/host_hooks.h"

namespace {

constexpr const char* kStandardInputName = "(standard input)";

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of("\r\n\t ");
  // Text of nothing but blanks becomes empty, which Add then drops.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of("\r\n\t ");
  return text.substr(first, last - first + 1);
}

// Collects the reports while it lives, each once, in order.
class Reports {
 public:
  Reports()
      : messages(win32::SetMessageSink,
                 [this](HWND, const char* text, const char* caption, UINT) {
                   Add(std::string(caption ? caption : "") + ": " + Trimmed(text ? text : ""));
                   return IDOK;
                 }),
        debug(win32::SetDebugSink, [this](const char* text) { Add(Trimmed(text ? text : "")); }) {}
  std::string Joined() const {
    std::string all;
    for (const std::string& r : reports) all += (all.empty() ? "" : "; ") + r;
    return all;
  }
  bool Empty() const { return reports.empty(); }

 private:
  void Add(const std::string& report) {
    if (report.empty()) return;
    for (const std::string& r : reports)
      if (r == report) return;
    reports.push_back(report);
  }
  std::vector<std::string> reports;  // before the hooks, which add to it
  // Members are destroyed in reverse order, so both hooks are uninstalled before the vector they
  // write to is gone.
  const ScopedHook<win32::MessageSink> messages;
  const ScopedHook<win32::DebugSink> debug;
};

}  // namespace

// The whole standard input; false when it cannot be read.
static bool ReadStandardInput(std::string& data) {
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) data.append(buffer, n);
  // fread returns 0 both at the end and on an error; only ferror tells the two apart.
  return !std::ferror(stdin);
}

bool ReadModelForCommand(const std::string& path, ZR_ModelFile& model, std::string& error, std::string* bytes) {
  Reports reports;
  bool read = false;
  if (path == "-") {
    std::string data;
    if (!ReadStandardInput(data)) {
      error = std::string(kStandardInputName) + ": cannot be read: " + std::strerror(errno);
      return false;
    }
    // The copy has to be taken before data is moved into ReadBytes on the next line.
    if (bytes) *bytes = data;
    read = model.ReadBytes(std::move(data), kStandardInputName);
  } else if (bytes) {
    // Read through the stream (its checks: pipes and folders are refused), then kept.
    read = model.Read(path);
    if (read) {
      std::FILE* f = std::fopen(path.c_str(), "rb");
      char buffer[1 << 16];
      size_t n = 0;
      while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
      if (f) std::fclose(f);
    }
  } else {
    read = model.Read(path);
  }
  if (read) {
    if (reports.Empty()) return true;
    error = path + ": the records reported read failures: " + reports.Joined();
    return false;
  }
  error = model.error;
  // Reports "A: x" and "B: y" are added as " (A: x; B: y)".
  if (model.refusedByRecord && !reports.Empty()) error += " (" + reports.Joined() + ")";
  return false;
}
