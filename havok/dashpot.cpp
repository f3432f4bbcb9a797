// No dashpot record is built yet: every dashpot helper yields none.
#include "havok/dashpot.h"

ZR_Object* MakeDashpotRecord(INode*, TimeValue) { return nullptr; }
