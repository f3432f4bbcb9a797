#include "tools/info/node_tree.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "records/geoobject.h"

std::vector<TreeNode> BuildTree(const ZR_ObjectList& objects, std::vector<size_t>& roots) {
  std::vector<TreeNode> nodes;
  std::unordered_map<std::string, size_t> latest;  // name -> the last record so far that has it
  int index = 0;
  for (const ZR_Object* r = objects.head; r; r = r->next, ++index) {
    nodes.push_back({r, index, {}});
    const size_t self = nodes.size() - 1;
    const std::optional<std::string>* parent = nullptr;
    if (r->type == ZRID_GEOMOBJECT) parent = &static_cast<const ZR_GeoObject*>(r)->parentName;
    bool placed = false;
    if (parent && *parent) {
      if (const auto found = latest.find(**parent); found != latest.end()) {
        nodes[found->second].children.push_back(self);
        nodes[self].parent = (long long)found->second;
        placed = true;
      }
      nodes[self].missingParent = !placed;
    }
    if (!placed) roots.push_back(self);
    if (r->name) latest[*r->name] = self;
  }
  return nodes;
}
