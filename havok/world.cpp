#include "havok/world.h"

#include <utility>
#include <vector>

#include "format/messages.h"
#include "havok/bridge.h"
#include "havok/collection.h"
#include "havok/simulation.h"
#include "sdk/interface.h"
#include "sdk/maxconst.h"

namespace {

// The scan's tables, in their order: a node goes into the first whose class it holds.
constexpr Class_ID kHavokClasses[kHavokNodeTables] = {HK_RBCOLLECTION_CLASS_ID, HK_CLOTHCOLLECTION_CLASS_ID,
                                                      HK_SOFTCOLLECTION_CLASS_ID, HK_ROPECOLLECTION_CLASS_ID,
                                                      HK_DEFORMCOLLECTION_CLASS_ID};

// World settings utility parameter blocks and parameters.
constexpr int kWorldGravityBlock = 1;
constexpr int kWorldSettingsBlock = 3;
enum : ParamID {
  kGravity = 14,  // in the gravity block
  kIncludeDrag = 35,
  kLinearDrag = 36,
  kAngularDrag = 37,
  kTolerance = 39,
  kResolver = 40,
  kWorldScale = 41,
  kIncludeDeactivator = 47,
  kShortFrequency = 48,
  kLongFrequency = 49,
  kUpdatesPerTimeStep = 50,
  kUseFastSubspace = 53,
};

void Collect(HavokWorldInfo& info, INode* node) {
  Object* object = node->EvalWorldState(0).obj;
  if (!object) return;
  const Class_ID id = object->ClassID();
  for (int i = 0; i < kHavokNodeTables; ++i) {
    if (id == kHavokClasses[i]) {
      info.havokNodes[i].Append(1, &node);
      return;
    }
  }
}

// Every node from the root, each before its children, children in index order; a stack of its
// own, as a scene may be deep.
void Scan(HavokWorldInfo& info, INode* root) {
  std::vector<std::pair<INode*, int>> stack;  // node and its next child
  Collect(info, root);
  stack.push_back({root, 0});
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->NumberOfChildren()) {
      stack.pop_back();
      continue;
    }
    INode* child = node->GetChildNode(next++);
    if (!child) continue;
    Collect(info, child);
    stack.push_back({child, 0});
  }
}

void ReadSettings(HavokWorldInfo& info, Animatable* world) {
  if (IParamBlock2* block = world->GetParamBlock(kWorldGravityBlock)) {
    const Point3 g = block->GetPoint3(kGravity, 0, 0);
    info.gravity[0] = g.x, info.gravity[1] = g.y, info.gravity[2] = g.z;
  }
  IParamBlock2* block = world->GetParamBlock(kWorldSettingsBlock);
  if (!block) return;
  info.tolerance = block->GetFloat(kTolerance, 0, 0);
  info.worldScale = block->GetFloat(kWorldScale, 0, 0);
  info.useFastSubspace = block->GetInt(kUseFastSubspace, 0, 0) != 0;
  info.resolver = block->GetInt(kResolver, 0, 0);
  info.includeDrag = block->GetInt(kIncludeDrag, 0, 0) != 0;
  if (info.includeDrag) {
    info.linearDrag = block->GetFloat(kLinearDrag, 0, 0);
    info.angularDrag = block->GetFloat(kAngularDrag, 0, 0);
  }
  info.includeDeactivator = block->GetInt(kIncludeDeactivator, 0, 0) != 0;
  if (info.includeDeactivator) {
    info.shortFrequency = block->GetFloat(kShortFrequency, 0, 0);
    info.longFrequency = block->GetFloat(kLongFrequency, 0, 0);
  }
  info.updatesPerTimeStep = block->GetFloat(kUpdatesPerTimeStep, 0, 0);
}

}  // namespace

HavokWorldInfo::~HavokWorldInfo() {
  zfree(collisionGroups[0]);
  zfree(collisionGroups[1]);
  for (Tab<INode*>& table : havokNodes) zfree(table);
}

std::unique_ptr<HavokWorldInfo> GatherHavokWorld() {
  Interface* ip = GetCOREInterface();
  INode* root = ip ? ip->GetRootNode() : nullptr;
  if (!root) return nullptr;
  auto info = std::make_unique<HavokWorldInfo>();
  Scan(*info, root);
  // Nodes of the fifth class alone make no Havok world.
  bool any = false;
  for (int i = 0; i < kFifthHavokClass; ++i) any = any || info->havokNodes[i].Count() > 0;
  if (!any) return nullptr;

  if (Animatable* world = ip->FindUtility(UTILITY_CLASS_ID, HK_WORLD_UTILITY_CLASS_ID)) {
    ReadSettings(*info, world);
  } else {
    // The world record is still written, so that the collections keep their place after it.
    ShowMessage("Havok World settings not found!\nThe world record is written with zero settings", kInfoTitle);
  }
  info->collisionGroupCount = QueryEnabledCollisionGroups(&info->collisionGroups[0], &info->collisionGroups[1]);
  return info;
}

bool AddHavokRecords(ZR_ObjectList& objects, const HavokWorldInfo* info) {
  if (!info) return false;
  objects.AppendNew<ZR_HavokSimulation>(*info);
  const Tab<INode*>& collections = info->havokNodes[kRigidBodyCollections];
  for (int i = 0; i < collections.Count(); ++i) {
    // The host's current time, not the export's.
    Interface* ip = GetCOREInterface();
    const TimeValue t = ip ? ip->GetTime() : 0;
    // Whether the node is a collection at t; the record queries its info afresh.
    if (GetCollectionInfo(collections[i], t)) objects.AppendNew<ZR_HavokRBCollection>(collections[i], t);
  }
  return true;
}
