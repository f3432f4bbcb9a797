/*
 * Makes records with known contents for tests that run over the record types, as one table,
 * kSamples, that pairs a type id with its labels, its flags and two functions. The functions build
 * a new record at each call, one filled and one default-constructed, so a test may change what it
 * gets without touching the next. Small helpers fill the parts that several records share, such as
 * transforms, joints and rigid bodies, and larger samples are put together from smaller ones.
 * Callers reach the table through RecordSamples or FindRecordSample, and nothing is allocated
 * until they call one of a row's functions.
 */
#include "tests/support/record_samples.h"

#include <string>

#include "format/messages.h"
#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/rigid_body.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "records/camera.h"
#include "records/common.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/material.h"
#include "records/mesh.h"
#include "records/nodetm.h"
#include "records/scene.h"
#include "records/texture.h"
#include "records/userdata.h"
#include "tests/support/records_material_samples.h"

namespace {

// A transform named name: the axes scaled by 2, 3 and 4, translated by (x, -5, 2.5).
void Place(ZR_NodeTM& tm, const char* name, float x = 1) {
  tm.SetName(name);
  // Only the diagonal and the last row are written; the other elements keep what the record's
  // constructor gave them. The factors and offsets all differ for the default x, so swapped
  // elements show.
  tm.tm[0][0] = 2, tm.tm[1][1] = 3, tm.tm[2][2] = 4;
  tm.tm[3][0] = x, tm.tm[3][1] = -5, tm.tm[3][2] = 2.5f;
}

void SetText(std::optional<std::string>& text, int32_t& length, const char* value) { CopyText(text, length, value); }

// Each instantiation is a plain function with the signature of RecordSample::empty, so the table
// can store its address.
template <class Record>
std::unique_ptr<ZR_Object> Empty() {
  return std::make_unique<Record>();
}

std::unique_ptr<ZR_Object> NodeTM() {
  auto r = std::make_unique<ZR_NodeTM>();
  Place(*r, "Box01");
  return r;
}

std::unique_ptr<ZR_Object> Mesh() {
  auto r = std::make_unique<ZR_Mesh>();
  FillTriangle(*r);
  // Set here and not in FillTriangle, so the mesh inside the GeoObject sample keeps its default.
  r->backfaceCull = 1;
  return r;
}

std::unique_ptr<ZR_Object> GeoObject() {
  auto r = std::make_unique<ZR_GeoObject>();
  r->SetName("Box01");
  SetText(r->parentName, r->parentNameLength, "Group01");
  r->shadeVertexColors = 1;
  Place(r->nodeTM, "Box01");
  FillTriangle(r->mesh);
  return r;
}

// Named name, with a target named name.Target.
void Target(ZR_TargetedNode& r, const std::string& name) {
  r.SetName(name.c_str());
  Place(r.nodeTM, name.c_str());
  r.hasTarget = 1;
  // x is 7 here against the default 1 for the node, so the two transforms differ in translation as
  // well as in name.
  Place(r.targetTM, (name + ".Target").c_str(), 7);
}

std::unique_ptr<ZR_Object> Camera() {
  auto r = std::make_unique<ZR_Camera>();
  Target(*r, "Cam01");
  r->manualClip = 1;
  r->hither = 1.5f;
  r->yon = 1000;
  r->nearRange = 2;
  r->farRange = 500.25f;
  r->fov = 0.785398f;
  r->targetDistance = 160;
  return r;
}

std::unique_ptr<ZR_Object> Light() {
  auto r = std::make_unique<ZR_Light>();
  Target(*r, "Spot01");
  r->lightType = 1;
  r->shadows = 2;
  r->useLight = 1;
  r->spotShape = 1;
  r->color = 0x4080ff;
  r->intensity = 1.5f;
  r->aspect = 1.25f;
  r->hotspot = 43;
  r->falloff = 45;
  r->attenStart = 10;
  r->attenEnd = 100.5f;
  r->targetDistance = 240;
  r->useFarAttenuation = 1;
  return r;
}

// Serves any record with SetName, nodeTM, userData and userDataLength. The text is 21 characters
// with a CR LF in the middle, so it also covers line ends inside a string.
template <class Record>
std::unique_ptr<ZR_Object> UserData() {
  auto r = std::make_unique<Record>();
  r->SetName("Hook");
  Place(r->nodeTM, "Hook");
  SetText(r->userData, r->userDataLength, "mass = 2\r\nkind = hook");
  return r;
}

std::unique_ptr<ZR_Object> Simulation() {
  auto r = std::make_unique<ZR_HavokSimulation>();
  r->SetName("World");
  r->gravity[0] = 0.5f, r->gravity[1] = -9.8f, r->gravity[2] = 1.25f;
  r->worldScale = 2;
  r->tolerance = 0.125f;
  r->resolver = 3;
  r->includeDrag = 1;
  r->linearDrag = 0.25f;
  r->angularDrag = 0.75f;
  r->includeDeactivator = 1;
  r->shortFrequency = 4;
  r->longFrequency = 8;
  r->useFastSubspace = 1;
  r->updatesPerTimeStep = 3;
  r->collisionPairCount = 2;
  return r;
}

// Sets what the sample bodies have in common; x goes to the transform's translation and tells them
// apart. isPlane, children and numberOfChildren are left to the caller.
void FillBody(ZR_HavokRigidBody& b, const char* name, float x) {
  b.SetName(name);
  b.mass = 12.5f;
  b.elasticity = 0.25f;
  b.friction = 0.75f;
  b.optimizationLevel = 0.5f;
  b.unyielding = 1;
  b.simulationGeometry = 3;
  SetText(b.geometryProxy, b.geometryProxyLength, "Proxy01");
  b.useDisplayProxy = 1;
  b.disableCollisions = 1;
  b.inactive = 1;
  SetText(b.displayProxy, b.displayProxyLength, "Shown01");
  Place(b.nodeTM, name, x);
}

// A body with two child bodies, the first with one of its own.
std::unique_ptr<ZR_HavokRigidBody> BodyWithChildren() {
  auto body = std::make_unique<ZR_HavokRigidBody>();
  FillBody(*body, "Chassis", 1);
  auto* wheel = new ZR_HavokRigidBody;
  FillBody(*wheel, "Wheel", 3);
  auto* hub = new ZR_HavokRigidBody;
  FillBody(*hub, "Hub", 4);
  hub->isPlane = 1;
  wheel->children.Append(hub);
  // The count is a field beside the list and is set by hand, so it has to follow the Append calls:
  // 1 for Wheel and 2 for Chassis, where the grandchild Hub is not counted.
  wheel->numberOfChildren = 1;
  auto* door = new ZR_HavokRigidBody;
  FillBody(*door, "Door", 5);
  body->children.Append(wheel);
  body->children.Append(door);
  body->numberOfChildren = 2;
  return body;
}

// The table needs a function that returns a pointer to ZR_Object. BodyWithChildren returns the
// derived type, and function pointers do not convert between the two, so this wrapper converts the
// result.
std::unique_ptr<ZR_Object> RigidBody() { return BodyWithChildren(); }

std::unique_ptr<ZR_Object> Collection() {
  auto r = std::make_unique<ZR_HavokRBCollection>();
  r->SetName("Rig");
  r->solverType = 2;
  // Append takes a raw pointer, so release gives up the unique_ptr's hold; otherwise the body
  // would be deleted at the end of this statement while the list still pointed to it.
  r->rigidBodies.Append(BodyWithChildren().release());
  auto* pair = new ZR_HavokCollisionPair;
  // The pair refers to bodies by name, here to Chassis and its child Wheel from the tree appended
  // above.
  SetText(pair->firstName, pair->firstNameLength, "Chassis");
  SetText(pair->secondName, pair->secondNameLength, "Wheel");
  r->disabledPairs.Append(pair);
  r->pairCount = 1;
  return r;
}

// The part that constraints and dashpots share.
void FillJoint(ZR_HavokJoint& j, const char* name) {
  j.SetName(name);
  Place(j.nodeTM, name);
  // The same two names that BodyWithChildren gives its root and its first child.
  SetText(j.body1Name, j.body1NameLength, "Chassis");
  SetText(j.body2Name, j.body2NameLength, "Wheel");
}

// Fills count values in steps of 0.5, so neighbours always differ: count 3 and first -2 give -2,
// -1.5, -1.
void SetFloats(float* values, int count, float first) {
  for (int i = 0; i < count; ++i) values[i] = first + 0.5f * float(i);
}

// Returns a raw pointer, as the other New functions do, because the result goes either into the
// solver's list or through Owned into a unique_ptr.
ZR_HavokPtToPt* NewPtToPt() {
  auto* r = new ZR_HavokPtToPt;
  FillJoint(*r, "Pin");
  SetFloats(r->point1, 3, 1);
  SetFloats(r->point2, 3, -2);
  return r;
}

ZR_HavokLimitedPtToPt* NewLimitedPtToPt() {
  auto* r = new ZR_HavokLimitedPtToPt;
  FillJoint(*r, "Knee");
  // The two-dimensional array is filled as one run of 12 floats in storage order: 1 to 6.5 here,
  // and -3 to 2.5 for the second transform.
  SetFloats(&r->endTransform1[0][0], 12, 1);
  SetFloats(&r->endTransform2[0][0], 12, -3);
  // A step of 0.5 keeps the first limit below the second: -0.5 and 0, then -0.25 and 0.25, then
  // -0.75 and -0.25.
  SetFloats(r->twistLimits, 2, -0.5f);
  SetFloats(r->parallelLimits, 2, -0.25f);
  SetFloats(r->perpendicularLimits, 2, -0.75f);
  return r;
}

ZR_HavokWheelConstraint* NewWheel() {
  auto* r = new ZR_HavokWheelConstraint;
  FillJoint(*r, "Axle");
  SetFloats(r->point, 3, 1);
  // Gives (0, 0.5, 1), and the suspension axis becomes (-1, -0.5, 0); neither has unit length.
  SetFloats(r->spinAxis, 3, 0);
  SetFloats(r->suspensionAxis, 3, -1);
  SetFloats(r->suspensionLimits, 2, -0.5f);
  r->suspensionFriction = 0.25f;
  r->angularSpeed = 6;
  r->gain = 0.125f;
  return r;
}

ZR_HavokHingeConstraint* NewHinge() {
  auto* r = new ZR_HavokHingeConstraint;
  FillJoint(*r, "Door");
  SetFloats(r->point, 3, 2);
  SetFloats(r->spinAxis, 3, 0);
  r->isLimited = 1;
  r->friction = 0.5f;
  SetFloats(r->angleLimits, 2, -1);
  return r;
}

// Takes the New function as a template argument, since a plain function pointer in the table has
// no room for a captured one. Each instantiation wraps the raw record in a unique_ptr to the base
// class.
template <auto make>
std::unique_ptr<ZR_Object> Owned() {
  return std::unique_ptr<ZR_Object>(make());
}

// A solver with one constraint of each kind.
std::unique_ptr<ZR_Object> Solver() {
  auto r = std::make_unique<ZR_HavokConstraintSolver>();
  r->SetName("Solver");
  r->threshold = 0.5f;
  // The name that the Collection sample carries.
  SetText(r->collectionName, r->collectionNameLength, "Rig");
  r->constraints.Append(NewPtToPt());
  r->constraints.Append(NewLimitedPtToPt());
  r->constraints.Append(NewWheel());
  r->constraints.Append(NewHinge());
  return r;
}

void FillDashpot(ZR_HavokDashpot& d, const char* name) {
  FillJoint(d, name);
  d.strength = 7;
  d.damping = 0.5f;
  d.allowInterpenetrations = 1;
}

std::unique_ptr<ZR_Object> LinearDashpot() {
  auto r = std::make_unique<ZR_HavokLinearDashpot>();
  FillDashpot(*r, "Spring");
  SetFloats(r->point1, 3, 1);
  SetFloats(r->point2, 3, -1);
  return r;
}

std::unique_ptr<ZR_Object> AngularDashpot() {
  auto r = std::make_unique<ZR_HavokAngularDashpot>();
  FillDashpot(*r, "Twist");
  // Four components of size 0.5 have squares that sum to 1, so the rotation has unit length, and
  // the one negative sign shows a changed order.
  r->rotation[0] = 0.5f, r->rotation[1] = -0.5f, r->rotation[2] = 0.5f, r->rotation[3] = 0.5f;
  return r;
}

// Without sub-maps: a map whose sub-map list fails keeps what it read and leaves the failure
// to the stream (and so to the reader of the file), which the material's sample shows.
std::unique_ptr<ZR_Object> Texture() { return std::unique_ptr<ZR_Object>(WoodTexture()); }

// A material whose map has a sub-map, with a sub-material.
std::unique_ptr<ZR_Object> Material() {
  std::unique_ptr<ZR_Material> m(WoodMaterial());
  // head is the map that WoodMaterial appended, so the cast to ZR_Texture and the dereference rely
  // on that function adding a texture first.
  static_cast<ZR_Texture*>(m->textures.head)->textures.Append(WoodTexture());
  ZR_Material* sub = WoodMaterial();
  // The sub-material is a second full WoodMaterial with its own bitmap; only the name sets it
  // apart from its parent.
  sub->SetName("Chrome");
  m->subMaterials.Append(sub);
  return m;
}

std::unique_ptr<ZR_Object> Scene() {
  auto r = std::make_unique<ZR_Scene>();
  SetText(r->fileName, r->fileNameLength, "C:\\scenes\\car.max");
  r->firstFrame = 5;
  r->lastFrame = 20;
  r->frameSpeed = 30;
  r->ticksPerFrame = 160;
  r->background = 0xFF4080;
  r->ambient = 0x203040;
  return r;
}

// The two captions used in the writeTitle column: the Havok rows take kApplication, the others
// kQuorvex.
constexpr const char* kQuorvex = kErrorTitle;
constexpr const char* kApplication = kAppErrorTitle;

// The two flags are readsItsType and sizeWordIsPayload, in that order. HavokSimulation is the only
// Havok row with the second one true. The last two columns are the filled and the empty function;
// a new record type needs both.
const RecordSample kSamples[] = {
    {ZRID_GEOMOBJECT, "GeoObject", "ZR_GeoObject", kQuorvex, false, true, GeoObject, Empty<ZR_GeoObject>},
    {ZRID_CAMERA, "Camera", "ZR_Camera", kQuorvex, false, true, Camera, Empty<ZR_Camera>},
    {ZRID_LIGHT, "Light", "ZR_Light", kQuorvex, false, true, Light, Empty<ZR_Light>},
    {ZRID_ATTACHMENTPT, "AttachmentPt", "ZR_AttachmentPt", kQuorvex, false, true, UserData<ZR_AttachmentPt>,
     Empty<ZR_AttachmentPt>},
    {ZRID_DATA_TAG, "DataTag", "ZR_DataTag", kQuorvex, false, true, UserData<ZR_DataTag>, Empty<ZR_DataTag>},
    {ZRID_HAVOK_SIMOBJECT, "HavokSimulation", "ZR_HavokSimulation", kApplication, false, true, Simulation,
     Empty<ZR_HavokSimulation>},
    {ZRID_HAVOK_RBCOLLECTION, "HavokRBCollection", "ZR_HavokRBCollection", kApplication, false, false, Collection,
     Empty<ZR_HavokRBCollection>},
    {ZRID_HAVOK_CONSTRAINTSOLVER, "HavokConstraintSolver", "ZR_HavokConstraintSolver", kApplication, false, false,
     Solver, Empty<ZR_HavokConstraintSolver>},
    {ZRID_HAVOK_POINTTOPOINT, "HavokPtToPt", "ZR_HavokPtToPt", kApplication, false, false, Owned<NewPtToPt>,
     Empty<ZR_HavokPtToPt>},
    {ZRID_HAVOK_LIMITEDPTTOPT, "HavokLimitedPtToPt", "ZR_HavokLimitedPtToPt", kApplication, false, false,
     Owned<NewLimitedPtToPt>, Empty<ZR_HavokLimitedPtToPt>},
    {ZRID_HAVOK_WHEEL_CONSTRAINT, "HavokWheelConstraint", "ZR_HavokWheelConstraint", kApplication, false, false,
     Owned<NewWheel>, Empty<ZR_HavokWheelConstraint>},
    {ZRID_HAVOK_HINGE_CONSTRAINT, "HavokHingeConstraint", "ZR_HavokHingeConstraint", kApplication, false, false,
     Owned<NewHinge>, Empty<ZR_HavokHingeConstraint>},
    {ZRID_HAVOK_LINEAR_DASHPOT, "HavokLinearDashpot", "ZR_HavokLinearDashpot", kApplication, false, false,
     LinearDashpot, Empty<ZR_HavokLinearDashpot>},
    {ZRID_HAVOK_ANGULAR_DASHPOT, "HavokAngularDashpot", "ZR_HavokAngularDashpot", kApplication, false, false,
     AngularDashpot, Empty<ZR_HavokAngularDashpot>},
    // Records that others hold or that stand outside the object list.
    {ZRID_SCENE, "Scene", "ZR_Scene", kQuorvex, false, true, Scene, Empty<ZR_Scene>},
    {ZRID_NODE_TM, "NodeTM", "ZR_NodeTM", kQuorvex, true, true, NodeTM, Empty<ZR_NodeTM>},
    {ZRID_MESH, "Mesh", "ZR_Mesh", kQuorvex, true, true, Mesh, Empty<ZR_Mesh>},
    {ZRID_MATERIAL, "Material", "ZR_Material", kQuorvex, true, true, Material, Empty<ZR_Material>},
    {ZRID_TEXTURE, "Texture", "ZR_Texture", kQuorvex, true, true, Texture, Empty<ZR_Texture>},
    {ZRID_HAVOK_RIGIDBODY, "HavokRigidBody", "ZR_HavokRigidBody", kApplication, true, false, RigidBody,
     Empty<ZR_HavokRigidBody>},
};

}  // namespace

// Sizes have to agree with the counts: 3 vertices take 9 floats, the single face takes 4 integers
// in faces but 3 in texFaces. The parts are assigned, not appended, so filling a mesh twice gives
// the same result. backfaceCull is not touched.
void FillTriangle(ZR_Mesh& m) {
  m.vertexCount = 3;
  m.faceCount = 1;
  m.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  m.faces = {0, 1, 2, 3};
  m.texVertexCount = 3;
  m.texVertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  m.texFaces = {0, 1, 2};
  m.channels = {ZR_MapChannel{1, 5, 2, 0, 1, 0, 0}};
  m.channelVertexTotal = 2;
  m.channelVertices = {0.5f, 0.5f, 0, 0.25f, 0.75f, 0};
  m.channelFaceTotal = 1;
  // Channel 5 has only two vertices (6 floats), so the third corner repeats index 1. In the same
  // way all three colour corners use index 0, the only colour there is.
  m.channelFaces = {0, 1, 1};
  m.colorVertexCount = 1;
  m.colorVertices = {1, 0, 0.5f};
  m.colorFaces = {0, 0, 0};
  m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  m.materialRef = 2;
}

// The span views the static table, so it stays valid for the whole run and must not outlive
// nothing else.
std::span<const RecordSample> RecordSamples() { return kSamples; }

const RecordSample* FindRecordSample(int32_t type) {
  // Iterates by reference, so the address returned is that of the table's row and not of a copy
  // that ends with the loop.
  for (const RecordSample& s : kSamples)
    if (s.type == type) return &s;
  return nullptr;
}
