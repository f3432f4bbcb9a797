// Face and render-vertex normals as the host builds them from smoothing groups.
#include <algorithm>

#include "sdk/mesh.h"

void Mesh::buildNormals() {
  const size_t nv = verts.size();
  faceNormals.assign(faces.size(), Point3());
  rVerts.assign(nv, RVertex());
  std::vector<std::vector<RNormal>> sums(nv);
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.v[0] >= nv || face.v[1] >= nv || face.v[2] >= nv) continue;  // a broken face adds nothing
    const Point3& v0 = verts[face.v[0]];
    const Point3 n = Normalize((verts[face.v[1]] - v0) ^ (verts[face.v[2]] - v0));
    faceNormals[f] = n;
    if (face.smGroup == 0) continue;
    for (DWORD v : face.v) {
      auto& list = sums[v];
      auto shared = std::find_if(list.begin(), list.end(), [&](const RNormal& r) { return (r.smGroup & face.smGroup) != 0; });
      if (shared == list.end()) {
        list.push_back(RNormal{n, face.smGroup});
      } else {
        shared->normal += n;
        shared->smGroup |= face.smGroup;
      }
    }
  }
  for (size_t v = 0; v < nv; ++v) {
    RVertex& rv = rVerts[v];
    if (v < specified.size() && specified[v].set) {
      rv.rFlags = SPECIFIED_NORMAL | 1;
      rv.rn.normal = specified[v].n;
      continue;
    }
    auto& list = sums[v];
    for (RNormal& r : list) r.normal = Normalize(r.normal);
    rv.rFlags = DWORD(std::min<size_t>(list.size(), NORCT_MASK));
    if (list.size() == 1)
      rv.rn = list.front();
    else if (list.size() > 1)
      rv.ern = std::move(list);
  }
}
