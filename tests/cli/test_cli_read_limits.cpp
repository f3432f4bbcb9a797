// tarvold export of an interchange file whose reading does not end (its buffer a pipe nobody
// writes): the reading's time limit fails it as damaged (exit 2, naming the file); a
// termination signal ends it at once, the copy that reads it too; and the copy or a batch's
// worker does not outlive tarvold killed outright. Whatever ends it, the files that were there
// stay and no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli.h"

namespace fs = std::filesystem;

namespace {

// A glTF file of one triangle whose buffer is the file `buffer` beside it.
std::string TriangleWithBuffer(const std::string& buffer) {
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
 "buffers": [{"uri": ")" +
         buffer + R"(", "byteLength": 36}],
 "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "type": "VEC3", "count": 3,
   "min": [0, 0, 0], "max": [1, 1, 0]}]})";
}

// A folder with models a.gltf, b.gltf... whose buffers are pipes, and earlier models beside them.
struct HangingFiles {
  explicit HangingFiles(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name(1, char('a' + i));
      WriteFile(dir.file(name + ".gltf"), TriangleWithBuffer(name + ".bin"));
      EXPECT_EQ(mkfifo(dir.file(name + ".bin").c_str(), 0644), 0);
      WriteFile(dir.file(name + ".zrf"), "earlier " + name);
    }
  }
  TempDir dir;
};

// Starts tarvold with args in dir, its output in dir/.out; returns its process id.
pid_t Start(const TempDir& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const int out = open(".out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    std::vector<std::string> all{BinaryPath("tarvold")};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The children of a process.
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so the fields after its ")".
    std::ifstream in(entry.path().string() + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream rest(stat.substr(end + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == pid) children.push_back(pid_t(std::stol(name)));
  }
  return children;
}

// Whether a thread of the process waits in the kernel for a pipe's writer (opening it).
bool WaitsForAWriter(pid_t pid) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path().string() + "/wchan");
    std::string wchan;
    if (std::getline(in, wchan) && wchan == "wait_for_partner") return true;
  }
  return false;
}

// The children of tarvold stuck opening their file's pipe, once `count` are; fewer after some
// seconds.
std::vector<pid_t> StuckChildren(pid_t tarvold, size_t count) {
  std::vector<pid_t> stuck;
  for (int i = 0; i < 3000 && stuck.size() < count; ++i) {
    stuck.clear();
    for (pid_t child : Children(tarvold))
      if (WaitsForAWriter(child)) stuck.push_back(child);
    if (stuck.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return stuck;
}

// Whether the process has ended (or is a zombie nobody reaped), waiting a while for it.
bool Ends(pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (!(status >> pidText >> name >> state) || state == "Z" || state == "X") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// How a process started by Start ended: its exit status, or 128 + the signal.
int Wait(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

TEST(CliReadLimits, AReadingPastTheTimeLimitFailsAsADamagedFile) {
  HangingFiles files(1);
  const CliResult r = Tarvold({"export", "a.gltf", "-o", "a.zrf", "--no-prefs", "--read-timeout", "1"}, files.dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tarvold export: a.gltf: reading this file took longer than 1 seconds (--read-timeout): it is damaged, or "
            "give it a longer time\n");
  EXPECT_EQ(ReadFile(files.dir.file("a.zrf")), "earlier a");
  EXPECT_EQ(FilesBelow(files.dir.path()), (std::set<std::string>{"a.bin", "a.gltf", "a.zrf"}));
}

// Ctrl-C or SIGTERM to tarvold while the copy reads: the copy is ended at once, and tarvold
// ends by the signal (not by the time limit, which is far off).
TEST(CliReadLimits, ASignalEndsAReadingAtOnce) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    HangingFiles files(1);
    const pid_t tarvold = Start(files.dir, {"export", "a.gltf", "-o", "a.zrf", "--no-prefs", "--read-timeout", "600"});
    const std::vector<pid_t> copies = StuckChildren(tarvold, 1);
    ASSERT_EQ(copies.size(), 1u);
    kill(tarvold, signal);
    EXPECT_EQ(Wait(tarvold), 128 + signal) << ReadFile(files.dir.file(".out"));
    EXPECT_TRUE(Ends(copies[0]));
    fs::remove(files.dir.file(".out"));
    EXPECT_EQ(ReadFile(files.dir.file("a.zrf")), "earlier a");
    EXPECT_EQ(FilesBelow(files.dir.path()), (std::set<std::string>{"a.bin", "a.gltf", "a.zrf"}));
  }
}

// tarvold killed outright (SIGKILL, which it cannot see): the copy reading a single file and a
// batch's workers end with it, and put nothing in place afterwards.
TEST(CliReadLimits, NoProcessOutlivesTarvoldKilled) {
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "single file");
    HangingFiles files(2);
    std::vector<std::string> args{"export", "a.gltf", "--no-prefs", "--read-timeout", "600"};
    if (batch) args.insert(args.end(), {"b.gltf", "-j", "2", "--output-dir", "."});
    const pid_t tarvold = Start(files.dir, args);
    const std::vector<pid_t> children = StuckChildren(tarvold, batch ? 2 : 1);
    ASSERT_EQ(children.size(), batch ? 2u : 1u);
    kill(tarvold, SIGKILL);
    Wait(tarvold);
    for (pid_t child : children) EXPECT_TRUE(Ends(child)) << "process " << child << " outlived tarvold";
    fs::remove(files.dir.file(".out"));
    EXPECT_EQ(ReadFile(files.dir.file("a.zrf")), "earlier a");
    EXPECT_EQ(FilesBelow(files.dir.path()),
              (std::set<std::string>{"a.bin", "a.gltf", "a.zrf", "b.bin", "b.gltf", "b.zrf"}));
  }
}
