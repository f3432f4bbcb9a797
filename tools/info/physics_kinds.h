// What tarvold info says of the physics records: the world settings, the rigid-body
// collections, the constraint solvers with their constraints and the dashpots (rows of the
// record kinds' table).
#pragma once

#include <string>

#include "tools/info/record_kinds.h"

std::string WorldSummary(const ZR_Object& record, const MaterialTable& materials);
void WorldDetails(const ZR_Object& record, Json& entry);
std::string CollectionSummary(const ZR_Object& record, const MaterialTable& materials);
void CollectionDetails(const ZR_Object& record, Json& entry);
// "threshold 0.1, collection "Rig", 4 constraints"; its --json "solver" member lists the
// constraints.
std::string SolverSummary(const ZR_Object& record, const MaterialTable& materials);
void SolverDetails(const ZR_Object& record, Json& entry);
// A constraint or a dashpot: "between "A" and the world" (a dashpot adds its strength and
// damping); --json "bodies" (names or null) and a dashpot's "dashpot" member.
std::string JointSummary(const ZR_Object& record, const MaterialTable& materials);
void JointDetails(const ZR_Object& record, Json& entry);
