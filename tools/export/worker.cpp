#include "tools/export/worker.h"

#include <filesystem>
#include <memory>

#include "format/output_file.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "tools/commands.h"
#include "tools/export/geometry_estimate.h"
#include "tools/export/worker_report.h"

bool ReadByInterchangeLoader(const std::string& scene) {
  return scene != kStandardStream && host::UsesInterchangeLoader(scene);
}

int ExportAndReport(const SceneJob& asked, const SceneLoader& load, std::FILE* report) {
  // Held to the memory budget: a file that asks for more fails as the file's fault.
  SceneJob job = asked;
  job.memoryLimited = platform::LimitMemory(job.memoryBudget);
  // Each field reaches the waiting process at once, before whatever may end this one.
  auto say = [report](const char* key, const std::string& value) {
    const std::string field = ProgressField(key, value);
    std::fwrite(field.data(), 1, field.size(), report);
    std::fflush(report);
  };
  ObserveTemporaryFiles([&say](const std::string& name) { say("temporary", name); });
  const SceneLoader reading = [&](const std::string& path, std::string* error, std::string* information) {
    if (!ReadByInterchangeLoader(path)) return load(path, error, information);
    say("limit", std::to_string(job.readTimeout));
    say("reading", path);
    std::unique_ptr<host::Scene> scene;
    {
      // A crash of the reader is the file's failure, reported as such: no core file of it.
      const platform::NoCoreFiles noCore;
      // No file is held while it reads: a termination signal ends this process at once, and so
      // does a reading that takes longer than the limit (a damaged file it may never finish).
      const platform::TerminationAllowed now;
      const platform::TimeLimit limit(job.readTimeout);
      scene = load(path, error, information);
    }
    say("read", "");
    // The reader ran out of memory within the budget (Assimp says so in its own words).
    if (!scene && job.memoryLimited && error &&
        (error->find("bad_alloc") != std::string::npos || error->find("not enough memory") != std::string::npos))
      *error =
          path + ": the file needs more than " + MemorySize(job.memoryBudget) + " of memory to read (--max-memory)";
    return scene;
  };
  const SceneResult result = ExportScene(job, reading);
  ObserveTemporaryFiles(nullptr);
  if (platform::TerminationRequested()) return kExitFailed;  // ended from outside: no result
  const std::string text = EncodeResult(result);
  std::fwrite(text.data(), 1, text.size(), report);
  return std::fflush(report) == 0 ? result.status : kExitFailed;
}

SceneResult ResultOfWorker(const std::string& scene, const platform::WorkerOutput& output) {
  SceneResult result;
  if (DecodeResult(output.out, result)) {
    result.messages += output.err;  // anything the worker printed itself
    return result;
  }
  // Ended before its result: the temporary files it was writing go, the targets stay as they
  // were.
  const Progress progress = ProgressOf(output.out);
  for (const std::string& name : progress.temporaries) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  result.messages = output.err;
  if (output.timedOut && progress.reading) {
    result.status = kExitUsage;
    result.failure = scene + ": reading this file took longer than " + progress.readLimit +
                     " seconds (--read-timeout): it is damaged, or give it a longer time";
    return result;
  }
  if (!output.crash.empty() && progress.reading) {
    result.status = kExitUsage;
    result.failure = scene + ": the interchange file reader crashed (" + output.crash +
                     ") reading this file: it is damaged or not supported";
    return result;
  }
  result.status = kExitFailed;
  result.failure = !output.problem.empty() ? output.problem
                                           : "the worker process ended without its report (exit status " +
                                                 std::to_string(output.status) + ")";
  return result;
}

bool ExportInCopy(const SceneJob& job, const SceneLoader& load, SceneResult& result) {
  platform::WorkerOutput output;
  if (!platform::RunInCopy([&](std::FILE* report) { return ExportAndReport(job, load, report); }, output)) return false;
  result = ResultOfWorker(job.scene, output);
  return true;
}
