/*
 * Exports a batch of scenes through worker processes and reports each result as it comes in.
 * BatchRuns cuts the scene list into runs of consecutive indices, RunBatch turns each run into a
 * worker's arguments, and a callback splits that worker's output back into results per scene.
 * Scenes left over when a worker ends early form the runs of the next round; when RunWorkers
 * returns false, the scenes still open are exported in this process. Both ways end in one lambda
 * that stores the result, prints it and moves the bar on.
 */
#include "tools/export/batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tools/commands.h"
#include "tools/export/report.h"
#include "tools/export/worker.h"
#include "tools/export/worker_report.h"
#include "tools/platform/platform.h"

namespace {

// "[#########...........]  9/20 scenes" on stderr, redrawn in place; only on a terminal.
class ProgressBar {
 public:
  ProgressBar(size_t total, bool shown) : total(total), shown(shown) { Draw(); }
  ~ProgressBar() { Clear(); }
  void Clear() {
    // Erases only a bar that was drawn, so a stderr that is no terminal gets no escape codes.
    if (drawn) std::fputs("\r\033[K", stderr);
    drawn = false;
  }
  void Advance() {
    ++done;
    Draw();
  }
  void Draw() {
    if (!shown) return;
    constexpr size_t kWidth = 30;
    // 9 of 20 scenes give 270 / 20 = 13 marks. An empty batch shows a full bar, which avoids a
    // division by zero. done must not pass total, or kWidth - filled would wrap round.
    const size_t filled = total ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu scenes", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done, total);
    std::fflush(stderr);
    drawn = true;
  }

 private:
  size_t total;
  size_t done = 0;
  bool shown;
  bool drawn = false;
};

}  // namespace

std::vector<SceneResult> RunBatch(const BatchPlan& plan, size_t& clashes) {
  clashes = 0;
  const auto started = std::chrono::steady_clock::now();
  std::vector<SceneResult> results(plan.scenes.size());
  ProgressBar progress(plan.scenes.size(), !plan.quiet && platform::IsTerminal(stderr));
  auto finished = [&](size_t i, SceneResult result) {
    // Stored before the termination test, so the returned results hold it even when nothing is
    // printed.
    results[i] = std::move(result);
    if (platform::TerminationRequested()) return;  // ended from outside: nothing more is said
    const SceneResult& r = results[i];
    progress.Clear();
    std::fputs(r.messages.c_str(), stderr);
    if (r.status != kExitOk) {
      std::fprintf(stderr, "tarvold export: %s: failed: %s\n", plan.scenes[i].c_str(), r.failure.c_str());
    } else {
      if (plan.verbose) std::fputs(VerboseLines(plan.scenes[i], plan.units, r).c_str(), stderr);
      if (!plan.quiet) std::printf("%s\n", BatchLine(plan.scenes[i], r).c_str());
    }
    // Flushed before the bar is redrawn on stderr, as both streams may be the same terminal.
    std::fflush(stdout);
    std::fflush(stderr);
    progress.Advance();
  };
  std::vector<char> done(plan.scenes.size(), 0);
  auto result = [&](size_t i, const platform::WorkerOutput& output) {
    done[i] = 1;
    finished(i, ResultOfWorker(plan.scenes[i], output));
  };
  bool workers = true;
  // A run goes into the next round only without the scene its worker ended in, so the rounds
  // shrink and come to an end.
  for (std::vector<std::pair<size_t, size_t>> runs = BatchRuns(plan.scenes.size(), plan.jobs);
       workers && !runs.empty() && !platform::TerminationRequested();) {
    std::vector<std::vector<std::string>> jobs;
    for (const auto& [first, count] : runs) jobs.push_back(plan.workerArguments(first, count));
    std::vector<std::pair<size_t, size_t>> rest;
    workers = platform::RunWorkers(jobs, plan.jobs, [&](size_t j, const platform::WorkerOutput& output) {
      const auto [first, count] = runs[j];
      platform::WorkerOutput part;
      const std::vector<std::string> reports = WholeReports(output.out, &part.out);
      // A run (3, 5) that ends after two whole reports settles scenes 3 and 4 by their reports and
      // scene 5 by how the worker ended; (6, 2) is left for the next round.
      const size_t whole = std::min(reports.size(), count);
      for (size_t k = 0; k < whole; ++k) {
        platform::WorkerOutput one;
        one.out = reports[k];
        if (k + 1 == count) one.err = output.err;  // what the worker printed itself: with its last scene
        result(first + k, one);
      }
      if (whole == count) return;
      // It ended within this scene: the scene's result is how it ended.
      part.status = output.status;
      part.err = output.err;
      part.problem = output.problem;
      part.crash = output.crash;
      part.timedOut = output.timedOut;
      result(first + whole, part);
      if (whole + 1 < count) rest.emplace_back(first + whole + 1, count - whole - 1);
    });
    runs = std::move(rest);
  }
  // done skips the scenes that workers settled before RunWorkers gave up, so none is exported or
  // printed twice.
  for (size_t i = 0; !workers && i < plan.scenes.size() && !platform::TerminationRequested(); ++i)
    if (!done[i]) finished(i, plan.inProcess(i));
  progress.Clear();
  if (platform::TerminationRequested()) return results;
  const std::vector<std::string> clashLines = CopyClashes(plan.scenes, results);
  for (const std::string& clash : clashLines) std::fprintf(stderr, "tarvold export: information: %s\n", clash.c_str());
  clashes = clashLines.size();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!plan.quiet) std::printf("%s\n", SummaryLine(results, seconds).c_str());
  return results;
}

std::vector<std::pair<size_t, size_t>> BatchRuns(size_t scenes, int jobs) {
  constexpr size_t kLongest = 256;
  const size_t perJob = 2;  // runs a job takes at least, so that the jobs end together
  // Rounds scenes / (2 * jobs) up: 20 scenes on 4 jobs give (20 + 7) / 8 = 3, so six runs of 3 and
  // one of 2. The lower bound of 1 keeps the loop below moving.
  const size_t length = std::clamp<size_t>(
      (scenes + perJob * size_t(std::max(jobs, 1)) - 1) / (perJob * size_t(std::max(jobs, 1))), 1, kLongest);
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t first = 0; first < scenes; first += length) runs.emplace_back(first, std::min(length, scenes - first));
  return runs;
}
