// The export driver: walks the host's scene into records and writes the model files. Every
// caller comes through ExportTo: the plug-in's utility object (after its save dialog), the
// command line tool, the tests and the fuzz target, each naming its target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/object.h"
#include "format/output_file.h"
#include "format/settings.h"
#include "records/material.h"
#include "sdk/interface.h"

class ZR_Stream;
class ZR_Scene;

// The failure of an export that could not allocate what it needed (ExportReport::failure, with
// no failed file).
constexpr const char* kNotEnoughMemory = "not enough memory to export the scene";

// What an export did, for callers that report it (the command line tool).
struct ExportReport {
  std::vector<std::string> writtenFiles;  // model files written in full and put in place, in order
  std::vector<int64_t> writtenBytes;      // the size of each
  std::string failedFile;                 // the model file that could not be written or put in place
  std::string failure;                    // why, in the platform's words (set whenever failedFile is)
  int recordCount = 0;                    // records of the object list
  int materialCount = 0;                  // distinct materials
  double unitFactor = 1.0;                // the length factor of the export
  // Bitmap files the exported materials name (relative names under the texture root), each
  // once, in order: whether or not they are copied.
  std::vector<std::string> bitmaps;
  std::vector<std::string> copiedBitmaps;  // copies written next to the model file
  std::vector<std::string> copiedSources;  // the bitmap file each was copied from
  int bitmapsNotCopied = 0;                // bitmaps listed in the information message
  int bitmapWriteErrors = 0;               // of those, copies that failed on writing
  bool outOfMemory = false;                // failed for want of memory (failure kNotEnoughMemory)
  // The messages of the export, {title, text} in order, when its target reports them.
  std::vector<std::pair<std::string, std::string>> messages;
  // The failure as one text, "FILE: why"; empty when nothing failed.
  std::string Failure() const { return failedFile.empty() ? failure : failedFile + ": " + failure; }
};

// Where an export writes, and when its files take their places.
struct ExportTarget {
  std::string fileName;  // the model file (in the Both form also its "_txt" copy)
  // The model goes to the process's standard output instead (one form: with both, the text
  // copy would follow the binary file there); fileName is then only its name in the report.
  bool standardOutput = false;
  // Commit now: the files are put in place at the end of the export. Deferred: the files
  // written in full wait beside their targets (the bitmaps are copied meanwhile) until
  // CommitModelFiles puts them in place or DropModelFiles leaves the files that were there: for
  // a caller that may still fail the export.
  enum class Commit { Now, Deferred } commit = Commit::Now;
  // Shown: messages are message boxes, as in the host. Reported: they go into
  // ExportReport::messages and no window is made.
  enum class Messages { Shown, Reported } messages = Messages::Shown;
  // Asks for the name once the scene is gathered (the save dialog): false when the user
  // cancels, and nothing is written. When set, fileName is ignored.
  std::function<bool(std::string& name)> askName;

  static ExportTarget File(std::string name) {
    ExportTarget t;
    t.fileName = std::move(name);
    return t;
  }
};

class ExportDriver {
 public:
  ExportDriver();
  virtual ~ExportDriver();
  ExportDriver(const ExportDriver&) = delete;
  ExportDriver& operator=(const ExportDriver&) = delete;

  // One export at time of the whole scene or of the selected nodes: returns true when every
  // model file was written in full (and, committed now, put in place). The report says what
  // was written, or which file failed and why. A failure leaves the files that were there;
  // so does an allocation failure anywhere in the export: false, with outOfMemory reported.
  bool ExportTo(TimeValue time, bool selected, const ExportTarget& target, ExportReport& report);
  // The files of a deferred export: put in place together (the report gains them, or the
  // failure), or dropped (their names returned).
  bool CommitModelFiles(ExportReport& report);
  std::vector<std::string> DropModelFiles();

  // The steps of an export.
  void GatherScene(TimeValue time);
  // Depth first, pre-order. Under selectedOnly an unselected node yields no record, and its
  // children and siblings are still walked.
  bool WalkNode(INode* node, TimeValue time);
  void ClassifyNode(INode* node, TimeValue time);
  void AppendRecord(ZR_Object* record);
  bool WriteFiles(const ExportTarget& target);
  void ClearRecords();
  void ConvertToDirect3D();
  void CopyTextures();

  // The host of the exports (the panel's); none: the host's current one.
  Interface* ip = nullptr;
  // The settings of this driver's exports, put in place while each runs (the unit scale is
  // restored after it); none: the module's exportSettings, as the preferences left them.
  std::optional<ExportSettings> settings;
  bool selectedOnly = false;
  ZR_MaterialList materialList;
  ZR_ObjectList objectList{ZRID_OBJECT_LIST};
  std::string modelFileName;  // of the latest export whose name was known
  bool modelWritten = false;  // the latest export wrote its model files in full (in place, or waiting)
  ExportReport lastReport;    // of the latest export, as its steps fill it

 private:
  // The host interface of this export: the panel's, else the host's current one.
  Interface* Core();
  bool Run(TimeValue time, bool selected, const ExportTarget& target);
  bool OpenModelFile(ZR_Stream& stream, const std::string& name, int mode, bool standardOutput);
  // Header, scene record, material list and object list, then the file is closed: the finished
  // file, not yet in its target's place, or nullptr when any part of it failed.
  std::unique_ptr<OutputFile> WriteModel(ZR_Stream& stream, ZR_Scene& scene);
  // Puts the finished files in place together; false (reported) when they cannot be.
  bool PutInPlace(const std::vector<std::unique_ptr<OutputFile>>& files);
  // lastReport into report: a copy, or where memory is short lastReport itself (moved).
  void Report(ExportReport& report);

  std::vector<std::unique_ptr<OutputFile>> pendingFiles;                   // written in full, not yet in place
  ExportTarget::Messages pendingMessages = ExportTarget::Messages::Shown;  // of the deferred export
};
