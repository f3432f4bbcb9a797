// A geometry node (type 2): name, parent name, shade flag, transform and mesh.
#pragma once

#include "format/object.h"
#include "records/mesh.h"
#include "records/nodetm.h"

class ZR_MaterialList;

class ZR_GeoObject : public ZR_Object {
 public:
  ZR_GeoObject();  // for Read
  ZR_GeoObject(INode* node, Object* evaluated, ZR_MaterialList* materials, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override;

  ZR_Mesh mesh;
  ZR_NodeTM nodeTM;
  int32_t parentNameLength = 0;
  std::optional<std::string> parentName;
  uint8_t shadeVertexColors = 0;
};
