/*
 * Runs every scene of a plan as a job and reports each one as it ends. The argument lists go to
 * platform::RunWorkers; when that returns false, the same scenes are exported one after another in
 * this process. Both ways end in one lambda that stores the result and prints its lines around the
 * progress bar. Name clashes and the summary follow once all are done, unless termination was
 * requested.
 */
#include "tools/export/batch.h"

#include <chrono>
#include <cstdio>

#include "tools/commands.h"
#include "tools/export/report.h"
#include "tools/export/worker.h"
#include "tools/platform/platform.h"

namespace {

// "[#########...........]  9/20 scenes" on stderr, redrawn in place; only on a terminal.
class ProgressBar {
 public:
  ProgressBar(size_t total, bool shown) : total(total), shown(shown) { Draw(); }
  ~ProgressBar() { Clear(); }
  // Returns to the line's start and erases to its end; drawn keeps the escape codes out of a
  // stderr that shows no bar.
  void Clear() {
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
    // Whole-number division: 9 of 20 gives 9 * 30 / 20 = 13 marks and 17 dots. An empty total
    // shows a full bar instead of dividing by zero.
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
    // Stored by index, since workers may end in another order than the scenes.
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
    // Both streams are flushed before the bar is drawn again, so that a buffered line does not
    // land behind it.
    std::fflush(stdout);
    std::fflush(stderr);
    progress.Advance();
  };
  std::vector<std::vector<std::string>> jobs;
  for (size_t i = 0; i < plan.scenes.size(); ++i) jobs.push_back(plan.workerArguments(i));
  const bool workers = platform::RunWorkers(jobs, plan.jobs, [&](size_t i, const platform::WorkerOutput& output) {
    finished(i, ResultOfWorker(plan.scenes[i], output));
  });
  for (size_t i = 0; !workers && i < plan.scenes.size() && !platform::TerminationRequested(); ++i)
    finished(i, plan.inProcess(i));
  progress.Clear();
  // Clashes stays 0 here, and scenes that never ran keep their default result.
  if (platform::TerminationRequested()) return results;
  const std::vector<std::string> clashLines = CopyClashes(plan.scenes, results);
  for (const std::string& clash : clashLines) std::fprintf(stderr, "tarvold export: information: %s\n", clash.c_str());
  clashes = clashLines.size();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!plan.quiet) std::printf("%s\n", SummaryLine(results, seconds).c_str());
  return results;
}
