// The size of a model read back: the bounding box of every mesh, in its node's space and in the
// world (its transform followed by those of the records above it in the node tree), and the
// whole model's, in the file's units. The numbers are taken as the text form holds them, so
// that both forms of one export give the same boxes.
#pragma once

#include <string>
#include <vector>

#include "format/object.h"
#include "tools/info/record_kinds.h"

struct Box {
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  bool empty = true;
  void Add(const double p[3]);
  void Add(const Box& b);
};

struct MeshBounds {
  int index = 0;  // the geometry object's position in the object list
  std::string name;
  Box node, world;
};

struct ModelBounds {
  std::vector<MeshBounds> meshes;  // the geometry objects with vertices, in file order
  Box whole;                       // the union of the meshes' world boxes
};

ModelBounds ComputeBounds(const ZR_ObjectList& objects);

// "x -10 to 10, y 0 to 5, z 2.5 to 3" with three decimals at most (the text form's six
// decimals and the binary form's floats print the same); "empty" for no vertices.
std::string BoxText(const Box& b);
// The box's size ("20 x 5 x 0.5").
std::string SizeText(const Box& b);
// {"min": [x, y, z], "max": [...], "size": [...]}, the numbers to three decimals; null when empty.
Json BoxJson(const Box& b);
