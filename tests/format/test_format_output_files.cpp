// Output files that appear whole or not at all: written beside their target, put in its place
// together, the earlier files given back when one of them cannot be, devices written directly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "format/output_file.h"
#include "format/stream.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

bool WriteWhole(OutputFile& file, const std::string& target, const std::string& bytes) {
  return file.Open(target) && file.Write(bytes.data(), bytes.size()) && file.Finish();
}

TEST(OutputFiles, NothingTakesItsPlaceBeforeTheCommit) {
  TempDir dir;
  WriteFile(dir.file("m.zrf"), "earlier");
  {
    OutputFile file;
    // More than the buffer holds, in pieces large and small.
    const std::string big(200000, 'b');
    ASSERT_TRUE(file.Open(dir.file("m.zrf")));
    ASSERT_TRUE(file.Write("a", 1));
    ASSERT_TRUE(file.Write(big.data(), big.size()));
    ASSERT_TRUE(file.Write("c", 1));
    EXPECT_EQ(file.Size(), 200002);
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(ReadFile(dir.file("m.zrf")), "earlier");
    EXPECT_EQ(FilesBelow(dir.path()).size(), 2u);  // the finished file waits beside it
    ASSERT_TRUE(CommitOutputs({&file}));
    EXPECT_EQ(ReadFile(dir.file("m.zrf")), "a" + big + "c");
  }
  // A file dropped before its commit leaves the target and nothing else.
  {
    OutputFile file;
    ASSERT_TRUE(WriteWhole(file, dir.file("m.zrf"), "dropped"));
  }
  EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"m.zrf"});
  EXPECT_EQ(ReadFile(dir.file("m.zrf")).size(), 200002u);
}

// When the second file cannot take its place, the first gets back what it held.
TEST(OutputFiles, TogetherOrNotAtAll) {
  const struct {
    const char* what;
    bool firstExisted;
  } cases[] = {{"the first target held a file", true}, {"the first target was free", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.firstExisted) WriteFile(dir.file("m.zrf"), "earlier binary");
    WriteFile(dir.file("m_txt.zrf"), "earlier text");
    OutputFile binary, text;
    ASSERT_TRUE(WriteWhole(binary, dir.file("m.zrf"), "new binary"));
    ASSERT_TRUE(WriteWhole(text, dir.file("m_txt.zrf"), "new text"));
    // The text's target turns read-only: a rename may not replace it.
    fs::permissions(dir.file("m_txt.zrf"), fs::perms::owner_read);
    OutputFile* failed = nullptr;
    EXPECT_FALSE(CommitOutputs({&binary, &text}, &failed));
    EXPECT_EQ(failed, &text);
    EXPECT_EQ(text.Error(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(text.Reason(), "Permission denied");
    if (c.firstExisted) {
      EXPECT_EQ(ReadFile(dir.file("m.zrf")), "earlier binary");
      EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"m.zrf", "m_txt.zrf"}));
    } else {
      EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"m_txt.zrf"});
    }
    EXPECT_EQ(ReadFile(dir.file("m_txt.zrf")), "earlier text");
  }
}

// The entries of /dev itself; what other programs write in /dev/shm meanwhile is not compared.
std::set<std::string> DeviceEntries() {
  std::set<std::string> entries = FilesBelow("/dev");
  std::erase_if(entries, [](const std::string& name) { return name.starts_with("shm/"); });
  return entries;
}

// A device or a pipe has no folder entry to be renamed over: it is written as it stands.
TEST(OutputFiles, DevicesAreWrittenDirectly) {
  const std::set<std::string> devBefore = DeviceEntries();
  OutputFile null;
  ASSERT_TRUE(WriteWhole(null, "/dev/null", "gone"));
  EXPECT_TRUE(CommitOutputs({&null}));
  OutputFile full;
  ASSERT_TRUE(full.Open("/dev/full"));
  full.Write("x", 1);
  EXPECT_FALSE(full.Finish());
  EXPECT_EQ(full.Reason(), "No space left on device");
  EXPECT_EQ(DeviceEntries(), devBefore);
  EXPECT_EQ(GetFileAttributesA("/dev/null"), FILE_ATTRIBUTE_DEVICE);
}

// A link at the target is replaced by the new file, never written through, whatever it points
// at: a device, a pipe (which would wait for a reader), a read-only file, nothing.
TEST(OutputFiles, ALinkAtTheTargetIsReplaced) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
  WriteFile(dir.file("locked"), "kept");
  fs::permissions(dir.file("locked"), fs::perms::owner_read);
  for (const std::string& to : {std::string("/dev/null"), dir.file("pipe"), dir.file("locked"), dir.file("none")}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, dir.file("m.zrf"));
    EXPECT_EQ(GetFileAttributesA(dir.file("m.zrf").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
              FILE_ATTRIBUTE_REPARSE_POINT);
    OutputFile file;
    ASSERT_TRUE(WriteWhole(file, dir.file("m.zrf"), "model"));
    ASSERT_TRUE(CommitOutputs({&file}));
    EXPECT_FALSE(fs::is_symlink(dir.file("m.zrf")));
    EXPECT_EQ(ReadFile(dir.file("m.zrf")), "model");
    fs::remove(dir.file("m.zrf"));
  }
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  EXPECT_EQ(ReadFile(dir.file("locked")), "kept");
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"locked", "pipe"}));
}

// The platform's code, and the reason in the system's own words.
TEST(OutputFiles, WhatCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir.file("sub"));
  WriteFile(dir.file("file"), "");
  const struct {
    std::string target;
    DWORD error;
    std::string reason;
  } cases[] = {
      {dir.file("none/m.zrf"), ERROR_PATH_NOT_FOUND, "No such file or directory"},
      {dir.file("file/m.zrf"), ERROR_PATH_NOT_FOUND, "Not a directory"},  // a folder that is a file
      {dir.file("sub"), ERROR_ACCESS_DENIED, "Is a directory"},
      {dir.file("sub/"), ERROR_PATH_NOT_FOUND, "Is a directory"},  // no file name
      {"", ERROR_PATH_NOT_FOUND, "No such file or directory"},
  };
  for (const auto& c : cases) {
    OutputFile file;
    EXPECT_FALSE(file.Open(c.target)) << c.target;
    EXPECT_EQ(file.Error(), c.error) << c.target;
    EXPECT_EQ(file.Reason(), c.reason) << c.target;
  }
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"file", "sub"}));
  // The platform's message table, for codes that stand alone.
  EXPECT_EQ(SystemErrorText(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified.");
  EXPECT_EQ(SystemErrorText(424242), "error 424242");
}

// The stream: a finished file that is dropped leaves the earlier file; Close puts a whole file
// in place.
TEST(OutputFiles, TheStreamReplacesOnlyWhenWhole) {
  TempDir dir;
  const std::string name = dir.file("m.zrf");
  WriteFile(name, "earlier");
  {
    ZR_Stream stream;
    ASSERT_TRUE(stream.Open(name.c_str(), Binary));
    stream.WriteRaw("new", 1, 3);
    std::unique_ptr<OutputFile> finished = stream.Finish();
    ASSERT_TRUE(finished);
  }
  EXPECT_EQ(ReadFile(name), "earlier");
  {
    ZR_Stream stream;
    ASSERT_TRUE(stream.Open(name.c_str(), Text));
    stream.Printf("%s\n", "new");
    EXPECT_EQ(stream.Close(), 1);
  }
  EXPECT_EQ(ReadFile(name), "new\r\n");
  EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"m.zrf"});
}

TEST(OutputFiles, ALargeFileGoesToTheDiskPieceByPieceWhole) {
  // Past the pieces whose writeback starts early (8 MiB) and the lead the writer keeps over the
  // disk (64 MiB): small writes, and single writes larger than a piece, across their borders.
  TempDir dir;
  std::string bytes;
  for (size_t i = 0; bytes.size() < (size_t(75) << 20); ++i) {
    const size_t size = i % 3 == 0 ? (size_t(9) << 20) + i : 1 + (i * 7919) % 100000;
    bytes.append(size, char('a' + i % 26));
  }
  OutputFile file;
  ASSERT_TRUE(file.Open(dir.file("big.zrf")));
  for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
    const size_t size = std::min(bytes.size() - at, i % 3 == 0 ? (size_t(9) << 20) + i : 1 + (i * 104729) % 300000);
    ASSERT_TRUE(file.Write(bytes.data() + at, size));
    at += size;
  }
  EXPECT_EQ(file.Size(), int64_t(bytes.size()));
  ASSERT_TRUE(file.Finish());
  ASSERT_TRUE(CommitOutputs({&file}));
  EXPECT_TRUE(ReadFile(dir.file("big.zrf")) == bytes);
  EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"big.zrf"});
}

}  // namespace
