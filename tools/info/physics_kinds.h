// What tarvold info tells of the constraint solvers, their constraints and the dashpots.
#pragma once

#include <string>

#include "tools/info/record_kinds.h"

// "threshold 0.1, collection "Rig", 4 constraints"; its --json "solver" member lists the
// constraints.
std::string SolverSummary(const ZR_Object& record, const MaterialTable& materials);
void SolverDetails(const ZR_Object& record, Json& entry);
// A constraint or a dashpot: "between "A" and the world" (a dashpot adds its strength and
// damping); --json "bodies" (names or null) and a dashpot's "dashpot" member.
std::string JointSummary(const ZR_Object& record, const MaterialTable& materials);
void JointDetails(const ZR_Object& record, Json& entry);
