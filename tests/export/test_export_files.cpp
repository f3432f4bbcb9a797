// The files an export writes: their names, their bytes, and what happens when they cannot be
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "export/export_driver.h"
#include "export/file_names.h"
#include "format/messages.h"
#include "format/output_file.h"
#include "format/settings.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class ExportFiles : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = exportSettings;
    exportSettings = ExportSettings();
    scene = SceneFromJson(R"({"version": 1})");
    ASSERT_TRUE(scene);
  }
  void TearDown() override { exportSettings = savedSettings; }

  bool ExportTo(const std::string& name, int32_t format) {
    exportSettings.outputFormat = format;
    return exporter.ExportTo(0, false, ExportTarget::File(name), exporter.lastReport);
  }

  ExportSettings savedSettings;
  std::unique_ptr<host::Scene> scene;
  ExportDriver exporter;
};

// An unsaved empty scene with the default range (0 to 100 frames at 30 frames per second, 160
// ticks per frame) and black colours: the header, then the scene record; the empty lists write
// nothing.
const std::string kEmptyText = CRLF(
    "ZRA\n"
    "*TARVOLD_ASCIIEXPORT\t3\n"
    "*MODEL_TYPE\tBasic Model\n"
    "*SCENE\n"
    "{\n"
    "\t*SCENE_FILENAME\t\n"
    "\t*SCENE_FIRSTFRAME\t0\n"
    "\t*SCENE_LASTFRAME\t100\n"
    "\t*SCENE_FRAMESPEED\t30\n"
    "\t*SCENE_TICKSPERFRAME\t160\n"
    "\t*SCENE_BACKGROUND_STATIC\t0x0\n"
    "\t*SCENE_AMBIENT_STATIC\t0x0\n"
    "}\n");
const std::string kEmptyBinary = "ZRI" + I32(3) + I32(1) + I32(0) + I32(15) +  // header
                                 I32(1) + I32(2) + I32(29) +                   // scene record header
                                 I32(1) + std::string(1, '\0') +               // empty file name
                                 I32(0) + I32(100) + I32(30) + I32(160) + I32(0) + I32(0);

// A record whose binary payload would be just under 2 GiB (it is never asked to write one).
class Oversized : public ZR_Object {
 public:
  Oversized() { type = ZRID_GEOMOBJECT; }
  int Size() override { return size = INT32_MAX - 20; }
};

}  // namespace

TEST(TextFileName, UnderscoreTxtBeforeTheExtension) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"a.zrf", "a_txt.zrf"},
      {"C:\\models\\car.zrf", "C:\\models\\car_txt.zrf"},
      {"/models/car.zrf", "/models/car_txt.zrf"},
      {"a.b.zrf", "a.b_txt.zrf"},
      // A dot in a folder name is not the file's extension.
      {"C:\\data.old\\model", "C:\\data.old\\model_txt"},
      {"/data.old/model", "/data.old/model_txt"},
      {"mixed\\dir.v2/x.y", "mixed\\dir.v2/x_txt.y"},
      // Without an extension the text file still gets a name of its own.
      {"model", "model_txt"},
      {"dir/.zrf", "dir/.zrf_txt"},
      {"model.", "model_txt."},
      {"", "_txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFileName(c.name), c.text) << c.name;
  const std::string longName = std::string(600, 'd') + "/" + std::string(300, 'f') + ".zrf";
  EXPECT_EQ(TextFileName(longName), std::string(600, 'd') + "/" + std::string(300, 'f') + "_txt.zrf");
}

TEST_F(ExportFiles, EmptySceneInEachForm) {
  struct Case {
    int32_t format;
    std::string model;  // bytes of the named file
    bool textCopy;      // whether a "_txt" file is written too
  } cases[] = {{1, kEmptyText, false}, {0, kEmptyBinary, false}, {2, kEmptyBinary, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir out;
    MessageCapture messages;
    EXPECT_TRUE(ExportTo(out.file("empty.zrf"), c.format));
    EXPECT_EQ(ReadFile(out.file("empty.zrf")), c.model);
    if (c.textCopy) {
      EXPECT_EQ(ReadFile(out.file("empty_txt.zrf")), kEmptyText);
    }
    EXPECT_EQ(FilesBelow(out.path()).size(), c.textCopy ? 2u : 1u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(exporter.modelWritten);
  }
}

TEST_F(ExportFiles, BothFormsBesideADottedFolder) {
  TempDir dir;
  fs::create_directory(dir.file("data.old"));
  EXPECT_TRUE(ExportTo(dir.file("data.old/model"), 2));
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"data.old", "data.old/model", "data.old/model_txt"}));
  EXPECT_EQ(ReadFile(dir.file("data.old/model")), kEmptyBinary);
  EXPECT_EQ(ReadFile(dir.file("data.old/model_txt")), kEmptyText);
  EXPECT_EQ(exporter.lastReport.writtenFiles,
            (std::vector<std::string>{dir.file("data.old/model"), dir.file("data.old/model_txt")}));
}

TEST_F(ExportFiles, HeaderCommentComesFromTheSettings) {
  TempDir dir;
  exportSettings.comment = "lot 7";
  EXPECT_TRUE(ExportTo(dir.file("c.zrf"), 1));
  const std::string header = CRLF("ZRA\n*TARVOLD_ASCIIEXPORT\t3\n*MODEL_TYPE\tBasic Model\n*COMMENT\tlot 7\n*SCENE\n");
  EXPECT_EQ(ReadFile(dir.file("c.zrf")).substr(0, header.size()), header);
}

TEST_F(ExportFiles, UnwritableFolderWritesNothing) {
  for (int32_t format : {0, 1, 2}) {
    SCOPED_TRACE(format);
    TempDir dir;
    WriteFile(dir.file("plain"), "x");
    for (const std::string& name : {dir.file("missing/out.zrf"), dir.file("plain/out.zrf")}) {
      MessageCapture messages;
      EXPECT_FALSE(ExportTo(name, format));
      ASSERT_EQ(messages.messages.size(), 1u);
      EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
      EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
      EXPECT_FALSE(exporter.modelWritten);
      EXPECT_EQ(exporter.lastReport.failedFile, name);
      EXPECT_TRUE(exporter.lastReport.writtenFiles.empty());
    }
    EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"plain"});
    EXPECT_EQ(scene->progressStarts, 0);
  }
}

// Both files or neither: the binary file written first does not replace the one that was there.
TEST_F(ExportFiles, TextCopyThatCannotBeOpened) {
  TempDir dir;
  WriteFile(dir.file("m.zrf"), "the earlier model");
  fs::create_directory(dir.file("m_txt.zrf"));  // a folder in the text file's place
  MessageCapture messages;
  EXPECT_FALSE(ExportTo(dir.file("m.zrf"), 2));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
  EXPECT_EQ(ReadFile(dir.file("m.zrf")), "the earlier model");
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"m.zrf", "m_txt.zrf"}));
  EXPECT_EQ(exporter.lastReport.failedFile, dir.file("m_txt.zrf"));
  EXPECT_EQ(exporter.lastReport.failure, PlatformText(ERROR_ACCESS_DENIED, "Is a directory"));
  EXPECT_EQ(scene->progressStarts, 1);
  EXPECT_EQ(scene->progressEnds, 1);
}

TEST_F(ExportFiles, UnknownOutputFormatFailsToOpen) {
  TempDir dir;
  MessageCapture messages;
  EXPECT_FALSE(ExportTo(dir.file("x.zrf"), 3));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
  EXPECT_TRUE(FilesBelow(dir.path()).empty());
}

TEST_F(ExportFiles, EmptyNameFailsToOpen) {
  MessageCapture messages;
  EXPECT_FALSE(ExportTo("", 1));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Could not open file stream");
  EXPECT_EQ(exporter.modelFileName, "");
}

TEST_F(ExportFiles, FullDiskIsAFailedExport) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (int32_t format : {0, 1}) {
    SCOPED_TRACE(format);
    MessageCapture messages;
    EXPECT_FALSE(ExportTo("/dev/full", format));
    EXPECT_FALSE(exporter.modelWritten);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Error");
    EXPECT_EQ(messages.messages[0].text, "Error Writing Data");
    EXPECT_EQ(exporter.lastReport.failedFile, "/dev/full");
  }
}

TEST_F(ExportFiles, LongNamesAreWrittenWhole) {
  // Longer than any 260-byte name buffer: a 200-character folder and a 200-character file name.
  TempDir dir;
  const std::string folder = dir.file(std::string(200, 'f'));
  fs::create_directory(folder);
  const std::string name = folder + "/" + std::string(196, 'n') + ".zrf";
  ASSERT_GT(name.size(), 400u);
#if defined(_WIN32)
  // Windows's calls of 8-bit names take none longer than MAX_PATH: the export fails with the
  // platform's reason, and no shorter name is written instead.
  EXPECT_FALSE(ExportTo(name, 2));
  EXPECT_EQ(exporter.lastReport.failedFile, name);
  EXPECT_EQ(exporter.lastReport.failure, SystemErrorText(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_TRUE(fs::is_empty(folder));
  return;
#endif
  EXPECT_TRUE(ExportTo(name, 2));
  EXPECT_EQ(exporter.modelFileName, name);
  EXPECT_EQ(ReadFile(name), kEmptyBinary);
  EXPECT_EQ(ReadFile(folder + "/" + std::string(196, 'n') + "_txt.zrf"), kEmptyText);
}

TEST_F(ExportFiles, ARecordThatFailsToWriteFailsTheExport) {
  // The record reports its failure and the rest of the file is still written, but the file is
  // not what the scene holds: the export is not a success.
  struct Refusing : ZR_Object {
    int Write(ZR_Stream*) override {
      ShowError("Error Writing ZR_Mesh Data");
      return 0;
    }
  };
  for (int32_t format : {0, 1, 2}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string name = dir.file("part.zrf");
    exportSettings.outputFormat = format;
    exporter.lastReport = ExportReport();
    exporter.objectList.Append(new Refusing);
    MessageCapture messages;
    EXPECT_FALSE(exporter.WriteFiles(ExportTarget::File(name)));
    exporter.ClearRecords();
    ASSERT_GE(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Error Writing ZR_Mesh Data");
    EXPECT_EQ(exporter.lastReport.failedFile, name);
  }
}

TEST_F(ExportFiles, ObjectListTooLargeForItsHeaderIsAFailedWrite) {
  struct Case {
    int32_t format;
    bool written;
  } cases[] = {{0, false}, {1, true}};  // the text form has no size field
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    const std::string name = dir.file("big.zrf");
    exportSettings.outputFormat = c.format;
    exporter.lastReport = ExportReport();
    exporter.objectList.Append(new Oversized);
    exporter.objectList.Append(new Oversized);
    MessageCapture messages;
    EXPECT_EQ(exporter.WriteFiles(ExportTarget::File(name)), c.written);
    exporter.ClearRecords();
    if (c.written) {
      EXPECT_TRUE(messages.messages.empty());
      continue;
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Error Writing ZR_ObjectList Data");
    EXPECT_FALSE(fs::exists(name));  // the header and the scene record alone would read as a whole model
    EXPECT_TRUE(FilesBelow(dir.path()).empty());
    EXPECT_EQ(exporter.lastReport.failedFile, name);
    EXPECT_TRUE(exporter.lastReport.writtenFiles.empty());
  }
}
