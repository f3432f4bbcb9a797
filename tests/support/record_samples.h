// One filled sample of every record type, for the tests that hold for all of them: the types of
// the model layer's table and the records nested in them (transforms, meshes, materials, maps,
// the scene, rigid bodies).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "format/object.h"
#include "records/mesh.h"

struct RecordSample {
  int32_t type;             // ZRID_...
  const char* label;        // names its cases ("Camera")
  const char* messageName;  // its write failure says "Error Writing <messageName> Data"
  const char* writeTitle;   // under this caption
  // Read takes the record's type too; otherwise whoever picks the class by the type has read it.
  bool readsItsType;
  // The size word of its binary header: its payload's bytes, or 0 (the physics records).
  bool sizeWordIsPayload;
  std::unique_ptr<ZR_Object> (*filled)();  // a record with every part set
  std::unique_ptr<ZR_Object> (*empty)();   // the record a read starts from
};

// One triangle with every optional part: texture channel, channel 5, a vertex colour, normals.
void FillTriangle(ZR_Mesh& m);

// Every sample, the table's types first.
std::span<const RecordSample> RecordSamples();
// The sample of a type; none when it has none.
const RecordSample* FindRecordSample(int32_t type);
