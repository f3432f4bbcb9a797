// Helpers of the physics record tests: expected transform blocks and record bytes, a stream
// over bytes to read records back, and the export settings and unit scale of one test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "format/object.h"
#include "format/settings.h"
#include "format/stream.h"
#include "tests/support/test_support.h"

// The unit scale for as long as it lives; the previous one comes back afterwards.
class ScopedUnitScale {
 public:
  explicit ScopedUnitScale(double scale);
  ~ScopedUnitScale();

 private:
  double saved;
};

// The default export settings and the unit scale 1 for as long as it lives; the previous ones
// come back afterwards.
class ScopedExportDefaults {
 public:
  ScopedExportDefaults() : saved(exportSettings) { exportSettings = ExportSettings(); }
  ~ScopedExportDefaults() { exportSettings = saved; }

 private:
  ExportSettings saved;
  ScopedUnitScale units{1.0};
};

// A node transform's text block at the given level, from its four rows as printed
// ("1.000000\t0.000000\t0.000000"); without rows, the identity with the translation row3.
std::string NodeTMText(int level, const std::string& name, const std::string& row3);
std::string NodeTMText(int level, const std::string& name, const std::string (&rows)[4]);
// Its binary record: header (type 17, version 2, size), name, twelve values.
std::string NodeTMBytes(const std::string& name, std::initializer_list<float> values);
// The identity axes with a translation.
std::string NodeTMBytes(const std::string& name, float x, float y, float z);
// A rigid body's binary record with every default property: header (type 32, version 4, size
// 0), its node transform's twelve values, the plane flag, the child count and, with children,
// their list (type 33, version 2, size 0, the count) around the children's bytes.
std::string RigidBodyBytes(const std::string& name, std::initializer_list<float> tm, int childCount = 0,
                           const std::string& children = "", int isPlane = 0);

// A model file without materials (header, a scene record without a file name) whose object list
// holds count records, with listSize as its size word: by default 4 and 12 for each record, as
// the physics records give 0 as theirs. The list starts at offset 60, its first record at 76.
std::string PhysicsModelBytes(int32_t count, const std::string& records, int32_t listSize = -1);

// A binary stream over bytes, read from a temporary file that lives as long as it does.
class RecordBytesStream {
  TempDir dir;  // first, so that it is removed after the stream has closed its file

 public:
  explicit RecordBytesStream(const std::string& bytes);
  ZR_Stream stream;
  int opened = 0;  // what OpenRead gave
};

// The bytes a record writes in the stream's mode (Binary or Text); the write must succeed.
std::string WrittenBytes(ZR_Object& record, int mode);
