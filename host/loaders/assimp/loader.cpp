// Interchange model files (glTF, FBX, OBJ, COLLADA, 3DS and the rest Assimp reads) into a live
// scene: the file's conventions (axes, units, frame rate) here, its parts in the files beside.
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "host/loaders/assimp/convert.h"
#include "host/loaders/assimp/interchange_loader.h"

namespace host {
namespace {
using namespace interchange;

std::string Lower(std::string s) {
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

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
      case AI_INT32: out = *static_cast<const int32_t*>(e.mData); return true;
      case AI_UINT64: out = double(*static_cast<const uint64_t*>(e.mData)); return true;
      case AI_FLOAT: out = *static_cast<const float*>(e.mData); return true;
      case AI_DOUBLE: out = *static_cast<const double*>(e.mData); return true;
      default: return false;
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

void SetUnits(const aiScene& ai, Format format, Scene& scene) {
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
      break;  // unitless: the host's default unit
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

}  // namespace

bool IsInterchangeFile(const std::string& path) {
  const std::string extension = Extension(path);
  return !extension.empty() && Assimp::Importer().IsExtensionSupported(extension);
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

std::unique_ptr<Scene> LoadInterchangeFile(const std::string& path, const LoadOptions& options, std::string* error,
                                           std::string* information) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return nullptr;
  };
  // The system's reason for a file that cannot be read says more than Assimp's.
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) return fail(std::string("cannot open the file: ") + std::strerror(errno));
    char byte;
    if (std::fread(&byte, 1, 1, in.get()) == 0 && std::ferror(in.get()))
      return fail(std::string("cannot read the file: ") + std::strerror(errno));
  }
  Assimp::Importer importer;
  // FBX pivots and geometric offsets folded into their nodes instead of helper nodes of their own.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  const aiScene* ai = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_ValidateDataStructure);
  if (!ai) {
    const std::string why = importer.GetErrorString();
    return fail(why.empty() ? "Assimp cannot read the file" : why);
  }
  if (!ai->mRootNode) return fail("the file holds no scene");

  const std::string extension = Extension(path);
  const Format format = FormatOf(extension);
  const size_t start = FileStart(path);
  std::string stem = path.substr(start);
  if (!extension.empty()) stem.resize(stem.size() - extension.size());
  auto scene = std::make_unique<InterchangeScene>();
  try {
    Context c(*ai, *scene, format, path.substr(0, start), stem);
    scene->fileName = path.substr(start);
    SetUnits(*ai, format, *scene);
    SetFrameRate(*ai, format, *scene);
    BuildNodes(c, AxisTurn(*ai, format, options.up));
    const std::string notes = c.notes.Text();
    if (information && !notes.empty()) *information = path + ": not read as it stands: " + notes;
  } catch (const LoadError& e) {
    return fail(e.what());
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to load the scene");
  }
  return scene;
}

}  // namespace host
