// The node tree of a model file read back: a geometry object stands under the record named as
// its parent when that record comes before it in the file (the nearest such one); every other
// record stands at the top.
#pragma once

#include <cstddef>
#include <vector>

#include "format/object.h"

struct TreeNode {
  const ZR_Object* record;
  int index;                      // position in the object list
  std::vector<size_t> children;   // positions in the tree's nodes
  bool missingParent = false;     // names a parent that is not before it in the file
  long long parent = -1;          // position of its parent in the tree's nodes, or -1
};

// The nodes in file order; roots gets the top-level ones.
std::vector<TreeNode> BuildTree(const ZR_ObjectList& objects, std::vector<size_t>& roots);
