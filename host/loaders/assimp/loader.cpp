// Interchange model files (glTF, FBX, OBJ, COLLADA, 3DS and the rest Assimp reads) into a live
// scene: the file's conventions (axes, units, frame rate) here, its parts in the files beside.
#include <assimp/BaseImporter.h>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <pthread.h>
#include <sys/stat.h>
#include <assimp/Importer.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>

#include "host/loaders/assimp/convert.h"
#include "host/loaders/assimp/interchange_loader.h"
#include "host/loaders/assimp/recorded_io.h"

namespace host {
namespace {
using namespace interchange;

// Where the file part of a path starts ("/" and "\" both end a folder).
size_t FileStart(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? 0 : sep + 1;
}

// ".gltf" of "models/ship.GLTF"; empty without an extension.
std::string Extension(const std::string& path) {
  const size_t start = FileStart(path), dot = path.rfind('.');
  return dot == std::string::npos || dot < start ? std::string() : Lower(path.substr(dot));
}

Format FormatOf(const std::string& extension) {
  if (extension == ".gltf" || extension == ".glb") return Format::Gltf;
  if (extension == ".fbx") return Format::Fbx;
  if (extension == ".dae" || extension == ".zae") return Format::Collada;
  if (extension == ".obj") return Format::Obj;
  if (extension == ".3ds") return Format::ThreeDs;
  return Format::Other;
}

// A number of the scene's metadata, whatever its type.
bool MetaNumber(const aiMetadata* meta, const char* key, double& out) {
  if (!meta) return false;
  for (unsigned i = 0; i < meta->mNumProperties; ++i) {
    if (std::strcmp(meta->mKeys[i].C_Str(), key) != 0) continue;
    const aiMetadataEntry& e = meta->mValues[i];
    if (!e.mData) return false;
    switch (e.mType) {
      case AI_INT32:
        out = *static_cast<const int32_t*>(e.mData);
        return true;
      case AI_UINT64:
        out = double(*static_cast<const uint64_t*>(e.mData));
        return true;
      case AI_FLOAT:
        out = *static_cast<const float*>(e.mData);
        return true;
      case AI_DOUBLE:
        out = *static_cast<const double*>(e.mData);
        return true;
      default:
        return false;
    }
  }
  return false;
}

// The rotation that stands the file's up axis (0 X, 1 Y, 2 Z; sign +1 or -1) on the host's Z.
Matrix3 TurnUp(int axis, int sign) {
  const Point3 o(0, 0, 0);
  if (axis == 0)
    return sign > 0 ? Matrix3(Point3(0, 0, 1), Point3(0, 1, 0), Point3(-1, 0, 0), o)
                    : Matrix3(Point3(0, 0, -1), Point3(0, 1, 0), Point3(1, 0, 0), o);
  if (axis == 1)
    return sign > 0 ? Matrix3(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), o)
                    : Matrix3(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), o);
  return sign > 0 ? Matrix3(1) : Matrix3(Point3(1, 0, 0), Point3(0, -1, 0), Point3(0, 0, -1), o);
}

// Assimp gives every format Y-up (it turns Z-up COLLADA and 3DS files itself) but FBX, whose
// scene stands as the file's axis settings say.
Matrix3 AxisTurn(const aiScene& ai, Format format, UpAxis up) {
  if (up == UpAxis::Z) return TurnUp(2, 1);
  if (up == UpAxis::Y || format != Format::Fbx) return TurnUp(1, 1);
  double axis = 1, sign = 1;
  MetaNumber(ai.mMetaData, "UpAxis", axis);
  MetaNumber(ai.mMetaData, "UpAxisSign", sign);
  const int a = axis == 0 || axis == 2 ? int(axis) : 1;
  return TurnUp(a, sign < 0 ? -1 : 1);
}

// The file's unit; sourceUnits (a UNITS_ value, or -1) in its place. A file without a unit is
// taken in metres, as glTF, STL and Blender's OBJ exports are written.
void SetUnits(const aiScene& ai, Format format, int sourceUnits, Scene& scene) {
  if (sourceUnits >= 0) {
    scene.unitSystem = sourceUnits;
    scene.unitOrigin = Scene::UnitOrigin::Given;
    return;
  }
  switch (format) {
    case Format::Gltf:
    case Format::Collada:  // Assimp scales COLLADA scenes to metres
      scene.unitSystem = UNITS_METERS;
      break;
    case Format::Fbx: {
      // Centimetres per file unit.
      double factor = 1;
      MetaNumber(ai.mMetaData, "UnitScaleFactor", factor);
      scene.unitSystem = UNITS_CENTIMETERS;
      if (std::isfinite(factor) && factor > 0) scene.unitScale = factor;
      break;
    }
    default:
      scene.unitSystem = UNITS_METERS;
      scene.unitOrigin = Scene::UnitOrigin::Assumed;
      break;
  }
}

// FBX's time modes with a fixed rate, and its custom rate; every other file runs at 30 frames
// per second.
void SetFrameRate(const aiScene& ai, Format format, Scene& scene) {
  if (format != Format::Fbx) return;
  static const int kRates[] = {0, 120, 100, 60, 50, 48, 30, 30, 0, 0, 25, 24, 1000};
  double mode = 0, custom = 0;
  int rate = 0;
  if (MetaNumber(ai.mMetaData, "FrameRate", mode) && mode >= 0 && mode < std::size(kRates)) rate = kRates[int(mode)];
  if (mode == 14 && MetaNumber(ai.mMetaData, "CustomFrameRate", custom) && custom >= 1 && custom <= TIME_TICKSPERSEC)
    rate = int(std::lround(custom));
  if (rate <= 0) return;
  scene.frameRate = rate;
  scene.ticksPerFrame = TIME_TICKSPERSEC / rate;
  scene.animRange = Interval(0, 100 * scene.ticksPerFrame);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File Open(const std::string& path) { return File(std::fopen(path.c_str(), "rb"), std::fclose); }

// The bytes a binary glTF or FBX file starts with, enough to know either.
constexpr size_t kHeadSize = 18;

// A binary glTF or FBX file by its first bytes, whatever its name (the files of build caches
// and downloads often have none); Other for every other file.
Format FormatOfHead(std::string_view head) {
  if (head.starts_with("glTF")) return Format::Gltf;
  if (head.starts_with("Kaydara FBX Binary")) return Format::Fbx;
  return Format::Other;
}

// The binary format of the file at path by its first bytes. Only regular files are opened.
Format BinaryFormatOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Format::Other;
  File in = Open(path);
  if (!in) return Format::Other;
  char head[kHeadSize];
  return FormatOfHead(std::string_view(head, std::fread(head, 1, sizeof head, in.get())));
}

}  // namespace

bool IsInterchangeFile(const std::string& path) {
  const std::string extension = Extension(path);
  // The formats known by name need no importer (whose making registers every reader).
  if (FormatOf(extension) != Format::Other) return true;
  if (!extension.empty() && Assimp::Importer().IsExtensionSupported(extension)) return true;
  return BinaryFormatOf(path) != Format::Other;
}

std::string InterchangeExtensionByContent(const std::string& path) {
  switch (BinaryFormatOf(path)) {
    case Format::Gltf:
      return ".glb";
    case Format::Fbx:
      return ".fbx";
    default:
      break;
  }
  // The first reader that knows the content, as Assimp asks them for a file of an unknown name.
  Assimp::Importer importer;
  for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
    const Assimp::BaseImporter* reader = importer.GetImporter(i);
    const aiImporterDesc* d = importer.GetImporterInfo(i);
    if (!reader || !d || !d->mFileExtensions || !reader->CanRead(path, importer.GetIOHandler(), true)) continue;
    std::istringstream words(d->mFileExtensions);
    if (std::string ext; words >> ext) return "." + Lower(ext);
  }
  return {};
}

std::vector<ReadableFormat> InterchangeFormats() {
  Assimp::Importer importer;
  std::vector<ReadableFormat> formats;
  for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
    const aiImporterDesc* d = importer.GetImporterInfo(i);
    if (!d || !d->mFileExtensions) continue;
    std::istringstream words(d->mFileExtensions);
    for (std::string ext; words >> ext;) formats.push_back({"*." + Lower(ext), d->mName ? d->mName : ""});
  }
  std::sort(formats.begin(), formats.end(), [](const ReadableFormat& a, const ReadableFormat& b) {
    return a.pattern != b.pattern ? a.pattern < b.pattern : a.reader < b.reader;
  });
  // One line per pattern, naming every importer that reads it.
  std::vector<ReadableFormat> joined;
  for (ReadableFormat& f : formats) {
    if (!joined.empty() && joined.back().pattern == f.pattern)
      joined.back().reader += ", " + f.reader;
    else
      joined.push_back(std::move(f));
  }
  return joined;
}

namespace {

// Reads the file on the calling thread; *values, when given, receives the count of the
// vertices and faces the file's meshes had.
std::unique_ptr<Scene> Load(const std::string& path, const LoadOptions& options, std::string* error,
                            std::string* information, size_t* values = nullptr) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return nullptr;
  };
  // A pipe, device or socket is not opened: reading one would wait for a writer, or never end.
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    return fail("not a file that can be read: a pipe, device or socket");
  // The system's reason for a file that cannot be read says more than Assimp's.
  File in = Open(path);
  if (!in) return fail(std::string("cannot open the file: ") + std::strerror(errno));
  char head[kHeadSize];
  const size_t headSize = std::fread(head, 1, sizeof head, in.get());
  if (headSize == 0 && std::ferror(in.get())) return fail(std::string("cannot read the file: ") + std::strerror(errno));
  Assimp::Importer importer;
  // Every file the reader opens or looks for is recorded (the importer owns the system).
  auto* files = new RecordedIOSystem;
  importer.SetIOHandler(files);
  // FBX pivots and geometric offsets folded into their nodes instead of helper nodes of their own.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  // A file without meshes (cameras, lights, helpers, a skeleton) stays without: no stand-in mesh
  // of bones for viewers.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  const std::string extension = Extension(path);
  const Format known = FormatOf(extension);
  const Format format = known != Format::Other ? known : FormatOfHead(std::string_view(head, headSize));
  constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_ValidateDataStructure;
  const aiScene* ai = nullptr;
  std::string bytes;
  if (known == Format::Other && format == Format::Gltf) {
    // Assimp knows a binary glTF file by its name alone: one of another name is read from memory.
    bytes.assign(head, headSize);
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) bytes.append(buffer, n);
    if (std::ferror(in.get())) return fail(std::string("cannot read the file: ") + std::strerror(errno));
    in.reset();
    ai = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "glb");
  } else {
    in.reset();  // Assimp opens the file itself
    ai = importer.ReadFile(path, 0);
  }
  // Without its stand-in mesh of bones, a skeleton's file (BVH motion) has no meshes, which the
  // check allows of scenes marked incomplete; a scene of nothing at all stays refused.
  if (ai && ai->mNumMeshes == 0 && ai->mRootNode &&
      (ai->mRootNode->mNumChildren || ai->mNumAnimations || ai->mNumCameras || ai->mNumLights))
    const_cast<aiScene*>(ai)->mFlags |= AI_SCENE_FLAGS_INCOMPLETE;
  // Checked before anything else is done with it (the steps run in Assimp's order).
  if (ai) ai = importer.ApplyPostProcessing(kSteps);
  if (!ai) {
    const std::string why = importer.GetErrorString();
    return fail(why.empty() ? "Assimp cannot read the file" : why);
  }
  if (!ai->mRootNode) return fail("the file holds no scene");
  for (unsigned i = 0; values && i < ai->mNumMeshes; ++i)
    if (ai->mMeshes[i]) *values += size_t(ai->mMeshes[i]->mNumVertices) + ai->mMeshes[i]->mNumFaces;

  const size_t start = FileStart(path);
  std::string stem = path.substr(start);
  if (!extension.empty()) stem.resize(stem.size() - extension.size());
  auto scene = std::make_unique<InterchangeScene>();
  const std::string given = std::filesystem::path(path).lexically_normal().string();
  for (auto [from, to] :
       {std::pair{&files->opened, &scene->readFiles}, std::pair{&files->missing, &scene->missingFiles}})
    for (const std::string& file : *from)
      if (std::filesystem::path(file).lexically_normal().string() != given) to->push_back(file);
  try {
    Context c(*ai, *scene, format, path.substr(0, start), stem);
    c.noteMissingTextures = options.noteMissingTextures;
    c.editable = const_cast<aiScene*>(ai);     // the importer's, which ends with this load
    c.threads = std::max(options.threads, 1);  // LoadScene gave 0 its meaning
    scene->fileName = path.substr(start);
    SetUnits(*ai, format, options.sourceUnits, *scene);
    SetFrameRate(*ai, format, *scene);
    BuildNodes(c, AxisTurn(*ai, format, options.up));
    const std::string notes = c.notes.Text();
    if (information && !notes.empty()) *information = path + ": not read as it stands: " + notes;
    scene->informationKinds = c.notes.Classes();
  } catch (const LoadError& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to load the scene");
  }
  return scene;
}

// Assimp's readers, its checks and its scene's destructor walk the node tree recursively, one
// call (some hundred bytes of stack) per level: a file whose nodes nest some ten thousand levels
// deep would overflow the stack of a main thread before the depth limit could refuse it. The
// file is read on a thread of its own whose stack is large (its pages are only taken as the
// walk goes deep), or here when no such thread can be had.
constexpr size_t kReaderStack = size_t(1) << 30;

struct Job {
  const std::string& path;
  const LoadOptions& options;
  std::string* error;
  std::string* information;
  std::unique_ptr<Scene> scene;
  std::exception_ptr failure;
  size_t values = 0;  // of the file's meshes
};

void* Run(void* job) {
  Job& j = *static_cast<Job*>(job);
  try {
    j.scene = Load(j.path, j.options, j.error, j.information, &j.values);
  } catch (...) {
    j.failure = std::current_exception();
  }
  return nullptr;
}

#ifdef __GLIBC__
// The reader's stack, made once and kept for the files after (a batch's worker reads many one
// after another): no mapping made and given back for each, its pages taken once.
std::mutex stackInUse;
void* ReaderStack() {
  // Pages below it that cannot be touched: a stack that runs over its end faults there.
  constexpr size_t kGuard = size_t(1) << 16;
  static void* const stack = []() -> void* {
    void* at = mmap(nullptr, kGuard + kReaderStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
    if (at == MAP_FAILED) return nullptr;
    if (mprotect(at, kGuard, PROT_NONE) != 0) {
      munmap(at, kGuard + kReaderStack);
      return nullptr;
    }
    return static_cast<char*>(at) + kGuard;
  }();
  return stack;
}
#endif

// Starts the reader on a thread of kReaderStack; false when none can be had.
bool StartReader(Job& job, pthread_t& reader, std::unique_lock<std::mutex>& stack) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool sized = false;
#ifdef __GLIBC__
  // The kept stack while no other reading has it, and while the address space is not limited
  // (held to a memory budget, the process has no room to keep it through the export).
  rlimit space{};
  const bool limited = getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur != RLIM_INFINITY;
  if (!limited) stack = std::unique_lock(stackInUse, std::try_to_lock);
  if (stack && ReaderStack()) sized = pthread_attr_setstack(&attributes, ReaderStack(), kReaderStack) == 0;
  if (!sized && stack) stack.unlock();
#endif
  if (!sized) sized = pthread_attr_setstacksize(&attributes, kReaderStack) == 0;
  const bool started = sized && pthread_create(&reader, &attributes, Run, &job) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

std::unique_ptr<Scene> LoadInterchangeFile(const std::string& path, const LoadOptions& options, std::string* error,
                                           std::string* information) {
  Job job{path, options, error, information, nullptr, nullptr};
  pthread_t reader;
  std::unique_lock<std::mutex> stack;
  if (!StartReader(job, reader, stack)) return Load(path, options, error, information);
  pthread_join(reader, nullptr);
  if (stack) stack.unlock();
#ifdef __GLIBC__
  // The reader's memory (Assimp's scene, freed by now) came from an arena of its thread, which the
  // export's allocations on this one would not reuse: given back, it does not add to the peak. A
  // small file's few pages stay for the next.
  constexpr size_t kTrimmedValues = 1 << 16;
  if (job.values >= kTrimmedValues) malloc_trim(0);
#endif
  if (job.failure) std::rethrow_exception(job.failure);
  return std::move(job.scene);
}

}  // namespace host
