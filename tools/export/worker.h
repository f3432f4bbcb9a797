// A scene exported in a process of its own: each scene of a batch (a worker started for it), and
// a single interchange file (a copy of this process), whose reader library may crash on a
// damaged file; the crash then ends that process, not tarvold. The process reports as it goes
// (the interchange file it starts reading and the end of that reading, every temporary file it
// makes), then its result; the process waiting for it makes the scene's result of that, and
// removes the temporary files of a process that died before it could.
#pragma once

#include <cstdio>
#include <string>

#include "tools/export/scene_export.h"
#include "tools/platform/platform.h"

// Whether the scene is a model file of the interchange formats, which is read by a library that
// may crash on a damaged one.
bool ReadByInterchangeLoader(const std::string& scene);

// The worker's side: exports the job's scene, writing the report to report as it goes; returns
// the export's exit status.
int ExportAndReport(const SceneJob& job, const SceneLoader& load, std::FILE* report);

// The waiting side: the result of the process that exported scene, from what it left.
SceneResult ResultOfWorker(const std::string& scene, const platform::WorkerOutput& output);

// Exports the job's scene in a copy of this process; false, with nothing done, where no copy
// can be made.
bool ExportInCopy(const SceneJob& job, const SceneLoader& load, SceneResult& result);
