/*
 * Switches mapping channels and records user normals, ignoring negative indices.
 */
#include "sdk/mesh.h"

void Mesh::setMapSupport(int mp, BOOL support) {
  if (mp < 0 || mp >= MAX_MESHMAPS) return;
  maps[mp].supported = support != 0;
  if (!support) {
    maps[mp].tv.clear();
    maps[mp].tf.clear();
  }
}

void Mesh::setSpecifiedNormal(int v, const Point3& n) {
  if (v < 0) return;
  // Setting vertex 5 first makes six entries, with 0 to 4 unset.
  if (size_t(v) >= specified.size()) specified.resize(size_t(v) + 1);
  specified[size_t(v)] = {true, n};
}
