// The export driver: gathers the scene into records and writes the model files.
#include "export/export_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "export/file_names.h"
#include "format/messages.h"
#include "format/settings.h"
#include "format/stream.h"
#include "havok/dashpot.h"
#include "havok/solver.h"
#include "havok/world.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/scene.h"
#include "records/userdata.h"
#include "win32/windows.h"

namespace {

// Host unit type of each ExportUnits value (MaxGeneric has none: the factor is 1).
constexpr int kUnitTypes[] = {-1, UNITS_INCHES, UNITS_FEET, UNITS_CENTIMETERS, UNITS_METERS, UNITS_MILES};

// The progress display's work function: the driver does its work itself.
DWORD WINAPI NoProgressWork(LPVOID) { return 0; }

void SetUnitScale(int32_t units) {
  // A value outside the table (a damaged configuration file) keeps the previous factor.
  if (units < 0 || units >= int32_t(std::size(kUnitTypes))) return;
  unitScale = units == int32_t(ExportUnits::MaxGeneric) ? 1.0 : GetMasterScale(kUnitTypes[units]);
}

// Why the unit scale of this export cannot give the model file its lengths, or an empty text.
std::string UnitScaleProblem() {
  if (std::isfinite(unitScale) && oversizedLengths == 0) return {};
  char text[160];
  std::snprintf(text, sizeof text, "The unit scale %g makes lengths too large for the model file", unitScale);
  return text;
}

// The failure of a file that was opened: "could not be written in full", with the platform's
// reason when there is one.
std::string WriteFailure(const SystemError& error) {
  const std::string what = "could not be written in full";
  return error ? what + ": " + SystemErrorText(error) : what;
}

// The process-wide settings of one export, when the driver brings its own: put back after it.
class SettingsOfTheExport {
 public:
  explicit SettingsOfTheExport(const std::optional<ExportSettings>& settings) {
    if (!settings) return;
    saved.emplace(exportSettings, unitScale);
    exportSettings = *settings;
  }
  ~SettingsOfTheExport() {
    if (saved) std::tie(exportSettings, unitScale) = *saved;
  }

 private:
  std::optional<std::pair<ExportSettings, double>> saved;
};

// The messages of an export whose target reports them, into its report.
std::optional<ReceivedMessages> MessagesOf(ExportTarget::Messages messages, ExportReport& report) {
  if (messages != ExportTarget::Messages::Reported) return std::nullopt;
  return std::optional<ReceivedMessages>(std::in_place, [&report](const char* text, const char* title) {
    report.messages.emplace_back(title ? title : "", text ? text : "");
  });
}

}  // namespace

ExportDriver::ExportDriver() = default;

ExportDriver::~ExportDriver() { ClearRecords(); }

Interface* ExportDriver::Core() { return ip ? ip : GetCOREInterface(); }

bool ExportDriver::ExportTo(TimeValue time, bool selected, const ExportTarget& target, ExportReport& report) {
  lastReport = ExportReport();
  {
    const SettingsOfTheExport scoped(settings);
    const std::optional<ReceivedMessages> messages = MessagesOf(target.messages, lastReport);
    modelWritten = Run(time, selected, target);
    lastReport.unitFactor = unitScale;
  }
  pendingMessages = target.messages;
  Report(report);
  return modelWritten;
}

bool ExportDriver::Run(TimeValue time, bool selected, const ExportTarget& target) {
  SetUnitScale(exportSettings.units);
  oversizedLengths = 0;
  selectedOnly = selected;
  modelWritten = false;
  try {
    GatherScene(time);
    lastReport.recordCount = objectList.CountLinks();
    lastReport.materialCount = materialList.CountLinks();
    modelWritten = WriteFiles(target);
    CopyTextures();  // copies only when modelWritten
  } catch (const std::bad_alloc&) {
    // A record, a list or a file that cannot be allocated fails the whole export: a model that
    // lacks part of the scene is never written, and the files that were there stay. Only model
    // files already in place (committed now) stand: then the bitmaps are what could not be done.
    const bool inPlace = modelWritten && target.commit == ExportTarget::Commit::Now;
    pendingFiles.clear();
    ClearRecords();
    modelWritten = false;
    if (!inPlace) lastReport = ExportReport();
    lastReport.outOfMemory = true;
    try {
      lastReport.failure = kNotEnoughMemory;
      ShowError(inPlace ? "Not enough memory to copy the bitmaps; the model file was written"
                        : "Not enough memory to export the scene; nothing was written");
    } catch (const std::bad_alloc&) {
    }
    return false;
  }
  ClearRecords();
  return modelWritten;
}

void ExportDriver::GatherScene(TimeValue time) {
  Interface* core = Core();
  INode* root = core ? core->GetRootNode() : nullptr;
  if (root) {
    const int n = root->NumberOfChildren();
    for (int i = 0; i < n; ++i) {
      // A cancel is honoured between top-level nodes; what was gathered is still written.
      if (core->GetCancel()) break;
      WalkNode(root->GetChildNode(i), time);
    }
  }
  // Over the whole scene, selected or not; the info is released with its tables here.
  if (const std::unique_ptr<HavokWorldInfo> world = GatherHavokWorld()) AddHavokRecords(objectList, world.get());
  if (exportSettings.direct3DFormat) ConvertToDirect3D();
}

bool ExportDriver::WalkNode(INode* node, TimeValue time) {
  if (!node) return true;
  // Iterative, so that a deep hierarchy cannot exhaust the stack.
  struct Frame {
    INode* node;
    int nextChild;
  };
  std::vector<Frame> stack;
  auto visit = [&](INode* n) {
    if (!selectedOnly || n->Selected()) ClassifyNode(n, time);
    stack.push_back({n, 0});
  };
  visit(node);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.nextChild >= top.node->NumberOfChildren()) {
      stack.pop_back();
      continue;
    }
    INode* child = top.node->GetChildNode(top.nextChild++);
    if (child) visit(child);
  }
  return true;
}

void ExportDriver::ClassifyNode(INode* node, TimeValue time) {
  Object* object = node->EvalWorldState(time, TRUE).obj;
  if (!object) return;
  if (object->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0))) {
    materialList.Add(node->GetMtl());
    objectList.AppendNew<ZR_GeoObject>(node, object, &materialList, time);
    return;
  }
  switch (object->SuperClassID()) {
    case LIGHT_CLASS_ID:
      objectList.AppendNew<ZR_Light>(node, object, time);
      return;
    case CAMERA_CLASS_ID:
      objectList.AppendNew<ZR_Camera>(node, object, time);
      return;
    case HELPER_CLASS_ID:
      break;
    default:
      return;
  }
  const Class_ID id = object->ClassID();
  if (id == Class_ID(DUMMY_CLASS_ID, 0)) {
    // A dummy is exported as a geometry object, without a material.
    objectList.AppendNew<ZR_GeoObject>(node, object, &materialList, time);
  } else if (id == Class_ID(POINTHELP_CLASS_ID, 0)) {
    objectList.AppendNew<ZR_AttachmentPt>(node, object, time);
  } else if (id == DATATAG_CLASS_ID) {
    objectList.AppendNew<ZR_DataTag>(node, object, time);
  } else if (id == HK_CONSTRAINTSOLVER_CLASS_ID) {
    objectList.AppendNew<ZR_HavokConstraintSolver>(node, time);
  } else if (id == HK_DASHPOT_CLASS_ID) {
    if (ZR_Object* dashpot = MakeDashpotRecord(node, time)) AppendRecord(dashpot);
  }
  // Every other helper (compass, tape, grid, protractor, point-to-point...) yields no record.
}

void ExportDriver::AppendRecord(ZR_Object* record) { objectList.Append(record); }

bool ExportDriver::OpenModelFile(ZR_Stream& stream, const std::string& name, int mode, bool standardOutput) {
  if (standardOutput ? stream.OpenStandardOutput(mode) : stream.Open(name.c_str(), mode)) return true;
  lastReport.failedFile = name;
  lastReport.failure = stream.WriteError() ? SystemErrorText(stream.WriteError()) : "cannot be opened";
  ShowError("Could not open file stream");
  return false;
}

std::unique_ptr<OutputFile> ExportDriver::WriteModel(ZR_Stream& stream, ZR_Scene& scene) {
  // The parts report their own write failures and the rest is still written; a part that
  // failed (its message shown) leaves the file incomplete.
  const int failuresBefore = FailureMessageCount();
  stream.WriteHeader(exportSettings.comment ? exportSettings.comment->c_str() : nullptr, exportSettings.modelType);
  scene.Write(&stream);
  // A list that holds records but refuses to write them (a binary payload too large for its
  // header) leaves the file without them.
  const bool materialsWritten = !materialList.head || materialList.Write(&stream);
  const bool objectsWritten = !objectList.head || objectList.Write(&stream);
  const std::string name = stream.fileName.value_or(std::string());
  const bool partsWritten = materialsWritten && objectsWritten && FailureMessageCount() == failuresBefore;
  // A file with a failed write, or whose last bytes did not reach the disk, is not complete.
  std::unique_ptr<OutputFile> file = stream.Finish();
  if (file && partsWritten) return file;
  if (lastReport.failedFile.empty()) {
    lastReport.failedFile = name;
    lastReport.failure = WriteFailure(file ? SystemError{} : stream.WriteError());
  }
  return nullptr;  // dropped: the file that was there stays
}

bool ExportDriver::PutInPlace(const std::vector<std::unique_ptr<OutputFile>>& files) {
  // What the report needs is allocated first: once the files are in place, nothing can fail.
  std::vector<OutputFile*> all;
  std::vector<std::string> names;
  try {
    for (const auto& f : files) {
      all.push_back(f.get());
      names.push_back(f->Target());
    }
    lastReport.writtenFiles.reserve(lastReport.writtenFiles.size() + files.size());
    lastReport.writtenBytes.reserve(lastReport.writtenBytes.size() + files.size());
  } catch (const std::bad_alloc&) {
    lastReport.outOfMemory = true;
    return false;  // nothing was put in place
  }
  OutputFile* failed = nullptr;
  std::string standing;
  if (CommitOutputs(all, &failed, &standing)) {
    for (size_t i = 0; i < all.size(); ++i) {
      lastReport.writtenFiles.push_back(std::move(names[i]));
      lastReport.writtenBytes.push_back(all[i]->Size());
    }
    return true;
  }
  try {
    lastReport.failedFile = failed ? failed->Target() : std::string();
    lastReport.failure = WriteFailure(failed ? failed->Failure() : SystemError{});
    // Some earlier files could not be given back: which files hold what, and where.
    if (!standing.empty()) lastReport.failure += "; " + standing;
    ShowMessage("Error Writing Data", kStreamErrorTitle);
  } catch (const std::bad_alloc&) {
    lastReport.outOfMemory = true;
  }
  return false;
}

bool ExportDriver::WriteFiles(const ExportTarget& target) {
  std::string name = target.fileName;
  if (target.askName && !target.askName(name)) return false;  // cancelled: nothing is written
  modelFileName = name;
  // Lengths the unit scale took beyond a float32 would be written as "inf".
  const std::string scaleProblem = UnitScaleProblem();
  if (!scaleProblem.empty()) {
    lastReport.failedFile = name;
    lastReport.failure = scaleProblem;
    ShowError(scaleProblem.c_str());
    return false;
  }

  Interface* core = Core();
  const int32_t format = exportSettings.outputFormat;
  const bool both = format == int32_t(OutputFormat::Both);
  ZR_Stream stream;
  // Any value but Binary and Text fails to open (a damaged configuration file).
  if (!OpenModelFile(stream, name, both ? int(Binary) : int(format), target.standardOutput)) return false;
  if (core) core->ProgressStart("Exporting...", TRUE, NoProgressWork, nullptr);
  ZR_Scene scene(core);
  // Every file is written in full before any takes its place: with both forms, neither
  // replaces the file that was there unless both are complete.
  std::vector<std::unique_ptr<OutputFile>> files;
  std::unique_ptr<OutputFile> file = WriteModel(stream, scene);
  bool ok = file != nullptr;
  if (ok) files.push_back(std::move(file));
  if (ok && both) {
    ok = OpenModelFile(stream, TextFileName(name), Text, target.standardOutput) &&
         (file = WriteModel(stream, scene)) != nullptr;
    if (ok) files.push_back(std::move(file));
  }
  pendingFiles.clear();
  if (ok && target.commit == ExportTarget::Commit::Deferred)
    pendingFiles = std::move(files);
  else
    ok = ok && PutInPlace(files);
  if (core) core->ProgressEnd();
  return ok;
}

bool ExportDriver::CommitModelFiles(ExportReport& report) {
  bool ok;
  {
    const std::optional<ReceivedMessages> messages = MessagesOf(pendingMessages, lastReport);
    ok = PutInPlace(pendingFiles);  // allocates nothing once the files are in place
  }
  pendingFiles.clear();
  Report(report);
  return ok;
}

void ExportDriver::Report(ExportReport& report) {
  if (&report == &lastReport) return;
  try {
    report = lastReport;
  } catch (const std::bad_alloc&) {
    report = std::move(lastReport);  // the caller's, without a copy: nothing to allocate
  }
}

std::vector<std::string> ExportDriver::DropModelFiles() {
  std::vector<std::string> names;
  try {
    for (const auto& f : pendingFiles) names.push_back(f->Target());
  } catch (const std::bad_alloc&) {
    pendingFiles.clear();
    throw;
  }
  pendingFiles.clear();
  return names;
}

void ExportDriver::ClearRecords() {
  objectList.Clear();
  materialList.Clear();
}
