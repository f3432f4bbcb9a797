// The kinds of record tarvold info describes: for each record type of the model's table
// (model/record_types.h), the kind's name in --json, the summary after the record in the text
// form, and the members its --json entry adds. The summary and the members come from the row of
// its InfoKind here: a record type described like another needs nothing in this folder.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "format/object.h"
#include "records/material.h"

// The top-level materials by position, which is what a mesh's material number means.
using MaterialTable = std::vector<const ZR_Material*>;
MaterialTable TopMaterials(const ZR_MaterialList& list);

using Json = nlohmann::ordered_json;

struct RecordKind {
  int32_t type;
  const char* name;  // "geometry", "light", ...
  std::string (*summary)(const ZR_Object& record, const MaterialTable& materials);
  void (*details)(const ZR_Object& record, Json& entry);
};

// The meshes of the geometry objects, and their vertices and faces.
struct MeshTotals {
  int64_t meshes = 0, vertices = 0, faces = 0;
};
MeshTotals CountMeshes(const ZR_ObjectList& objects);

// The kind of a record type; none for a type info has no row for.
const RecordKind* FindRecordKind(int32_t type);

// A float as the text form holds it: the nearest float to its "%f" (widened). --json gives its
// floats so, so that both forms of one export print the same.
double TextFloat(float f);

// A text, or JSON null when absent.
Json TextOrNull(const std::optional<std::string>& text);
