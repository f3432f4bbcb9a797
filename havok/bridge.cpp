#include "havok/bridge.h"

#include <algorithm>

#include "win32/exports.h"
#include "win32/windows.h"

namespace {

using EnabledCollisionGroupsFn = int (*)(void**, void**);
using DisabledPairsInfoFn = int (*)(INode*, Tab<INode*>*, Tab<INode*>*);

// The export of the physics module, or none when the module or the export is missing.
template <class Fn>
Fn HavokExport(const char* name) {
  HMODULE module = LoadLibraryA(kHavokModule);
  if (!module) return nullptr;
  return ExportOf<Fn>(module, name);
}

}  // namespace

int QueryEnabledCollisionGroups(void** buffer1, void** buffer2) {
  auto groups = HavokExport<EnabledCollisionGroupsFn>("GetEnabledCollisionGroups");
  return groups ? groups(buffer1, buffer2) : -1;
}

int QueryDisabledPairs(INode* collection, Tab<INode*>& first, Tab<INode*>& second) {
  auto pairs = HavokExport<DisabledPairsInfoFn>("GetDisabledPairsInfo");
  if (!pairs) return -1;
  // Entries past the tables' ends are not there to read, whatever the plug-in says.
  return std::min({pairs(collection, &first, &second), first.Count(), second.Count()});
}
