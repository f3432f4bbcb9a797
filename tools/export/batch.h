// Several scenes in one call: each exported by a worker process of its own (the exporter and
// its settings are process-wide and single-threaded), at most `jobs` at a time. One line per
// scene as it ends, a progress bar on a terminal, and a summary.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/export/scene_export.h"

struct BatchPlan {
  std::vector<std::string> scenes;
  int jobs = 1;
  int32_t units = 0;  // for -v's lines
  bool quiet = false;
  bool verbose = false;
  // The arguments of worker i, after the program's name.
  std::function<std::vector<std::string>(size_t)> workerArguments;
  // Exports scene i in this process, where there are no worker processes.
  std::function<SceneResult(size_t)> inProcess;
};

// Runs the plan; the results come back in the order of the scenes, and clashes counts the
// information lines it printed about bitmap copies that took one name (CopyClashes). Ended by a
// termination signal, it ends the running workers, starts no more and says nothing more.
std::vector<SceneResult> RunBatch(const BatchPlan& plan, size_t& clashes);
