// Several scenes in one call, exported by worker processes (the exporter and its settings are
// process-wide and single-threaded), at most `jobs` at a time, each taking a run of consecutive
// scenes one after another (a process's start costs more than a small scene's export). A worker
// that dies ends with the scene it was exporting; the scenes after it go to another. One line
// per scene as it ends, a progress bar on a terminal, and a summary.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/export/scene_export.h"

struct BatchPlan {
  std::vector<std::string> scenes;
  int jobs = 1;
  int32_t units = 0;  // for -v's lines
  bool quiet = false;
  bool verbose = false;
  // The arguments of a worker for count scenes from scene first on, after the program's name.
  std::function<std::vector<std::string>(size_t first, size_t count)> workerArguments;
  // Exports scene i in this process, where there are no worker processes.
  std::function<SceneResult(size_t)> inProcess;
};

// Runs the plan; the results come back in the order of the scenes, and clashes counts the
// information lines it printed about bitmap copies that took one name (CopyClashes). Ended by a
// termination signal, it ends the running workers, starts no more and says nothing more.
std::vector<SceneResult> RunBatch(const BatchPlan& plan, size_t& clashes);

// The runs of scenes (first, count) the workers of a batch of `scenes` scenes take on `jobs`
// at a time: two runs a job, each of at most 256 scenes.
std::vector<std::pair<size_t, size_t>> BatchRuns(size_t scenes, int jobs);
