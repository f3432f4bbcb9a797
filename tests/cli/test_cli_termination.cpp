// tarvold export ended from outside (Ctrl-C, SIGTERM, SIGHUP) while it writes: it ends by that
// signal, says nothing more, leaves the files that were there byte for byte and no temporary
// file, and a batch ends its worker processes before it ends itself, as a single interchange
// file's export ends the copy of tarvold that exports it. The signal comes at a chosen output
// call, through the preloaded fault library.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/faults.h"
#include "tests/support/interchange_files.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Spheres enough that writing the model takes many writes.
std::string Spheres() {
  std::string nodes;
  for (int i = 0; i < 4; ++i)
    nodes += std::string(i ? ", " : "") + R"({"name": "Ball)" + std::to_string(i) +
             R"(", "object": {"type": "sphere", "radius": 10, "segments": 64}})";
  return R"({"version": 1, "nodes": [)" + nodes + "]}";
}

// Whether the run ended by the signal, as the shell reports it (or the run itself, when the
// shell handed its place to the command), and said nothing: stderr holds at most the shell's
// own note ("Terminated").
bool EndedQuietlyBy(const CliResult& r, int signal) {
  return (r.status == 128 + signal || r.status == -1) && r.out.empty() &&
         (r.err.empty() || r.err == std::string(strsignal(signal)) + "\n");
}

// The process ids of the "N signal PID" lines of a fault log.
std::vector<pid_t> Senders(const std::vector<std::string>& calls) {
  std::vector<pid_t> pids;
  for (const std::string& line : calls) {
    std::istringstream in(line);
    long number = 0;
    std::string call;
    pid_t pid = 0;
    if (in >> number >> call >> pid && call == "signal") pids.push_back(pid);
  }
  return pids;
}

}  // namespace

TEST(CliTermination, AnExportEndedBySignalLeavesTheEarlierFiles) {
  TempDir dir;
  WriteFile(dir.file("m.scene.json"), Spheres());
  const std::string out = dir.file("out");
  const Files earlier = {{"m.zrf", "the earlier binary"}, {"m_txt.zrf", "the earlier text"}};
  const std::vector<std::string> args = {
      "export", dir.file("m.scene.json"), "-o", out + "/m.zrf", "--format", "both", "--no-prefs"};
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // At the first write of the binary file, and at the text file's opening.
    for (const char* call : {"write", "open"}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " at the " + call);
      fs::remove_all(out);
      fs::create_directory(out);
      std::vector<std::string> calls;
      ASSERT_EQ(RunTarvold(args, {out, 0}, &calls).status, 0);
      long at = FirstCall(calls, call);
      if (std::string(call) == "open") {
        for (const std::string& line : calls)
          if (line.find(" open ") != std::string::npos && line.find("m_txt.zrf") != std::string::npos) {
            at = std::stol(line);
            break;
          }
      }
      ASSERT_GT(at, 0);
      fs::remove_all(out);
      fs::create_directory(out);
      for (const auto& [name, bytes] : earlier) WriteFile(out + "/" + name, bytes);
      const CliResult r = RunTarvold(args, {.dir = out, .at = at, .signal = signal});
      EXPECT_TRUE(EndedQuietlyBy(r, signal)) << r.status << "\n" << r.out << r.err;
      EXPECT_EQ(FileContentsBelow(out), earlier);  // and no temporary file
    }
  }
}

TEST(CliTermination, ABatchEndedBySignalEndsItsWorkersFirst) {
  TempDir dir;
  std::vector<std::string> args = {"export", "--output-dir", dir.file("out"), "-j", "3", "--no-prefs"};
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    WriteFile(dir.file(std::string(name) + ".scene.json"), Spheres());
    args.push_back(dir.file(std::string(name) + ".scene.json"));
  }
  fs::create_directory(dir.file("out"));
  // Each worker, at its first output call, asks the batch to end.
  std::vector<std::string> calls;
  const CliResult r = RunTarvold(args, {.dir = dir.file("out"), .at = 1, .signal = SIGTERM, .toParent = true}, &calls);
  EXPECT_TRUE(EndedQuietlyBy(r, SIGTERM)) << r.status << "\n" << r.out << r.err;
  // The workers that ran had ended when the batch did: none goes on writing after it.
  const std::vector<pid_t> workers = Senders(calls);
  EXPECT_FALSE(workers.empty());
  for (pid_t pid : workers) {
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "worker " << pid << " outlived the batch";
    EXPECT_EQ(errno, ESRCH);
  }
  // They were ended before their models were put in place, and left no temporary file.
  EXPECT_EQ(FilesBelow(dir.file("out")), std::set<std::string>{});
}

// A glTF grid of n by n squares, enough that writing its model takes many writes.
std::string GridGltf(uint32_t n) {
  std::vector<float> positions;
  std::vector<uint32_t> indices;
  for (uint32_t y = 0; y <= n; ++y)
    for (uint32_t x = 0; x <= n; ++x) positions.insert(positions.end(), {float(x), float(y), 0});
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x) {
      const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  return OneMeshGltf("Grid", {{"POSITION", "VEC3", positions}}, indices);
}

// A model file of the interchange formats is exported by a copy of tarvold: the signal reaches
// the copy itself (as Ctrl-C reaches every process of the terminal's job), or only tarvold,
// which then ends the copy first.
TEST(CliTermination, AnInterchangeFileEndedBySignalEndsTheCopyThatExportsIt) {
  TempDir dir;
  WriteFile(dir.file("tri.gltf"), GridGltf(150));
  const std::string out = dir.file("out");
  const Files earlier = {{"tri.zrf", "the earlier binary"}, {"tri_txt.zrf", "the earlier text"}};
  for (int signal : {SIGINT, SIGTERM}) {
    for (bool toTarvold : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (toTarvold ? " to tarvold" : " to the copy"));
      fs::remove_all(out);
      fs::create_directory(out);
      for (const auto& [name, bytes] : earlier) WriteFile(out + "/" + name, bytes);
      // At the copy's first write (its first call opens the temporary file).
      std::vector<std::string> calls;
      const CliResult r =
          RunTarvold({"export", dir.file("tri.gltf"), "-o", out + "/tri.zrf", "--format", "both", "--no-prefs"},
                     {.dir = out, .at = 2, .signal = signal, .toParent = toTarvold}, &calls);
      EXPECT_TRUE(EndedQuietlyBy(r, signal)) << r.status << "\n" << r.out << r.err;
      EXPECT_EQ(FileContentsBelow(out), earlier);  // and no temporary file
      const std::vector<pid_t> copies = Senders(calls);
      ASSERT_EQ(copies.size(), 1u);
      errno = 0;
      EXPECT_EQ(kill(copies[0], 0), -1) << "the copy outlived tarvold";
      EXPECT_EQ(errno, ESRCH);
    }
  }
}
