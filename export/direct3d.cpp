// The Direct3D pass: converts the gathered records in place, each by its record type.
#include <algorithm>

#include "export/export_driver.h"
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

void ConvertGeoObject(ZR_Object* record) {
  auto* geo = dynamic_cast<ZR_GeoObject*>(record);
  if (!geo) return;
  ZR_Mesh& mesh = geo->mesh;
  const size_t vertices = std::min(size_t(std::max(mesh.vertexCount, 0)), mesh.vertices.size() / 3);
  for (size_t i = 0; i < vertices; ++i) SwapYZ(&mesh.vertices[3 * i]);
  ConvertTransformToDirect3D(geo->nodeTM);
  // Face normal and the three corner normals of every face.
  const size_t faces = std::min(size_t(std::max(mesh.faceCount, 0)), mesh.normals.size() / 12);
  for (size_t i = 0; i < 4 * faces; ++i) SwapYZ(&mesh.normals[3 * i]);
}

// A light or a camera: its own transform, then its target's (a record without a target holds
// an empty placeholder that is never written).
void ConvertTargeted(ZR_Object* record) {
  auto* r = dynamic_cast<ZR_TargetedNode*>(record);
  if (!r) return;
  ConvertTransformToDirect3D(r->nodeTM);
  if (r->hasTarget) ConvertTransformToDirect3D(r->targetTM);
}

void ConvertUserDataNode(ZR_Object* record) {
  if (auto* r = dynamic_cast<ZR_UserDataNode*>(record)) ConvertTransformToDirect3D(r->nodeTM);
}

// A record that converts itself (the physics records' ConvertToD3D).
template <class Record>
void ConvertItself(ZR_Object* record) {
  if (auto* r = dynamic_cast<Record*>(record)) r->ConvertToD3D();
}

struct Conversion {
  int32_t type;
  void (*convert)(ZR_Object*);
};

// One line per record type that holds positions, directions or transforms; records of other
// types are left as they are.
constexpr Conversion kConversions[] = {
    {ZRID_GEOMOBJECT, ConvertGeoObject},
    {ZRID_CAMERA, ConvertTargeted},
    {ZRID_LIGHT, ConvertTargeted},
    {ZRID_ATTACHMENTPT, ConvertUserDataNode},
    {ZRID_DATA_TAG, ConvertUserDataNode},
    {ZRID_HAVOK_SIMOBJECT, ConvertItself<ZR_HavokSimulation>},
    {ZRID_HAVOK_RBCOLLECTION, ConvertItself<ZR_HavokRBCollection>},
    {ZRID_HAVOK_CONSTRAINTSOLVER, ConvertItself<ZR_HavokConstraintSolver>},
    {ZRID_HAVOK_LINEAR_DASHPOT, ConvertItself<ZR_HavokDashpot>},
    {ZRID_HAVOK_ANGULAR_DASHPOT, ConvertItself<ZR_HavokDashpot>},
};

}  // namespace

void ExportDriver::ConvertToDirect3D() {
  for (objectList.cursor = objectList.head; objectList.cursor; objectList.cursor = objectList.cursor->next) {
    for (const Conversion& c : kConversions)
      if (c.type == objectList.cursor->type) c.convert(objectList.cursor);
  }
}
