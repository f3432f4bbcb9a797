// A model file as glTF 2 (.gltf with its buffer inside, or .glb), written with tinygltf: the
// scene file's nodes (their hierarchy and transforms, turned from the host's Z up to glTF's Y up),
// meshes with the file's normals, texture coordinates and vertex colours, materials with their
// diffuse colour and bitmap, lights, cameras, and attachment points and data tags as node extras
// with the key the interchange loader reads ("tarvold": "attachment" or "dataTag").
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class ZR_ModelFile;

// Whether this build writes glTF (tinygltf was found).
bool GltfWriterBuilt();

// The file's bytes for scene (SceneFromModel's document of model); binary: .glb. notes
// receives what the format does not take.
bool GltfBytes(const ZR_ModelFile& model, const nlohmann::ordered_json& scene, bool binary, std::string& bytes,
               std::vector<std::string>& notes);
