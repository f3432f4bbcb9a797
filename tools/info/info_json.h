// tarvold info --json: the summary of model files as one JSON document. The schema is described
// in docs/exporting.md ("tarvold info --json").
#pragma once

#include <string>

#include "model/model_file.h"
#include "tools/info/record_kinds.h"

constexpr int kInfoSchemaVersion = 1;

// The entry of a model file that was read.
Json ModelJson(const std::string& path, const ZR_ModelFile& model);
// The entry of a file that could not be read.
Json UnreadableJson(const std::string& path, const std::string& error);
// The document: {"schemaVersion": 1, "files": [entries]}, as text ending in a line break. Texts
// that are not UTF-8 have their bad bytes replaced by U+FFFD.
std::string InfoDocument(const Json& files);
