// The Havok world of a scene: gathered once per export over the whole scene (selected or not),
// turned into records at the end of the object list, then freed by the caller.
#pragma once

#include "format/object.h"

struct HavokWorldInfo {};

// The scene's Havok set-up, or none when the scene holds no Havok objects.
HavokWorldInfo* GatherHavokWorld();
// Appends the simulation record and one record per rigid-body collection.
void AddHavokRecords(ZR_ObjectList& objects, HavokWorldInfo* info);
// Releases info with all of its tables; none is allowed.
void FreeHavokWorld(HavokWorldInfo* info);
