// The host's choice of a loader for an input file: the scene-file loader for *.scene.json and
// every name Assimp does not read, the interchange loader for the rest and for binary glTF and
// FBX files of any name.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "host/scene/scene.h"
#include "host/scene_api.h"
#ifdef TARVOLD_WITH_ASSIMP
#include "host/loaders/assimp/interchange_loader.h"
#endif

namespace host {
namespace {
#ifndef TARVOLD_WITH_ASSIMP
// Model files a build with Assimp reads: without it they are named as such, not read as scene
// files (which would fail on their first byte or key).
bool HasInterchangeExtension(const std::string& path) {
  const size_t dot = path.find_last_of("./\\");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view known :
       {"gltf", "glb", "fbx", "obj", "dae", "3ds", "blend", "ply", "stl", "x", "lwo", "ase", "ms3d", "md5mesh"})
    if (ext == known) return true;
  return false;
}
#endif
}  // namespace

bool UsesInterchangeLoader(const std::string& path) {
#ifdef TARVOLD_WITH_ASSIMP
  return !path.ends_with(".scene.json") && IsInterchangeFile(path);
#else
  (void)path;
  return false;
#endif
}

std::string InterchangeExtensionOf(const std::string& path) {
#ifdef TARVOLD_WITH_ASSIMP
  return InterchangeExtensionByContent(path);
#else
  (void)path;
  return {};
#endif
}

namespace {
// The unit options over what the loader made of the file's unit.
std::unique_ptr<Scene> WithUnits(std::unique_ptr<Scene> scene, const LoadOptions& options) {
  if (!scene) return scene;
  if (options.sourceUnits >= 0 && scene->unitOrigin != Scene::UnitOrigin::Given) {
    scene->unitSystem = options.sourceUnits;
    scene->unitScale = 1.0;
    scene->unitOrigin = Scene::UnitOrigin::Given;
  }
  scene->unitScale *= options.scale;
  return scene;
}
// The first character of the file that is no blank (or byte order mark), EOF when none.
int FirstCharacter(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return EOF;
  int c;
  while ((c = std::fgetc(in)) == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xEF || c == 0xBB || c == 0xBF) {
  }
  std::fclose(in);
  return c;
}

// Why the file is none that LoadScene reads: a file whose name Assimp does not know is a scene
// file only when it holds JSON text (its first character that is no blank is "{"). Empty when
// it may be one, or cannot be read (the scene file loader says why).
std::string NotReadable(const std::string& path) {
  if (path.ends_with(".scene.json")) return {};
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  std::fclose(in);
  if (FirstCharacter(path) == '{') return {};
  const size_t start = path.find_last_of("/\\") + 1, dot = path.rfind('.');
  const std::string extension = dot != std::string::npos && dot >= start ? path.substr(dot) : std::string();
  return path +
         ": not a file tarvold export reads: not a scene file (a JSON text) and not a model file of a "
         "format it reads" +
         (extension.empty() ? std::string() : " (" + extension + " files are none)") + "; tarvold formats lists them";
}

}  // namespace

std::unique_ptr<Scene> LoadScene(const std::string& path, const LoadOptions& asked, std::string* error,
                                 std::string* information) {
  if (information) information->clear();
  LoadOptions options = asked;
  if (options.threads <= 0) options.threads = int(std::max(1u, std::thread::hardware_concurrency()));
#ifdef TARVOLD_WITH_ASSIMP
  if (UsesInterchangeLoader(path)) return WithUnits(LoadInterchangeFile(path, options, error, information), options);
#else
  if (HasInterchangeExtension(path)) {
    if (error)
      *error =
          path + ": this build reads scene files only: it is made without Assimp, which reads interchange model files";
    return nullptr;
  }
#endif
  if (const std::string why = NotReadable(path); !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  return WithUnits(LoadSceneFile(path, error, options.threads), options);
}

std::vector<ReadableFormat> ReadableFormats() {
#ifdef TARVOLD_WITH_ASSIMP
  std::vector<ReadableFormat> formats{{"*.scene.json",
                                       "scene file (docs/scene-files.md); also any other name not listed here, "
                                       "unless the file is binary glTF or FBX"}};
  for (ReadableFormat& f : InterchangeFormats()) formats.push_back(std::move(f));
  return formats;
#else
  return {{"*.scene.json",
           "scene file (docs/scene-files.md), whatever the name; this build is made without Assimp "
           "and reads no interchange model files"}};
#endif
}

}  // namespace host
