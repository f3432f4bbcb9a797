// Rigid bodies of the Havok set-up (type 32): a node that a rigid-body collection lists, with the
// physical properties the physics plug-in keeps in its user properties, its world transform and,
// as child bodies, every node below it. ZR_RigidBodyList (type 33) holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "havok/list.h"
#include "records/nodetm.h"
#include "sdk/inode.h"

class ZR_RigidBodyList : public ZR_HavokList {
 public:
  ZR_RigidBodyList();
  // Converts every body and its children to the Direct3D axes.
  void ConvertToD3D();
};

class ZR_HavokRigidBody : public ZR_Object {
 public:
  ZR_HavokRigidBody();  // the defaults, for Read
  // The body of node at t, with one child body per child node (whatever its object).
  ZR_HavokRigidBody(INode* node, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own type too
  // Size stays the base's: the header carries 0.
  void ConvertToD3D();

  float mass = 0.0f;
  float elasticity = 0.3f;
  float friction = 0.3f;
  float optimizationLevel = 0.5f;
  int32_t unyielding = 0;
  int32_t simulationGeometry = 2;
  int32_t geometryProxyLength = 0;
  std::optional<std::string> geometryProxy;
  uint8_t useDisplayProxy = 0;
  uint8_t disableCollisions = 0;
  uint8_t inactive = 0;
  int32_t displayProxyLength = 0;
  std::optional<std::string> displayProxy;
  ZR_NodeTM nodeTM;  // the node's world transform
  int32_t isPlane = 0;
  int32_t numberOfChildren = 0;
  ZR_RigidBodyList children;
};

// Whether the node's object at t is the physics plane.
bool IsHavokPlane(INode* node, TimeValue t);
