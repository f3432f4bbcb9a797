// A worker's report, as it travels from the worker process to the process waiting for it:
// fields of the form "key LENGTH\nBYTES\n", so that any byte of a path or a message goes
// through unchanged. Progress fields come as the worker goes, its result at the end.
#pragma once

#include <string>
#include <vector>

#include "tools/export/scene_export.h"

std::string EncodeResult(const SceneResult& result);
// False when text is not a whole report (a worker that ended early).
bool DecodeResult(const std::string& text, SceneResult& result);

// The whole reports of a worker that exports several scenes one after another, each ending with
// its result, in order; *rest receives what follows the last whole one (the report of a scene the
// worker did not finish, or nothing).
std::vector<std::string> WholeReports(const std::string& text, std::string* rest);

// A progress field: "reading" (path: an interchange file's reading starts), "read" (it is
// over), "temporary" (path: a temporary file was made).
std::string ProgressField(const char* key, const std::string& value);

// What the progress fields of a report, whole or cut short, say.
struct Progress {
  bool reading = false;                  // an interchange file's reading started and did not end
  std::string readLimit;                 // the seconds that reading may take
  std::vector<std::string> temporaries;  // the temporary files made
};
Progress ProgressOf(const std::string& text);
