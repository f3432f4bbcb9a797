// The Havok world of a scene: gathered once per export over the whole scene (selected or not),
// turned into records at the end of the object list, then freed by the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "format/object.h"
#include "sdk/inode.h"
#include "sdk/maxtypes.h"

// The scan's tables, by the Havok class their nodes hold.
enum HavokNodeTable {
  kRigidBodyCollections,
  kSecondHavokClass,
  kThirdHavokClass,
  kFourthHavokClass,
  kFifthHavokClass,
  kHavokNodeTables
};

struct HavokWorldInfo {
  HavokWorldInfo() = default;
  HavokWorldInfo(const HavokWorldInfo&) = delete;
  HavokWorldInfo& operator=(const HavokWorldInfo&) = delete;
  ~HavokWorldInfo();

  float gravity[3] = {};
  float worldScale = 0;
  float tolerance = 0;
  int32_t resolver = 0;
  // Depth-first pre-order of the scene, one table per class; rigid-body collections first.
  Tab<INode*> havokNodes[kHavokNodeTables];
  uint8_t includeDrag = 0;
  float linearDrag = 0;   // 0 unless includeDrag
  float angularDrag = 0;  // 0 unless includeDrag
  uint8_t includeDeactivator = 0;
  float shortFrequency = 0;  // 0 unless includeDeactivator
  float longFrequency = 0;   // 0 unless includeDeactivator
  uint8_t useFastSubspace = 0;
  float updatesPerTimeStep = 0;
  int32_t collisionGroupCount = -1;               // what the physics plug-in reports, -1 without it
  void* collisionGroups[2] = {nullptr, nullptr};  // the plug-in's buffers, not read; released here
};

// The scene's Havok set-up, read at time 0, or none when the scene holds no rigid-body
// collection and none of the next three Havok classes. Without a world settings utility the
// settings stay 0 and one "Quorvex Information" message says so.
std::unique_ptr<HavokWorldInfo> GatherHavokWorld();

// Appends the simulation record, then one record per rigid-body collection in scan order, each
// built at the host's current time. False only without info.
bool AddHavokRecords(ZR_ObjectList& objects, const HavokWorldInfo* info);
