// No physics records are built yet: a scene never reports a Havok world.
#include "havok/world.h"

HavokWorldInfo* GatherHavokWorld() { return nullptr; }

void AddHavokRecords(ZR_ObjectList&, HavokWorldInfo*) {}

void FreeHavokWorld(HavokWorldInfo* info) { delete info; }
