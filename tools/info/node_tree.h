// The node tree of a model file read back: a geometry object stands under the record named as
// its parent when that record comes before it in the file (the nearest such one); every other
// record stands at the top. A constraint solver's constraints stand under it, and count as
// records named before the ones that follow the solver.
#pragma once

#include <cstddef>
#include <vector>

#include "format/object.h"

struct TreeNode {
  const ZR_Object* record;
  int index;                     // position in the object list (a constraint: its solver's)
  std::vector<size_t> children;  // positions in the tree's nodes
  bool missingParent = false;    // names a parent that is not before it in the file
  long long parent = -1;         // position of its parent in the tree's nodes, or -1
  int member = -1;               // a solver's constraint: its position in the solver's list
};

// The records in file order (node i is record i), then the solvers' constraints; roots gets
// the top-level ones.
std::vector<TreeNode> BuildTree(const ZR_ObjectList& objects, std::vector<size_t>& roots);
