// Constraint solvers (type 42): the solver helper's threshold, the name of its rigid-body
// collection and one constraint record per supported helper of its table.
#pragma once

#include <optional>
#include <vector>

#include "format/object.h"
#include "havok/constraint.h"
#include "sdk/inode.h"

struct ConstraintSolverValues {
  float threshold = 0;
  INode* collection = nullptr;
  std::vector<INode*> constraints;  // the table in order; entries may be empty
};
// The solver helper's values at t (the table read at time 0), or none when it is not a solver.
std::optional<ConstraintSolverValues> QueryConstraintSolver(INode* helperNode, TimeValue t);

class ZR_HavokConstraintSolver : public ZR_Object {
 public:
  ZR_HavokConstraintSolver();  // for Read
  // The solver helper at t. Each helper of its table becomes a constraint record by its kind at
  // time 0, with its values at t; helpers of other kinds are left out.
  ZR_HavokConstraintSolver(INode* helperNode, TimeValue t);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // its type has been read by the caller
  int Size() override {
    size = 0;
    return 0;
  }
  // Converts the constraints; the solver's own values hold no positions.
  void ConvertToD3D() { constraints.ConvertToD3D(); }

  float threshold = 0;
  int32_t collectionNameLength = 0;  // characters + 1; 0 when absent
  std::optional<std::string> collectionName;
  ZR_HavokConstraintList constraints;
};
