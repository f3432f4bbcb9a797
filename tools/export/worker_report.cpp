/*
 * Carries a scene's result, and the progress told before it, between processes as text made of
 * length-prefixed fields. Put writes that form and Fields reads it back for the decoding,
 * splitting and progress functions alike. A closing "end" field marks a result as whole:
 * DecodeResult refuses text that does not finish with it, while ProgressOf still learns from the
 * fields before a cut. A member added to the result needs its key in both EncodeResult and
 * DecodeResult, as unknown keys are passed over silently.
 */
#include "tools/export/worker_report.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The length counts the value's bytes, so a value may hold spaces and newlines: key "unit" with "1
// inch" gives "unit 6\n1 inch\n". A key may hold neither, since Fields ends it at the first space.
void Put(std::string& text, const char* key, const std::string& value) {
  text += std::string(key) + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

// 17 significant digits are enough for strtod to give back the same double.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The fields of text in order; false when it is cut or malformed. ends, when given, receives
// the offset just past each field.
bool Fields(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields,
            std::vector<size_t>* ends = nullptr) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const size_t line = text.find('\n', at);
    // A space past the newline belongs to a later line, so this header has no length.
    if (space == std::string::npos || line == std::string::npos || space > line) return false;
    size_t length = 0;
    const auto [end, error] = std::from_chars(text.data() + space + 1, text.data() + line, length);
    // The digits must fill the header up to its newline, and the value's own closing newline must
    // have arrived too; otherwise the fields already read stay in the vector.
    if (error != std::errc() || end != text.data() + line || text.size() - (line + 1) < length + 1 ||
        text[line + 1 + length] != '\n')
      return false;
    fields.emplace_back(text.substr(at, space - at), text.substr(line + 1, length));
    at = line + 1 + length + 1;
    if (ends) ends->push_back(at);
  }
  return true;
}

}  // namespace

std::string EncodeResult(const SceneResult& r) {
  std::string text;
  Put(text, "status", std::to_string(r.status));
  Put(text, "failure", r.failure);
  Put(text, "messages", r.messages);
  Put(text, "records", std::to_string(r.records));
  Put(text, "materials", std::to_string(r.materials));
  Put(text, "format", std::to_string(r.format));
  // The size comes first, so that a path with spaces survives: decoding splits at the first space
  // only.
  for (const WrittenFile& f : r.files) Put(text, "file", std::to_string(f.bytes) + " " + f.path);
  for (const WrittenFile& f : r.copies) {
    Put(text, "copy", std::to_string(f.bytes) + " " + f.path);
    // Must directly follow its copy, because DecodeResult gives it to the last copy read.
    Put(text, "from", f.from);
  }
  for (const std::string& b : r.bitmaps) Put(text, "bitmap", b);
  for (const std::string& f : r.inputs) Put(text, "input", f);
  for (const std::string& f : r.lookedFor) Put(text, "looked-for", f);
  Put(text, "factor", Number(r.unitFactor));
  Put(text, "unit", r.sceneUnit);
  Put(text, "end", "");
  return text;
}

bool DecodeResult(const std::string& text, SceneResult& r) {
  std::vector<std::pair<std::string, std::string>> fields;
  // Checked before r is touched, so a refused text leaves it as it was.
  if (!Fields(text, fields) || fields.empty() || fields.back().first != "end") return false;
  auto file = [](const std::string& value) {
    const size_t space = value.find(' ');
    return WrittenFile{value.substr(space + 1), std::strtoull(value.c_str(), nullptr, 10)};
  };
  for (const auto& [key, value] : fields) {
    const int number = std::atoi(value.c_str());
    if (key == "status")
      r.status = number;
    else if (key == "failure")
      r.failure = value;
    else if (key == "messages")
      r.messages = value;
    else if (key == "records")
      r.records = number;
    else if (key == "materials")
      r.materials = number;
    else if (key == "format")
      r.format = number;
    else if (key == "file")
      r.files.push_back(file(value));
    else if (key == "copy")
      r.copies.push_back(file(value));
    else if (key == "from" && !r.copies.empty())
      r.copies.back().from = value;
    else if (key == "bitmap")
      r.bitmaps.push_back(value);
    else if (key == "input")
      r.inputs.push_back(value);
    else if (key == "looked-for")
      r.lookedFor.push_back(value);
    else if (key == "factor")
      r.unitFactor = std::strtod(value.c_str(), nullptr);
    else if (key == "unit")
      r.sceneUnit = value;
  }
  return true;
}

// Each report runs from just past the previous "end" through its own, progress fields included.
// With two whole reports and part of a third, two are returned and rest gets the part.
std::vector<std::string> WholeReports(const std::string& text, std::string* rest) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<size_t> ends;
  Fields(text, fields, &ends);  // those before a cut
  std::vector<std::string> reports;
  size_t start = 0;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].first == "end") {
      reports.push_back(text.substr(start, ends[i] - start));
      start = ends[i];
    }
  if (rest) *rest = text.substr(start);
  return reports;
}

std::string ProgressField(const char* key, const std::string& value) {
  std::string text;
  Put(text, key, value);
  return text;
}

// The latest of "reading" and "read" decides: a process that ended between them leaves reading
// true, which lets ResultOfWorker blame the scene's file for a crash or timeout.
Progress ProgressOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  Fields(text, fields);  // those before a cut
  Progress progress;
  for (const auto& [key, value] : fields) {
    if (key == "reading")
      progress.reading = true;
    else if (key == "limit")
      progress.readLimit = value;
    else if (key == "read")
      progress.reading = false;
    else if (key == "temporary")
      progress.temporaries.push_back(value);
  }
  return progress;
}
