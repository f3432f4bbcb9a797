// Rigid-body collections (type 31): helper nodes that group rigid bodies, with the pairs of
// bodies whose collisions the physics plug-in disables (pairs of type 50 in a list of type 51).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "havok/list.h"
#include "havok/rigid_body.h"
#include "sdk/inode.h"
#include "sdk/maxtypes.h"

struct HavokCollectionInfo {
  HavokCollectionInfo() = default;
  HavokCollectionInfo(const HavokCollectionInfo&) = delete;
  HavokCollectionInfo& operator=(const HavokCollectionInfo&) = delete;
  ~HavokCollectionInfo();

  Tab<INode*> bodies;  // in the order of the collection's table; entries may be empty
  int32_t solverType = 0;
  int32_t pairCount = -1;                 // what the physics plug-in reports, -1 without it
  Tab<INode*> firstBodies, secondBodies;  // pair i is (firstBodies[i], secondBodies[i])
};

// The collection's bodies, solver type and disabled pairs at t, or none when the node's object
// is not a rigid-body collection.
std::unique_ptr<HavokCollectionInfo> GetCollectionInfo(INode* node, TimeValue t);

// Two bodies whose mutual collisions are disabled. It writes no record header of its own.
class ZR_HavokCollisionPair : public ZR_Object {
 public:
  ZR_HavokCollisionPair();  // for Read
  // Either node may be missing: that name is then absent.
  ZR_HavokCollisionPair(INode* first, INode* second);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;

  int32_t firstNameLength = 0;
  std::optional<std::string> firstName;
  int32_t secondNameLength = 0;
  std::optional<std::string> secondName;
};

class ZR_HavokCollisionPairList : public ZR_HavokList {
 public:
  ZR_HavokCollisionPairList();
};

class ZR_HavokRBCollection : public ZR_Object {
 public:
  ZR_HavokRBCollection();  // for Read
  // The collection node at t, queried afresh; a node that is not a collection gives no bodies,
  // no pairs, pair count and solver type 0.
  ZR_HavokRBCollection(INode* node, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  // Size stays the base's: the header carries 0.
  // Converts the transforms of the bodies and of all their children to the Direct3D axes.
  void ConvertToD3D() { rigidBodies.ConvertToD3D(); }

  int32_t pairCount = 0;
  int32_t solverType = 0;
  ZR_RigidBodyList rigidBodies;
  ZR_HavokCollisionPairList disabledPairs;
};
