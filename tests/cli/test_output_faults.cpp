// Nothing lost under faults: each output call of an export (in every form), of a preferences
// save, of dump -o and of a bitmap copy fails in turn, as on a full or failing disk. A run that
// fails exits 1 with the reason and leaves the files that were there byte for byte, and no
// temporary file; a run that succeeds writes what a run without faults writes. Then real full
// and read-only file systems, and runs that write the same files at once.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/faults.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;  // name below the folder -> bytes

constexpr const char* kDiskFull = "No space left on device";

// A sphere large enough that each form takes several writes, with a bitmap map, and a light.
std::string SceneJson(const std::string& bitmap) {
  return R"({"version": 1,
    "maps": [{"name": "Wood", "file": ")" +
         bitmap + R"("}],
    "materials": [{"name": "Crate", "maps": {"diffuse": {"map": "Wood"}}}],
    "nodes": [
      {"name": "Ball", "material": "Crate", "object": {"type": "sphere", "radius": 10, "segments": 48}},
      {"name": "Lamp", "transform": {"position": [0, 0, 50]}, "object": {"type": "light"}}]})";
}

class OutputFaults : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir.file("wood.bmp"), "BM the new pixels");
    WriteFile(dir.file("scene.json"), SceneJson(dir.file("wood.bmp")));
    fs::create_directory(dir.file("config"));
  }

  // out/ afresh, holding the given files.
  void Prepare(const Files& files) {
    fs::remove_all(Out());
    fs::create_directory(Out());
    for (const auto& [name, bytes] : files) WriteFile(Out() + "/" + name, bytes);
  }

  std::string Out() const { return dir.file("out"); }

  std::vector<std::string> Export(const std::string& format, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"export",       dir.file("scene.json"), "-o", Out() + "/m.zrf", "--format", format,
                                     "--config-dir", dir.file("config"),     "-q"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // What args write into out/ with no fault, starting from `old`.
  Files Unfaulted(const std::vector<std::string>& args, const Files& old) {
    Prepare(old);
    const CliResult r = RunTarvold(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return FileContentsBelow(Out());
  }

  // Runs args once to count its output calls below out/, then once with each of them failing:
  // a failed run's stderr holds every text of `reasons`. Returns what the unfaulted run wrote.
  Files Sweep(const std::vector<std::string>& args, const Files& old, const std::vector<std::string>& reasons) {
    const Files expected = Unfaulted(args, old);
    Prepare(old);
    std::vector<std::string> calls;
    const CliResult counted = RunTarvold(args, {Out(), 0}, &calls);
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(FileContentsBelow(Out()), expected) << "the counting run";
    for (const char* kind : {"open", "write", "fsync", "close", "rename"})
      EXPECT_NE(FirstCall(calls, kind), 0) << "no " << kind << " call was seen";
    for (long at = 1; at <= long(calls.size()); ++at) {
      SCOPED_TRACE("call " + calls[size_t(at - 1)]);
      Prepare(old);
      const CliResult r = RunTarvold(args, {Out(), at});
      if (r.status == 0) {
        EXPECT_EQ(FileContentsBelow(Out()), expected);
        continue;
      }
      EXPECT_EQ(r.status, 1) << r.err;
      for (const std::string& reason : reasons) EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
      EXPECT_EQ(FileContentsBelow(Out()), old);
    }
    return expected;
  }

  TempDir dir;
};

TEST_F(OutputFaults, EveryCallOfAnExportInEachForm) {
  const Files earlier = {{"m.zrf", "the earlier binary"}, {"m_txt.zrf", "the earlier text"}};
  const struct {
    const char* format;
    Files old;
  } cases[] = {
      {"binary", {{"m.zrf", "the earlier model"}}},
      {"text", {{"m.zrf", "the earlier model"}}},
      {"both", earlier},
      {"both", {}},
      // Only the text file was there: a failure leaves no binary file beside it.
      {"both", {{"m_txt.zrf", "the earlier text"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " over " + std::to_string(c.old.size()) + " files");
    Sweep(Export(c.format), c.old, {"tarvold export: " + Out() + "/m", kDiskFull});
  }
}

TEST_F(OutputFaults, EveryCallOfAPreferencesSave) {
  // Text, copying on, centimetres, the subfolder "maps"; then binary and Direct3D on.
  const std::string head = I32(2) + I32(1) + std::string("\0\0\1", 3) + I32(3) + std::string(1, '\0');
  const std::string tail = std::string("maps") + std::string(256, '\0');
  const std::string saved = I32(2) + I32(0) + std::string("\1\0\1", 3) + I32(3) + std::string(1, '\0') + tail;
  const Files written =
      Sweep({"prefs", "--config-dir", Out(), "--format", "binary", "--d3d"}, {{"TarvoldMax.cfg", head + tail}},
            {"tarvold prefs: could not save the preferences to " + Out() + "/TarvoldMax.cfg: " + kDiskFull});
  EXPECT_EQ(written, (Files{{"TarvoldMax.cfg", saved}}));
}

TEST_F(OutputFaults, EveryCallOfADump) {
  ASSERT_EQ(RunTarvold({"export", dir.file("scene.json"), "-o", dir.file("m.zrf"), "--format", "binary", "-q",
                        "--config-dir", dir.file("config")})
                .status,
            0);
  Sweep({"dump", dir.file("m.zrf"), "-o", Out() + "/m.txt"}, {{"m.txt", "the earlier dump"}},
        {"tarvold dump: " + Out() + "/m.txt: ", kDiskFull});
}

TEST_F(OutputFaults, EveryCallOfADependencyFile) {
  std::vector<std::string> args = Export("binary", {"--depfile", Out() + "/m.d"});
  args[3] = dir.file("m.zrf");  // only the dependency file is written below out/
  const Files written =
      Sweep(args, {{"m.d", "the earlier rules"}},
            {"tarvold export: " + Out() + "/m.d: the dependency file could not be written: " + kDiskFull});
  EXPECT_EQ(written, (Files{{"m.d", dir.file("m.zrf") + ": " + dir.file("scene.json") + " " + dir.file("wood.bmp") +
                                        "\n\n" + dir.file("wood.bmp") + ":\n"}}));
}

// A copy that fails leaves the earlier copy of the bitmap whole, and the earlier model, and
// says so.
TEST_F(OutputFaults, EveryCallOfABitmapCopy) {
  const Files old = {{"m.zrf", "the earlier model"}, {"wood.bmp", "BM the earlier pixels"}};
  const std::vector<std::string> args = Export("binary", {"--copy-textures"});
  const Files expected = Unfaulted(args, old);
  ASSERT_EQ(expected.at("wood.bmp"), "BM the new pixels");
  Prepare(old);
  std::vector<std::string> calls;
  ASSERT_EQ(RunTarvold(args, {Out(), 0}, &calls).status, 0);
  for (long at = 1; at <= long(calls.size()); ++at) {
    SCOPED_TRACE("call " + calls[size_t(at - 1)]);
    Prepare(old);
    const CliResult r = RunTarvold(args, {Out(), at});
    const Files now = FileContentsBelow(Out());
    ASSERT_EQ(now.size(), 2u) << "a temporary file was left";
    EXPECT_TRUE(now.at("m.zrf") == old.at("m.zrf") || now.at("m.zrf") == expected.at("m.zrf"));
    EXPECT_TRUE(now.at("wood.bmp") == old.at("wood.bmp") || now.at("wood.bmp") == expected.at("wood.bmp"));
    // The model waits for its bitmaps: a copy that fails keeps the earlier model too.
    if (now == expected) continue;
    EXPECT_EQ(r.status, 1) << r.err;
    if (now.at("wood.bmp") == old.at("wood.bmp")) {
      EXPECT_EQ(now.at("m.zrf"), old.at("m.zrf"));
    }
    // The copy's reason is the platform's text, as for the model files.
    const bool copyNamed = r.err.find(dir.file("wood.bmp") + ": it could not be copied to " + Out() + "/wood.bmp (" +
                                      kDiskFull + ")") != std::string::npos;
    const bool modelNamed = r.err.find("tarvold export: " + Out() + "/m.zrf: ") != std::string::npos;
    EXPECT_TRUE(copyNamed || modelNamed) << r.err;
  }
}

// A small file system mounted on a folder while it lives (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : dir(folder) {
    mounted = mount("tarvold-test", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted) why = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted) umount2(dir.c_str(), MNT_DETACH);
  }
  bool ReadOnly() { return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  bool mounted = false;
  std::string why;

 private:
  std::string dir;
};

TEST_F(OutputFaults, RealFullAndReadOnlyFileSystems) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  Prepare({});
  SmallDisk disk(Out());
  if (!disk.mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.why;
  const Files old = {{"m.zrf", "the earlier binary"},
                     {"m_txt.zrf", "the earlier text"},
                     {"TarvoldMax.cfg", I32(2) + I32(0) + std::string(8, '\0')}};
  for (const auto& [name, bytes] : old) WriteFile(Out() + "/" + name, bytes);
  // The model does not fit in 64 KiB.
  CliResult r = RunTarvold(Export("both"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tarvold export: " + Out() + "/m.zrf: could not be written in full: " + kDiskFull),
            std::string::npos)
      << r.err;
  EXPECT_EQ(FileContentsBelow(Out()), old);

  ASSERT_TRUE(disk.ReadOnly()) << std::strerror(errno);
  r = RunTarvold(Export("both"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tarvold export: " + Out() + "/m.zrf: Read-only file system"), std::string::npos) << r.err;
  r = RunTarvold({"prefs", "--config-dir", Out(), "--d3d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tarvold prefs: could not save the preferences to " + Out() + "/TarvoldMax.cfg: Read-only file system\n");
  EXPECT_EQ(FileContentsBelow(Out()), old);
}

// Runs that write the same files at once: each file is one run's whole file, never a mix.
TEST_F(OutputFaults, ParallelRunsLeaveWholeFiles) {
  WriteFile(dir.file("small.json"), R"({"version": 1, "nodes": [{"name": "B", "object": {"type": "box"}}]})");
  std::vector<std::string> small = Export("both");
  small[1] = dir.file("small.json");
  const Files large = Unfaulted(Export("both"), {});
  const Files boxed = Unfaulted(small, {});
  ASSERT_NE(large, boxed);

  std::string script;
  for (int i = 0; i < 8; ++i) {
    std::string command = ShellQuote(BinaryPath("tarvold"));
    for (const std::string& a : i % 2 ? small : Export("both")) command += " " + ShellQuote(a);
    script += "(" + command + "; echo $? >" + ShellQuote(dir.file("status" + std::to_string(i))) + ") & ";
  }
  // Preferences saved while exports read them: no export ever sees half a file. They have a
  // folder of their own, so that the exports above keep the preferences they were measured with.
  const std::string config = dir.file("prefs");
  fs::create_directory(config);
  std::string saves, exports;
  for (int i = 0; i < 10; ++i) {
    saves += ShellQuote(BinaryPath("tarvold")) + " prefs --config-dir " + ShellQuote(config) +
             (i % 2 ? " --d3d" : " --no-d3d") + " >/dev/null; ";
    exports += ShellQuote(BinaryPath("tarvold")) + " export " + ShellQuote(dir.file("small.json")) + " -q -o " +
               ShellQuote(dir.file("p.zrf")) + " --config-dir " + ShellQuote(config) + "; ";
  }
  script += "(" + saves + ") & (" + exports + ") 2>" + ShellQuote(dir.file("exports.err")) + "; wait";
  Prepare({});
  ASSERT_EQ(std::system(("sh -c " + ShellQuote(script)).c_str()), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadFile(dir.file("status" + std::to_string(i))), "0\n") << i;
  const Files now = FileContentsBelow(Out());
  ASSERT_EQ(now.size(), 2u);
  for (const auto& [name, bytes] : now) EXPECT_TRUE(bytes == large.at(name) || bytes == boxed.at(name)) << name;
  EXPECT_EQ(ReadFile(dir.file("exports.err")), "");
}

// Exports of both forms to one target at once: the binary file and its text twin always come
// from one run (each run's comment, in both headers, tells which).
TEST_F(OutputFaults, ParallelBothExportsLeaveMatchingPairs) {
  WriteFile(dir.file("small.json"), R"({"version": 1, "nodes": [{"name": "B", "object": {"type": "box"}}]})");
  // The comment of a binary file ("ZRI", version, model type, then the comment's length and
  // bytes) and of a text file (its "*COMMENT" line).
  auto binaryComment = [](const std::string& bytes) {
    if (bytes.size() < 15) return std::string("(short)");
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 11, 4);
    return length > 0 && bytes.size() >= 15 + length ? bytes.substr(15, length - 1) : std::string("(none)");
  };
  auto textComment = [](const std::string& text) {
    const size_t at = text.find("*COMMENT\t");
    return at == std::string::npos ? std::string("(none)") : text.substr(at + 9, text.find('\r', at) - at - 9);
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Prepare({});
    std::string script;
    for (int i = 0; i < 16; ++i) {
      // On a slow disk, where the renames of the runs would interleave.
      // Under AddressSanitizer its runtime need not come first: the preloaded library stands in front.
      const char* asan = std::getenv("ASAN_OPTIONS");
      std::string command = "ASAN_OPTIONS=" + ShellQuote(std::string(asan ? asan : "") + ":verify_asan_link_order=0") +
                            " LD_PRELOAD=" + ShellQuote(BinaryPath("libtarvold_fault_preload.so")) +
                            " TARVOLD_FAULT_DIR=" + ShellQuote(Out()) + " TARVOLD_FAULT_SLOW=20 " +
                            ShellQuote(BinaryPath("tarvold"));
      for (const std::string& a : Export("both", {"--comment", "run " + std::to_string(i)}))
        command += " " + ShellQuote(a == dir.file("scene.json") ? dir.file("small.json") : a);
      script += command + " & ";
    }
    ASSERT_EQ(std::system(("sh -c " + ShellQuote(script + "wait")).c_str()), 0);
    const Files now = FileContentsBelow(Out());
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(binaryComment(now.at("m.zrf")), textComment(now.at("m_txt.zrf")));
  }
}

// The text twin cannot take its place, and the binary file that already has cannot be given
// back either: the failure says which file holds what, and where the earlier binary is kept.
TEST_F(OutputFaults, AFailingGiveBackSaysWhereEachFileStands) {
  const Files earlier = {{"m.zrf", "the earlier binary"}, {"m_txt.zrf", "the earlier text"}};
  const Files expected = Unfaulted(Export("both"), earlier);
  Prepare(earlier);
  std::vector<std::string> calls;
  ASSERT_EQ(RunTarvold(Export("both"), {Out(), 0}, &calls).status, 0);
  // The second rename puts the text twin in place; the one after it gives the binary back.
  long textRename = 0;
  for (size_t i = 0, renames = 0; i < calls.size() && !textRename; ++i)
    if (calls[i].find(" rename ") != std::string::npos && ++renames == 2) textRename = long(i + 1);
  ASSERT_NE(textRename, 0);
  Prepare(earlier);
  const CliResult r = RunTarvold(Export("both"), {.dir = Out(), .at = textRename, .andAt = textRename + 1});
  EXPECT_EQ(r.status, 1);
  const Files now = FileContentsBelow(Out());
  ASSERT_EQ(now.size(), 3u);
  EXPECT_TRUE(now.at("m.zrf") == expected.at("m.zrf"));  // the new binary stands
  EXPECT_EQ(now.at("m_txt.zrf"), "the earlier text");
  std::string kept;
  for (const auto& [name, bytes] : now)
    if (name != "m.zrf" && name != "m_txt.zrf") kept = name;
  EXPECT_EQ(now.at(kept), "the earlier binary");
  EXPECT_EQ(r.err, "Error: Error Writing Data\ntarvold export: " + Out() +
                       "/m_txt.zrf: could not be written in full: " + kDiskFull +
                       "; the earlier files could not all be given back: " + Out() +
                       "/m.zrf holds the new file, and what it held before is kept in " + Out() + "/" + kept + "; " +
                       Out() + "/m_txt.zrf holds what it held before\n");
}

}  // namespace
