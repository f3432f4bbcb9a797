/*
 * Maps each record type id to a name, a factory, a Direct3D conversion and an info kind, all held
 * in one constant table. A caller looks up the row by id, creates an empty record through its
 * factory and, once the record is filled, passes it to the same row's conversion. The conversions
 * take the base class and cast down themselves, so they all fit one function pointer type, and
 * they change the record in place.
 */
#include "model/record_types.h"

#include <algorithm>
#include <new>

#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "records/camera.h"
#include "records/direct3d.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"

namespace {

template <class Record>
ZR_Object* Make() {
  // Gives null instead of throwing when memory runs out, so the result must be checked; the caller
  // owns the record.
  return new (std::nothrow) Record;
}

void GeoObjectToDirect3D(ZR_Object& record) {
  auto* geo = dynamic_cast<ZR_GeoObject*>(&record);
  if (!geo) return;
  ZR_Mesh& mesh = geo->mesh;
  // The count is held to what the array really contains, three floats a vertex, and a negative
  // count becomes 0: with vertexCount 10 and 24 floats, only 8 vertices are converted.
  const size_t vertices = std::min(size_t(std::max(mesh.vertexCount, 0)), mesh.vertices.size() / 3);
  for (size_t i = 0; i < vertices; ++i) SwapYZ(&mesh.vertices[3 * i]);
  ConvertTransformToDirect3D(geo->nodeTM);
  // Face normal and the three corner normals of every face.
  const size_t faces = std::min(size_t(std::max(mesh.faceCount, 0)), mesh.normals.size() / 12);
  // Each face has 4 normals of 3 floats, hence the 12 above: 2 faces take 24 floats and 8 swaps.
  for (size_t i = 0; i < 4 * faces; ++i) SwapYZ(&mesh.normals[3 * i]);
}

// A light or a camera: its own transform, then its target's (a record without a target holds
// an empty placeholder that is never written).
void TargetedToDirect3D(ZR_Object& record) {
  auto* r = dynamic_cast<ZR_TargetedNode*>(&record);
  if (!r) return;
  ConvertTransformToDirect3D(r->nodeTM);
  if (r->hasTarget) ConvertTransformToDirect3D(r->targetTM);
}

void UserDataNodeToDirect3D(ZR_Object& record) {
  if (auto* r = dynamic_cast<ZR_UserDataNode*>(&record)) ConvertTransformToDirect3D(r->nodeTM);
}

// A record that converts itself (the physics records' ConvertToD3D).
template <class Record>
void ItselfToDirect3D(ZR_Object& record) {
  // The cast may name a base class: both dashpot rows use ZR_HavokDashpot. A record of another
  // type is left unchanged.
  if (auto* r = dynamic_cast<Record*>(&record)) r->ConvertToD3D();
}

// Rows may have a null factory and conversion, so test both before calling them.
constexpr RecordType kRecordTypes[] = {
    {ZRID_GEOMOBJECT, "geometry", Make<ZR_GeoObject>, GeoObjectToDirect3D, InfoKind::Mesh},
    {ZRID_CAMERA, "camera", Make<ZR_Camera>, TargetedToDirect3D, InfoKind::Camera},
    {ZRID_LIGHT, "light", Make<ZR_Light>, TargetedToDirect3D, InfoKind::Light},
    {ZRID_ATTACHMENTPT, "attachmentPoint", Make<ZR_AttachmentPt>, UserDataNodeToDirect3D, InfoKind::UserData},
    {ZRID_DATA_TAG, "dataTag", Make<ZR_DataTag>, UserDataNodeToDirect3D, InfoKind::UserData},
    {ZRID_HAVOK_SIMOBJECT, "physicsWorld", Make<ZR_HavokSimulation>, ItselfToDirect3D<ZR_HavokSimulation>,
     InfoKind::World},
    {ZRID_HAVOK_RBCOLLECTION, "rigidBodyCollection", Make<ZR_HavokRBCollection>, ItselfToDirect3D<ZR_HavokRBCollection>,
     InfoKind::Collection},
    {ZRID_HAVOK_CONSTRAINTSOLVER, "constraintSolver", Make<ZR_HavokConstraintSolver>,
     ItselfToDirect3D<ZR_HavokConstraintSolver>, InfoKind::Solver},
    // A solver's constraints: read and converted by their solver.
    {ZRID_HAVOK_POINTTOPOINT, "pointToPoint", nullptr, nullptr, InfoKind::Joint},
    {ZRID_HAVOK_LIMITEDPTTOPT, "limitedPointToPoint", nullptr, nullptr, InfoKind::Joint},
    {ZRID_HAVOK_WHEEL_CONSTRAINT, "wheel", nullptr, nullptr, InfoKind::Joint},
    {ZRID_HAVOK_HINGE_CONSTRAINT, "hinge", nullptr, nullptr, InfoKind::Joint},
    {ZRID_HAVOK_LINEAR_DASHPOT, "linearDashpot", Make<ZR_HavokLinearDashpot>, ItselfToDirect3D<ZR_HavokDashpot>,
     InfoKind::Joint},
    {ZRID_HAVOK_ANGULAR_DASHPOT, "angularDashpot", Make<ZR_HavokAngularDashpot>, ItselfToDirect3D<ZR_HavokDashpot>,
     InfoKind::Joint},
};

}  // namespace

std::span<const RecordType> RecordTypes() { return kRecordTypes; }

// Returns a pointer into the static table, which stays valid and must not be freed, or null for an
// unknown id.
const RecordType* FindRecordType(int32_t type) {
  for (const RecordType& r : kRecordTypes)
    if (r.type == type) return &r;
  return nullptr;
}
