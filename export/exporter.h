// The exporter: the module's single utility object. The export driver (this layer) walks the
// host's scene into records and writes the model file; the utility-panel side (BeginEditParams
// and the rest, with the constructor and destructor) is defined by the plug-in layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "format/object.h"
#include "format/output_file.h"
#include "records/material.h"
#include "sdk/interface.h"
#include "sdk/plugapi.h"

class ZR_Stream;
class ZR_Scene;

// The failure of an export that could not allocate what it needed (ExportReport::failure, with
// no failed file).
constexpr const char* kNotEnoughMemory = "not enough memory to export the scene";

// What the latest export did, for callers that report it (the command line tool).
struct ExportReport {
  std::vector<std::string> writtenFiles;  // model files written in full, in order
  std::vector<int64_t> writtenBytes;      // the size of each
  std::string failedFile;                 // a model file that could not be opened or written
  std::string failure;                    // why, in the platform's words
  int recordCount = 0;                    // records of the object list
  int materialCount = 0;                  // distinct materials
  // Bitmap files the exported materials name (relative names under the texture root), each
  // once, in order: whether or not they are copied.
  std::vector<std::string> bitmaps;
  std::vector<std::string> copiedBitmaps;  // copies written next to the model file
  std::vector<std::string> copiedSources;  // the bitmap file each was copied from
  int bitmapsNotCopied = 0;                // bitmaps listed in the information message
  int bitmapWriteErrors = 0;               // of those, copies that failed on writing
  bool outOfMemory = false;                // failed for want of memory (failure kNotEnoughMemory)
};

class ZR_Exporter : public UtilityObj {
 public:
  ZR_Exporter();
  ~ZR_Exporter() override;

  // One export: returns true when every model file was written in full and put in place.
  // Without a file name the save dialog asks for one. A failure leaves the files that were
  // there as they were; so does an allocation failure anywhere in the export, which returns
  // false with kNotEnoughMemory as the report's failure.
  bool Export(HWND window, TimeValue time, bool selectedOnly, const char* fileName);
  void GatherScene(TimeValue time);
  // Depth first, pre-order. Under selectedOnly an unselected node yields no record, and its
  // children and siblings are still walked.
  bool WalkNode(INode* node, TimeValue time);
  void ClassifyNode(INode* node, TimeValue time);
  void AppendRecord(ZR_Object* record);
  bool WriteFiles(HWND window, const char* fileName);
  // With deferCommit set, the model files an export wrote in full wait beside their targets
  // (the bitmaps are copied meanwhile) until the caller puts them in place, or drops them and
  // leaves the files that were there: for a caller that may still fail the export.
  bool CommitModelFiles();
  // The names of the files dropped.
  std::vector<std::string> DropModelFiles();
  void ClearRecords();
  void ConvertToDirect3D();
  void CopyTextures();

  // Utility-object side.
  void BeginEditParams(Interface* ip, IUtil* iu) override;
  void EndEditParams(Interface* ip, IUtil* iu) override;
  void SelectionSetChanged(Interface* ip, IUtil* iu) override {}
  void DeleteThis() override {}
  void SetStartupParam(MSTR param) override {}

  Interface* ip = nullptr;
  IUtil* iu = nullptr;
  bool selectedOnly = false;
  ZR_MaterialList materialList;
  ZR_ObjectList objectList{ZRID_OBJECT_LIST};
  std::string modelFileName;  // of the latest export whose name was known
  bool modelWritten = false;  // the latest export wrote its model files in full (in place, or waiting)
  bool deferCommit = false;
  // The model goes to the process's standard output instead of the file named (one form: with
  // both, the text copy would follow the binary file there).
  bool toStandardOutput = false;
  bool configLoaded = false;
  ExportReport lastReport;
  HWND hPanel = nullptr;  // the "Export" rollup page
  HWND hMisc = nullptr;   // the "Miscellaneous" rollup page

 private:
  // The host interface of this export: the panel's, else the host's current one.
  Interface* Core();
  bool OpenModelFile(ZR_Stream& stream, const std::string& name, int mode);
  // Header, scene record, material list and object list, then the file is closed: the finished
  // file, not yet in its target's place, or nullptr when any part of it failed.
  std::unique_ptr<OutputFile> WriteModel(ZR_Stream& stream, ZR_Scene& scene);
  // Puts the finished files in place together; false (reported) when they cannot be.
  bool PutInPlace(const std::vector<std::unique_ptr<OutputFile>>& files);

  std::vector<std::unique_ptr<OutputFile>> pendingFiles;  // written in full, not yet in place
};
