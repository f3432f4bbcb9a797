// Small interchange model files written by the tests: glTF text with its buffer inline and the
// binary glTF container.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

// RFC 4648 base64 of bytes.
std::string Base64(const std::string& bytes);

// The glTF text json with "@BUFFER@" replaced by the buffer object holding bytes as a data URI.
std::string GltfWithBuffer(std::string json, const std::string& bytes);

// One accessor of float values of a glTF mesh: semantic is its attribute name ("POSITION",
// "NORMAL", "COLOR_0", ...), or empty for one the primitive names elsewhere (a morph target).
struct GltfAccessor {
  std::string semantic;
  std::string type;  // "VEC2", "VEC3", "VEC4"
  std::vector<float> values;
};
// A glTF file of one node called name holding one mesh of one triangle list: the accessors in
// order, the first being the positions, then the indices; primitiveExtra goes into the
// primitive's JSON object (", \"targets\": [...]").
std::string OneMeshGltf(const std::string& name, const std::vector<GltfAccessor>& accessors,
                        const std::vector<uint32_t>& indices, const std::string& primitiveExtra = "");

// A glTF file of one node called name moved by translation keys: their times in seconds, and
// the three values of the translation at each.
std::string TranslationKeysGltf(const std::string& name, const std::vector<float>& times,
                                const std::vector<float>& translations);

// A binary glTF file (.glb) of the JSON text and the binary chunk.
std::string Glb(std::string json, std::string bin);

// A binary glTF file of one mesh of `triangles` separate triangles used by `instances` nodes:
// small on disk, large once exported, where every node has a mesh of its own.
std::string InstancedMeshGlb(int triangles, int instances);

// Little-endian unsigned 32-bit integers (floats: Floats of test_support.h).
std::string U32s(std::initializer_list<uint32_t> values);

// The folder of Debian's assimp-testmodels, with its separator.
std::string TestModelsDir();
// Its glTF 2, FBX, OBJ, COLLADA and 3DS models (those scripts/assimp_sweep.sh exports), relative
// to TestModelsDir() and sorted; none when the package is not installed.
std::vector<std::string> TestModelFiles();
