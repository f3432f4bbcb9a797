// How large a scene's export will be, found from the live scene before any record is built: a
// small file can ask for a great deal (a mesh used by ten thousand nodes gives ten thousand mesh
// records), which is refused with the numbers instead of being built until memory runs out.
#pragma once

#include <cstdint>
#include <string>

namespace host {
class Scene;
}

struct GeometryEstimate {
  int64_t nodes = 0;             // nodes with geometry, each a record of its own
  int64_t leastBinaryBytes = 0;  // the fewest bytes their records take in the binary form
  int64_t memoryBytes = 0;       // about what the export holds in memory at its peak
};

// Every node of the scene (only the selected ones with selectedOnly), a mesh that several nodes
// use counted once per node.
GeometryEstimate EstimateGeometry(const host::Scene& scene, bool selectedOnly);

// "2.5 GB" (units of 2^30), or "300.0 MB" (units of 2^20) below 1 GB: one decimal.
std::string MemorySize(uint64_t bytes);
