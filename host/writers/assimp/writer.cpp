/*
 * Turns a binary glTF held in memory into a model file of another format by importing it with
 * Assimp and exporting the resulting scene. The path's extension picks the exporter from one
 * table, which also supplies the list of writable formats. Between import and export the node
 * tree's metadata is rebuilt without nesting, which has to happen before the exporter copies the
 * scene. Without Assimp the same two functions exist, but offer no formats and report an error.
 */
#include "host/writers/interchange_writer.h"

#ifdef TARVOLD_WITH_ASSIMP

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include <filesystem>
#include <memory>

namespace host {

namespace {

// Extensions are in lower case because WriteInterchangeFile lowers the path's before comparing.
// The second text is Assimp's own id for the exporter; "fbxa" is the ASCII form of FBX.
constexpr const char* kFormats[][2] = {{".obj", "obj"}, {".fbx", "fbxa"}, {".dae", "collada"}};

// Adds the entries of m to flat, those of nested metadata under "parent.key".
void Flatten(const aiMetadata& m, const std::string& prefix,
             std::vector<std::pair<std::string, aiMetadataEntry>>& flat) {
  for (unsigned i = 0; i < m.mNumProperties; ++i) {
    const std::string key = prefix + m.mKeys[i].C_Str();
    const aiMetadataEntry& e = m.mValues[i];
    if (e.mType == AI_AIMETADATA) {
      // A key "a" inside "extras" becomes "extras.a", and deeper levels add further prefixes. An
      // empty table leaves no entry.
      if (e.mData) Flatten(*static_cast<const aiMetadata*>(e.mData), key + ".", flat);
    } else {
      // Copies the type and the data pointer, not the value, so the list is good only while the
      // node's metadata lives.
      flat.emplace_back(key, e);
    }
  }
}

// Assimp's scene copy (which every export makes) aborts on nested metadata: each node's is made
// flat, one entry per key.
void FlattenMetadata(aiNode* node) {
  if (node->mMetaData) {
    std::vector<std::pair<std::string, aiMetadataEntry>> flat;
    Flatten(*node->mMetaData, "", flat);
    aiMetadata* made = aiMetadata::Alloc(unsigned(flat.size()));
    for (unsigned i = 0; i < flat.size(); ++i) {
      const aiMetadataEntry& e = flat[i].second;
      // Set takes its type from the argument, so the untyped data must be cast to match the
      // entry's tag. Types without a case keep their key with an empty string as value.
      switch (e.mType) {
        case AI_BOOL:
          made->Set(i, flat[i].first, *static_cast<bool*>(e.mData));
          break;
        case AI_INT32:
          made->Set(i, flat[i].first, *static_cast<int32_t*>(e.mData));
          break;
        case AI_UINT64:
          made->Set(i, flat[i].first, *static_cast<uint64_t*>(e.mData));
          break;
        case AI_FLOAT:
          made->Set(i, flat[i].first, *static_cast<float*>(e.mData));
          break;
        case AI_DOUBLE:
          made->Set(i, flat[i].first, *static_cast<double*>(e.mData));
          break;
        case AI_AISTRING:
          made->Set(i, flat[i].first, *static_cast<aiString*>(e.mData));
          break;
        case AI_AIVECTOR3D:
          made->Set(i, flat[i].first, *static_cast<aiVector3D*>(e.mData));
          break;
        default:
          made->Set(i, flat[i].first, aiString(""));
          break;
      }
    }
    // Freed after the copying, since the flat entries point into the old tables.
    delete node->mMetaData;
    node->mMetaData = made;
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) FlattenMetadata(node->mChildren[i]);
}

}  // namespace

std::vector<WritableFormat> WritableFormats() {
  std::vector<WritableFormat> formats;
  for (const auto& f : kFormats) formats.push_back({f[0], f[1]});
  return formats;
}

bool WriteInterchangeFile(const std::string& glb, const std::string& path, std::string& error) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Lets "Hero.FBX" match ".fbx"; the cast to unsigned char is needed because tolower is undefined
  // for negative values.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  const char* exporter = nullptr;
  for (const auto& f : kFormats)
    if (extension == f[0]) exporter = f[1];
  if (!exporter) {
    error = "Assimp writes no " + extension + " files here (.obj, .fbx, .dae)";
    return false;
  }
  Assimp::Importer importer;
  // The "glb" hint names the format, as bytes in memory have no file name to tell it.
  if (!importer.ReadFileFromMemory(glb.data(), glb.size(), aiProcess_ValidateDataStructure, "glb")) {
    error = std::string("the glTF could not be read back: ") + importer.GetErrorString();
    return false;
  }
  // Takes the scene over from the importer, which would otherwise delete it, so it can be changed
  // here and is freed on each return.
  std::unique_ptr<aiScene> scene(importer.GetOrphanedScene());
  FlattenMetadata(scene->mRootNode);
  Assimp::Exporter out;
  // The exporters write the file (and an OBJ's .mtl beside it) themselves.
  if (out.Export(scene.get(), exporter, path) != AI_SUCCESS) {
    error = std::string("Assimp could not write it: ") + out.GetErrorString();
    return false;
  }
  return true;
}

}  // namespace host

#else

namespace host {
std::vector<WritableFormat> WritableFormats() { return {}; }
bool WriteInterchangeFile(const std::string&, const std::string&, std::string& error) {
  error = "this build writes no interchange files (it is made without Assimp)";
  return false;
}
}  // namespace host

#endif
