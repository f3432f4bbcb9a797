#include "tools/export/depfile.h"

#include <filesystem>
#include <set>

#include "format/output_file.h"

namespace fs = std::filesystem;

namespace {

// A name as make and ninja read it: blanks, "#" and ":" behind a backslash, "$" doubled; as a
// rule's target also "%" behind a backslash (else make takes the rule for a pattern rule; as a
// prerequisite make and ninja read it as it stands).
std::string Escaped(const std::string& name, bool target = false) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '#' || c == ':' || (target && c == '%')) out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// Why make would not read the name as a name (it has no escape for these), or empty.
std::string Unwritable(const std::string& name) {
  if (name.find_first_of("\r\n") != std::string::npos) return "a line break in a name ends make's and ninja's rule";
  if (name.find(';') != std::string::npos) return "make reads what follows \";\" as a command";
  if (name.find('=') != std::string::npos) return "make reads a name with \"=\" as a variable assignment";
  if (name.find('|') != std::string::npos)
    return "make and ninja read what follows \"|\" as order-only prerequisites, and neither reads an escape for it";
  return {};
}

}  // namespace

std::optional<std::string> DepfileText(const std::vector<DependencyRule>& rules, std::string* problem) {
  std::string text;
  std::set<std::string> bitmaps;
  std::vector<std::string> order;
  for (const DependencyRule& rule : rules) {
    std::vector<std::string> names = rule.targets;
    if (!rule.scene.empty()) names.push_back(rule.scene);
    names.insert(names.end(), rule.bitmaps.begin(), rule.bitmaps.end());
    for (const std::string& name : names)
      if (const std::string why = Unwritable(name); !why.empty()) {
        *problem = name + ": " + why;
        return std::nullopt;
      }
    std::string line;
    for (const std::string& target : rule.targets) line += (line.empty() ? "" : " ") + Escaped(target, true);
    line += ":";
    if (!rule.scene.empty()) line += " " + Escaped(rule.scene);
    for (const std::string& bitmap : rule.bitmaps) {
      line += " " + Escaped(bitmap);
      if (bitmaps.insert(bitmap).second) order.push_back(bitmap);
    }
    text += line + "\n";
  }
  for (const std::string& bitmap : order) text += "\n" + Escaped(bitmap, true) + ":\n";
  return text;
}

std::string DependencyOf(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec) || path.empty()) return path;
  for (fs::path folder = fs::path(path).parent_path();; folder = folder.parent_path()) {
    if (folder.empty()) return ".";
    if (fs::is_directory(folder, ec)) return folder.string();
    if (folder == folder.parent_path()) return folder.string();
  }
}

void MarkUpToDate(const std::vector<std::string>& files) {
  const auto now = fs::file_time_type::clock::now();
  for (const std::string& file : files) {
    std::error_code ec;
    fs::last_write_time(file, now, ec);
  }
}

bool WriteDepfile(const std::string& path, const std::string& text, std::string* why) {
  OutputFile file;
  // Each step runs only if the one before it succeeded; CommitOutputs comes last, on a finished
  // file.
  if (file.Open(path) && file.Write(text.data(), text.size()) && file.Finish() && CommitOutputs({&file})) return true;
  *why = file.Reason();
  return false;
}
