/*
 * Links the records of an object list into a tree by looking up parent names in one pass. Links
 * are positions, not pointers, and solvers' constraints are gathered separately, then appended
 * behind the records.
 */
#include "tools/info/node_tree.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "havok/solver.h"
#include "records/geoobject.h"

std::vector<TreeNode> BuildTree(const ZR_ObjectList& objects, std::vector<size_t>& roots) {
  std::vector<TreeNode> nodes;
  std::vector<TreeNode> members;  // the solvers' constraints, placed after the records
  // Fixed before the pass so a constraint's final position is known at once: with 10 records, the
  // third constraint gets 12.
  const size_t records = size_t(objects.CountLinks());
  // Finds a node by final position while the two vectors are still apart.
  auto at = [&](size_t position) -> TreeNode& {
    return position < records ? nodes[position] : members[position - records];
  };
  std::unordered_map<std::string, size_t> latest;  // name -> the last record so far that has it
  int index = 0;
  for (const ZR_Object* r = objects.head; r; r = r->next, ++index) {
    nodes.push_back({r, index, {}});
    const size_t self = nodes.size() - 1;
    const std::optional<std::string>* parent = nullptr;
    if (r->type == ZRID_GEOMOBJECT) parent = &static_cast<const ZR_GeoObject*>(r)->parentName;
    bool placed = false;
    if (parent && *parent) {
      // The lookup comes before this record's own name is stored, so an object naming itself is
      // never its own parent.
      if (const auto found = latest.find(**parent); found != latest.end()) {
        at(found->second).children.push_back(self);
        nodes[self].parent = (long long)found->second;
        placed = true;
      }
      nodes[self].missingParent = !placed;
    }
    if (!placed) roots.push_back(self);
    // Overwrites an earlier record of the same name, which makes the nearest one win.
    if (r->name) latest[*r->name] = self;
    if (r->type != ZRID_HAVOK_CONSTRAINTSOLVER) continue;
    int member = 0;
    for (const ZR_Object* c = static_cast<const ZR_HavokConstraintSolver*>(r)->constraints.head; c; c = c->next) {
      const size_t position = records + members.size();
      members.push_back({c, index, {}, false, (long long)self, member++});
      nodes[self].children.push_back(position);
      if (c->name) latest[*c->name] = position;
    }
  }
  nodes.insert(nodes.end(), members.begin(), members.end());
  return nodes;
}
