// A model file turned back into a scene file (docs/scene-files.md) that exports to the same
// model: the records' nodes with transforms solved so that the host computes the file's floats,
// meshes with smoothing groups (or specified normals) that build the file's normals, materials
// and maps, lights, cameras, attachment points, data tags and the physics set-up.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class ZR_ModelFile;

// The scene file's document for model; notes receives one line for each thing the scene
// cannot give back as the file holds it (each names the record).
nlohmann::ordered_json SceneFromModel(const ZR_ModelFile& model, std::vector<std::string>& notes);
