#include "tools/export/depfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

namespace {

// A name as make and ninja read it: blanks and "#" behind a backslash, "$" doubled.
std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

std::string DepfileText(const std::vector<DependencyRule>& rules) {
  std::string text;
  std::set<std::string> bitmaps;
  std::vector<std::string> order;
  for (const DependencyRule& rule : rules) {
    std::string line;
    for (const std::string& target : rule.targets) line += (line.empty() ? "" : " ") + Escaped(target);
    line += ":";
    if (!rule.scene.empty()) line += " " + Escaped(rule.scene);
    for (const std::string& bitmap : rule.bitmaps) {
      line += " " + Escaped(bitmap);
      if (bitmaps.insert(bitmap).second) order.push_back(bitmap);
    }
    text += line + "\n";
  }
  for (const std::string& bitmap : order) text += "\n" + Escaped(bitmap) + ":\n";
  return text;
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string* why) {
  namespace fs = std::filesystem;
  std::random_device random;
  const std::string temporary = path + ".tmp-" + std::to_string(random());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    *why = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  std::error_code ec;
  if (ok) fs::rename(temporary, path, ec);
  if (!ok || ec) {
    *why = ok ? ec.message() : std::strerror(error);
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}
