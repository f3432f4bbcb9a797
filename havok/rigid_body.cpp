/*
 * Builds a tree of rigid body records from a scene node and moves it to and from a stream. The
 * constructor reads the node's user properties over the defaults and makes a child body for each
 * child node, which does the same in turn. ConvertToD3D, Write and Read walk that tree by
 * alternating between a body and its list of children. The child count is held apart from the list
 * and decides whether a child list follows in the stream. Write has a binary and a text form,
 * while Read takes binary only.
 */
#include "havok/rigid_body.h"

#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"
#include "records/direct3d.h"
#include "sdk/maxconst.h"

namespace {

// Read accepts the older layouts too: version 2 added the size word, version 3 the node transform
// and version 4 the plane field. A further field needs a new version and its own test in Read.
constexpr int32_t kRigidBodyVersion = 4;
constexpr const char* kRecord = "ZR_RigidBody";
constexpr const char* kWriteError = "Error Writing ZR_HavokRigidBody Data";
// Child bodies nest as deep as the scene's nodes may (the host's loaders take 1000 levels), so
// that every file the exporter writes reads back.
constexpr int kMaxBodyDepth = 1000;

// The smallest body (version 1): type, version, name length, four floats, two integers, two
// proxy lengths, three flags and the child count.
constexpr int64_t kLeastBodyBytes = 51;

// Without memory this gives null instead of throwing, which the list's Read tests for and reports.
ZR_Object* NewRigidBody() { return new (std::nothrow) ZR_HavokRigidBody; }

// The least size adds up as 4 + 4 + 4 + 16 + 8 + 8 + 3 + 4 = 51 bytes. The last member of Kind,
// newMemberOfType, stays null, so the list leaves each body's type in the stream and the body's
// Read checks it.
constexpr ZR_HavokList::Kind kRigidBodyList = {ZRID_HAVOK_RIGIDBODY_LIST,
                                               "Error Writing ZR_RigidBodyList Data",
                                               "\nError Reading RigidBody List\n",
                                               "ERROR Reading Rigid Body\n",
                                               "rigid body",
                                               kLeastBodyBytes,
                                               NewRigidBody};

// A flag property: 1 when the key's value is non-zero; a key the node lacks leaves the flag.
void ReadFlag(INode* node, const char* key, uint8_t& flag) {
  int value = 0;
  // Compared with zero before it is narrowed to a byte; a plain cast would turn 256 into 0.
  if (node->GetUserPropInt(key, value)) flag = value != 0;
}

// A proxy name property: none when the key is missing, empty or "<None>". Each read starts from
// an empty text, so that a missing key never takes another key's value.
void ReadProxy(INode* node, const char* key, std::optional<std::string>& name, int32_t& length) {
  TSTR text;
  if (node->GetUserPropString(key, text) && !text.empty() && text != "<None>") CopyText(name, length, text);
}

}  // namespace

bool IsHavokPlane(INode* node, TimeValue t) {
  // A null node, or one that evaluates to no object, counts as not a plane.
  Object* object = node ? node->EvalWorldState(t).obj : nullptr;
  return object && object->ClassID() == HK_PLANE_CLASS_ID;
}

ZR_RigidBodyList::ZR_RigidBodyList() : ZR_HavokList(kRigidBodyList) {}

void ZR_RigidBodyList::ConvertToD3D() {
  // The cast relies on the list holding nothing but rigid bodies, which is what the constructor
  // and the list's Read append.
  for (ZR_Object* r = head; r; r = r->next) static_cast<ZR_HavokRigidBody*>(r)->ConvertToD3D();
}

ZR_HavokRigidBody::ZR_HavokRigidBody() {
  type = ZRID_HAVOK_RIGIDBODY;
  version = kRigidBodyVersion;
}

// Delegating first sets the type, version and defaults, so a null node still leaves a valid empty
// body.
ZR_HavokRigidBody::ZR_HavokRigidBody(INode* node, TimeValue t) : ZR_HavokRigidBody() {
  if (!node) return;
  nodeTM = ZR_NodeTM(node, t, false);
  SetName(node->GetName());
  // The keys must match the node's property text exactly. A property that is not found leaves the
  // default, such as 0.3 for friction.
  node->GetUserPropFloat("Mass", mass);
  node->GetUserPropFloat("Ellasticity", elasticity);
  node->GetUserPropFloat("Friction", friction);
  node->GetUserPropFloat("Optimization_Level", optimizationLevel);
  node->GetUserPropInt("Unyielding", unyielding);
  node->GetUserPropInt("Simulation_Geometry", simulationGeometry);
  ReadProxy(node, "Proxy_Geometry", geometryProxy, geometryProxyLength);
  ReadFlag(node, "Use_Display_Proxy", useDisplayProxy);
  ReadFlag(node, "Disable_Collisions", disableCollisions);
  ReadFlag(node, "Inactive", inactive);
  ReadProxy(node, "Display_Proxy", displayProxy, displayProxyLength);
  isPlane = IsHavokPlane(node, t) ? 1 : 0;
  numberOfChildren = node->NumberOfChildren();
  for (int i = 0; i < numberOfChildren; ++i) {
    // The child's constructor handles its own children, so this one loop builds the whole subtree;
    // a grandchild goes into its parent's list, not into this one.
    if (INode* child = node->GetChildNode(i)) children.Append(new ZR_HavokRigidBody(child, t));
  }
}

void ZR_HavokRigidBody::ConvertToD3D() {
  ConvertTransformToDirect3D(nodeTM);
  // Recurses through the list into every level below and ends at bodies whose list is empty.
  children.ConvertToD3D();
}

int ZR_HavokRigidBody::Write(ZR_Stream* stream) {
  // The header writer is handed the message and title itself, so a failure there returns without
  // calling fail.
  if (!ZR_WriteHeader(*this, stream, kWriteError, kAppErrorTitle)) return 0;
  auto fail = [] {
    ShowMessage(kWriteError, kAppErrorTitle);
    return 0;
  };
  if (stream->mode == Binary) {
    if (!WriteString(stream, name) || !WriteFloat(stream, mass) || !WriteFloat(stream, elasticity) ||
        !WriteFloat(stream, friction) || !WriteFloat(stream, optimizationLevel) || !WriteInt(stream, unyielding) ||
        !WriteInt(stream, simulationGeometry) || !WriteString(stream, geometryProxy) ||
        !WriteByte(stream, useDisplayProxy) || !WriteByte(stream, disableCollisions) || !WriteByte(stream, inactive) ||
        !WriteString(stream, displayProxy))
      return fail();
    nodeTM.Write(stream);
    if (!WriteInt(stream, isPlane) || !WriteInt(stream, numberOfChildren)) return fail();
    // A body without children ends at its count of 0, with no list header after it. Read relies on
    // this and returns as soon as it sees the 0.
    if (numberOfChildren != 0) children.Write(stream);
    return 1;
  }
  if (!OpenBlock(stream) || !TextLine(stream, "*NODE_NAME", name) || !FloatLine(stream, "*MASS", mass) ||
      !FloatLine(stream, "*ELASTICITY", elasticity) || !FloatLine(stream, "*FRICTION", friction) ||
      !FloatLine(stream, "*OPTIMIZATION_LEVEL", optimizationLevel) || !IntLine(stream, "*UNYIELDING", unyielding) ||
      !IntLine(stream, "*SIMULATION_GEOMETRY", simulationGeometry) ||
      !TextLine(stream, "*GEOMETRY_PROXY_NAME", geometryProxy) ||
      !IntLine(stream, "*USE_DISPLAY_PROXY", useDisplayProxy) ||
      !IntLine(stream, "*DISABLE_COLLISIONS", disableCollisions) || !IntLine(stream, "*INACTIVE", inactive) ||
      !TextLine(stream, "*DISPLAY_PROXY_NAME", displayProxy))
    return fail();
  nodeTM.Write(stream);
  // The text form spells the plane field as a word, where the binary form stores the integer.
  if (!TextLine(stream, "*HAVOK_GEO_TYPE", isPlane ? "Plane" : "Standard") ||
      !IntLine(stream, "*NUMBER_OF_CHILDREN", numberOfChildren))
    return fail();
  if (numberOfChildren != 0) children.Write(stream);
  return CloseBlock(stream) ? 1 : fail();
}

int ZR_HavokRigidBody::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  ZR_FieldReader in(stream);
  int32_t readType = 0;
  if (!in.Value(readType, "record type")) return in.Fail(kRecord);
  if (readType != ZRID_HAVOK_RIGIDBODY) return in.Fail(kRecord, "not a rigid body record");
  // Replaces the member with the version found in the stream, which the tests below use to decide
  // which fields are present.
  if (!in.Version(version, kRigidBodyVersion)) return in.Fail(kRecord, "unknown record version");
  if (version >= 2 && !in.Value(size)) return in.Fail(kRecord);
  if (!in.String(nameLength, name, "name")) return in.Fail(kRecord, "bad name");
  if (!in.Value(mass) || !in.Value(elasticity) || !in.Value(friction) || !in.Value(optimizationLevel) ||
      !in.Value(unyielding) || !in.Value(simulationGeometry))
    return in.Fail(kRecord);
  if (!in.String(geometryProxyLength, geometryProxy, "geometry proxy name")) return in.Fail(kRecord, "bad proxy name");
  if (!in.Value(useDisplayProxy) || !in.Value(disableCollisions) || !in.Value(inactive)) return in.Fail(kRecord);
  if (!in.String(displayProxyLength, displayProxy, "display proxy name")) return in.Fail(kRecord, "bad proxy name");
  if (version >= 3 && !nodeTM.Read(stream)) return in.Fail(kRecord, "bad node transform");
  // In a version 3 record the field is absent and isPlane keeps its default of 0.
  if (version >= 4 && !in.Value(isPlane)) return in.Fail(kRecord);
  if (!in.Value(numberOfChildren, "number of children")) return in.Fail(kRecord);
  if (numberOfChildren == 0) return 1;
  // Each level of children is a further Read call on the stack, so the depth has to be limited
  // before the child list is read. The object stays in scope until that read returns.
  ReadNesting nesting;
  if (nesting.TooDeep(kMaxBodyDepth)) return in.Fail(kRecord, "child bodies nested too deep");
  // A child that cannot be read has said so; every level above it would say the same.
  return children.Read(stream);
}
