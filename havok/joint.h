// The part that constraints and dashpots share: the helper node's name and parent-relative
// transform and the names of the two rigid bodies it joins. Records of this kind carry the size
// word 0 in their header, and convert themselves to the Direct3D axes (ConvertToD3D).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/object.h"
#include "records/common.h"
#include "records/nodetm.h"
#include "sdk/geom.h"
#include "sdk/inode.h"

// How a record names itself in its messages: "Error Writing <name> Data" under writeTitle,
// "Error Reading <name> Data" under readTitle.
struct ZR_RecordMessages {
  const char* name;
  const char* writeTitle;
  const char* readTitle;
};

class ZR_HavokJoint : public ZR_Object {
 public:
  // Binary: the record header and the base part, then the record's fields. Text: the type
  // line, "{", the base part's lines, the record's lines, "}".
  int Write(ZR_Stream* stream) override;
  // The base part (from the version on: the type has been read by the caller), then the
  // record's fields.
  int Read(ZR_Stream* stream) override;
  int Size() override {
    size = 0;
    return 0;
  }
  // The transform; the records add their own positions and directions.
  virtual void ConvertToD3D();

  // The names of the two bodies' nodes; a missing node leaves its name absent.
  void SetBodies(INode* body1, INode* body2);

  int32_t body1NameLength = 0;  // characters + 1; 0 when absent
  std::optional<std::string> body1Name;
  int32_t body2NameLength = 0;
  std::optional<std::string> body2Name;
  ZR_NodeTM nodeTM;  // the helper node's, relative to its parent

 protected:
  // base names the base part in its messages, record the whole record.
  ZR_HavokJoint(int32_t recordType, const ZR_RecordMessages& base, const ZR_RecordMessages& record);
  // Named after the helper node, with its transform at t; no bodies yet.
  ZR_HavokJoint(int32_t recordType, const ZR_RecordMessages& base, const ZR_RecordMessages& record, INode* helperNode,
                TimeValue t);

  // The base part in the stream's form; at a failure shows the base part's message and returns 0.
  virtual int WriteBase(ZR_Stream* stream);
  virtual int ReadBase(ZR_FieldReader& in, ZR_Stream* stream);
  // The record's own fields in the stream's form; false at the first failure (the caller shows
  // the record's message).
  virtual bool WriteFields(ZR_Stream* stream) = 0;
  virtual bool ReadFields(ZR_FieldReader& in) = 0;

  // Shows the write failure of the base part, or of the record; returns 0.
  int BaseWriteFailed() const;
  int RecordWriteFailed() const;

  const ZR_RecordMessages& baseMessages;
  const ZR_RecordMessages& recordMessages;
};

// Text lines of the physics records, at the stream's indentation:
// key, then " %f" and "\t%f" for each further value ("*SPIN_AXIS 0.000000\t0.000000\t1.000000").
int NumbersLine(ZR_Stream* s, const char* key, const float* values, int count);
inline int NumberLine(ZR_Stream* s, const char* key, float value) { return NumbersLine(s, key, &value, 1); }
// "( ", then " %f" and "\t%f" for each further value, then " )" ("(  1.000000\t2.000000\t3.000000 )").
int BracketedLine(ZR_Stream* s, const float* values, int count);
// key, a blank and "%d".
int NumberLine(ZR_Stream* s, const char* key, int value);

// Lengths in export units, in place.
void ScaleLengths(float* values, int count);
// A direction's coordinates as they are; a position's in export units.
inline void StoreVector(float* out, const Point3& v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
inline void StorePosition(float* out, const Point3& p) {
  StoreVector(out, p);
  ScaleLengths(out, 3);
}
