// Face and render-vertex normals as the host builds them from smoothing groups.
#include <algorithm>

#include "sdk/mesh.h"

void Mesh::InvalidateGeomCache() {
  std::vector<Point3>().swap(faceNormals);
  std::vector<RVertex>().swap(rVerts);
}

void Mesh::buildNormals() {
  const size_t nv = verts.size();
  faceNormals.assign(faces.size(), Point3());
  rVerts.assign(nv, RVertex());
  // Each vertex gathers its normals in place: the first in rn (rFlags 1 marks it), the rest,
  // from the second on, in ern (the first moved there too), in the order they start.
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.v[0] >= nv || face.v[1] >= nv || face.v[2] >= nv) continue;  // a broken face adds nothing
    const Point3& v0 = verts[face.v[0]];
    const Point3 n = Normalize((verts[face.v[1]] - v0) ^ (verts[face.v[2]] - v0));
    faceNormals[f] = n;
    const DWORD group = face.smGroup;
    if (group == 0) continue;
    for (DWORD v : face.v) {
      RVertex& rv = rVerts[v];
      if (rv.rFlags == 0) {
        rv.rn = RNormal{n, group};
        rv.rFlags = 1;
        continue;
      }
      RNormal* shared = nullptr;
      if (rv.ern.empty()) {
        if (rv.rn.smGroup & group) shared = &rv.rn;
      } else {
        auto it =
            std::find_if(rv.ern.begin(), rv.ern.end(), [&](const RNormal& r) { return (r.smGroup & group) != 0; });
        if (it != rv.ern.end()) shared = &*it;
      }
      if (shared) {
        shared->normal += n;
        shared->smGroup |= group;
        continue;
      }
      if (rv.ern.empty()) rv.ern.push_back(rv.rn);
      rv.ern.push_back(RNormal{n, group});
    }
  }
  for (size_t v = 0; v < nv; ++v) {
    RVertex& rv = rVerts[v];
    if (v < specified.size() && specified[v].set) {
      rv = RVertex();
      rv.rFlags = SPECIFIED_NORMAL | 1;
      rv.rn.normal = specified[v].n;
      continue;
    }
    if (rv.ern.empty()) {
      if (rv.rFlags) rv.rn.normal = Normalize(rv.rn.normal);
      continue;
    }
    // Several normals: they are in ern, and rn is not used.
    for (RNormal& r : rv.ern) r.normal = Normalize(r.normal);
    rv.ern.shrink_to_fit();
    rv.rn = RNormal();
    rv.rFlags = DWORD(std::min<size_t>(rv.ern.size(), NORCT_MASK));
  }
}
