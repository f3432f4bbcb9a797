/*
 * Checks a physics helper's block 0 against a fixed table that lists, by class, the ids read as
 * nodes, as numbers and as node tables. The check finds the class's row, walks its three lists and
 * words the first mismatch through KindName.
 */
#include "host/loaders/json/helper_params.h"

#include <vector>

#include "sdk/maxconst.h"

namespace host {
namespace {

// An id belongs in one list at most: in two, it would fail whatever its kind.
struct HelperParams {
  Class_ID helperClass;
  std::vector<ParamID> nodes;
  std::vector<ParamID> numbers;
  std::vector<ParamID> nodeTables;
};

// Block 0 of each helper class (see docs/scene-files.md, "Physics helpers").
const HelperParams kHelperParams[] = {
    {HK_CONSTRAINTSOLVER_CLASS_ID, {0}, {7}, {1}},
    {HK_WHEEL_CLASS_ID, {0, 1, 2}, {3, 4, 5, 6, 7, 8, 9, 14}, {}},
    {HK_HINGE_CLASS_ID, {0, 1}, {2, 4, 8, 9, 10}, {}},
    {HK_PTTOPT_CLASS_ID, {0, 1, 2}, {7, 8, 9, 10, 11, 12, 13, 16}, {}},
    {HK_DASHPOT_CLASS_ID, {0, 1, 2}, {3, 4, 5, 6, 10}, {}},
};

const char* KindName(Param::Kind kind) {
  switch (kind) {
    case Param::Number:
      return "a number";
    case Param::Point:
      return "a point [x, y, z]";
    case Param::NodeRef:
      return "a node {\"node\": NAME}";
    case Param::NodeTable:
      return "a node table {\"nodes\": [...]}";
  }
  return "a value";
}

}  // namespace

std::optional<HelperParamError> CheckPhysicsHelperParams(const Class_ID& helperClass, const ObjectExtras& extras) {
  const auto block = extras.blocks.find(0);
  if (block == extras.blocks.end()) return std::nullopt;
  for (const HelperParams& h : kHelperParams) {
    if (h.helperClass != helperClass) continue;
    const std::pair<const std::vector<ParamID>*, Param::Kind> expected[] = {
        {&h.nodes, Param::NodeRef}, {&h.numbers, Param::Number}, {&h.nodeTables, Param::NodeTable}};
    // List order decides which mismatch is reported, not the lowest id: with 1 and 7 both wrong in
    // a constraint solver, 7 is named.
    for (const auto& [ids, kind] : expected) {
      for (ParamID id : *ids) {
        const auto param = block->second->params.find(id);
        // A parameter the block leaves out passes.
        if (param == block->second->params.end() || param->second.kind == kind) continue;
        return HelperParamError{id,
                                std::string("is read as ") + KindName(kind) + ", got " + KindName(param->second.kind)};
      }
    }
  }
  // Ids outside the row's lists are not looked at, whatever their kind.
  return std::nullopt;
}

}  // namespace host
