// The two facts of the physics set-up that only the physics plug-in knows, asked of its module
// "havokplugins.dlu" at each use. The module is loaded by name and never released.
#pragma once

#include "sdk/inode.h"
#include "sdk/maxtypes.h"

constexpr const char* kHavokModule = "havokplugins.dlu";

// "GetEnabledCollisionGroups": the count of enabled collision groups, or -1 when the module or
// its export is missing (then nothing is called). The plug-in may hand back two buffers, which
// the caller releases with zfree whatever the result.
int QueryEnabledCollisionGroups(void** buffer1, void** buffer2);

// "GetDisabledPairsInfo": the number n of disabled collision pairs of a collection; entry i of
// first and of second are the two bodies of pair i. -1 when the module or its export is
// missing. A count beyond what the tables hold is cut to it, so that entries 0 to n - 1 of
// both are always there. The caller releases both tables with zfree whatever the result.
int QueryDisabledPairs(INode* collection, Tab<INode*>& first, Tab<INode*>& second);
