// A node's name and 4x3 transform (type 17), held by every node-based record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/io.h"
#include "format/object.h"
#include "sdk/inode.h"

class ZR_NodeTM : public ZR_Object {
 public:
  ZR_NodeTM();  // empty: no name, all values 0
  // The node's transform at t: relative to its parent, or its world transform.
  ZR_NodeTM(INode* node, TimeValue t, bool parentRelative);
  // Copies name, type, version, size and values; the list links stay the record's own.
  ZR_NodeTM(const ZR_NodeTM& other) : ZR_NodeTM() { *this = other; }
  ZR_NodeTM& operator=(const ZR_NodeTM& other);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own header too
  int Size() override;

  float tm[4][3] = {};  // rows: X, Y, Z axes, translation (export units)
};
