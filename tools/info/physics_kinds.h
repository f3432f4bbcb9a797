// What tarvold info says of the physics records: the world settings and the rigid-body
// collections (rows of the record kinds' table).
#pragma once

#include <string>

#include "tools/info/record_kinds.h"

std::string WorldSummary(const ZR_Object& record, const MaterialTable& materials);
void WorldDetails(const ZR_Object& record, Json& entry);
std::string CollectionSummary(const ZR_Object& record, const MaterialTable& materials);
void CollectionDetails(const ZR_Object& record, Json& entry);
