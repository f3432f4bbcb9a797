// Dashpot helpers: a linear or an angular dashpot record, whichever the helper describes.
#pragma once

#include "format/object.h"
#include "sdk/inode.h"

// A new dashpot record for the helper node at t, or none when the helper gives no values.
ZR_Object* MakeDashpotRecord(INode* helperNode, TimeValue t);
