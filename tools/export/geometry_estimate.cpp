/*
 * Sums the least size of the mesh records over the scene's nodes without building them, and
 * formats byte counts for messages.
 */
#include "tools/export/geometry_estimate.h"

#include <cstdio>

#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"

GeometryEstimate EstimateGeometry(const host::Scene& scene, bool selectedOnly) {
  GeometryEstimate e;
  for (host::Node* node : scene.nodes) {
    if (!node || (selectedOnly && !node->Selected())) continue;
    Object* object = node->object;
    host::MeshCounts counts;
    // The counts come from the generated mesh here and from the stored mesh below; a node with
    // neither, or with no object, adds nothing.
    if (auto* generated = dynamic_cast<host::ProceduralObject*>(object)) {
      counts = host::CountMesh(generated->generated);
    } else if (auto* mesh = dynamic_cast<TriObject*>(object)) {
      counts.vertices = mesh->GetMesh().getNumVerts();
      counts.faces = mesh->GetMesh().getNumFaces();
    } else {
      continue;
    }
    ++e.nodes;
    e.leastBinaryBytes += host::LeastMeshBytes(counts.vertices, counts.faces);
  }
  // The records as they are held (about their binary size), half as much again for what
  // building each takes on the way.
  e.memoryBytes = e.leastBinaryBytes + e.leastBinaryBytes / 2;
  return e;
}

std::string MemorySize(uint64_t bytes) {
  char text[32];
  // 2684354560 bytes give "2.5 GB". One byte below 2^30 is still shown in MB, rounded to "1024.0
  // MB".
  if (bytes >= (1ull << 30))
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(1ull << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(1ull << 20));
  return text;
}
