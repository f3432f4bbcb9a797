// Meshes of the procedural objects. Faces wind counter-clockwise seen from outside, so that
// (v1 - v0) x (v2 - v0) points out; map channel 1 holds the texture coordinates.
#include <cmath>
#include <map>
#include <tuple>

#include "host/scene/objects.h"
#include "math/trig.h"

namespace host {
namespace {

// Empties the mesh's vertices, faces and channel 1 on construction, then appends to them. The
// indices returned by Vert and TVert are what Tri and Quad take.
struct Builder {
  Mesh& mesh;
  MeshMap& uv;
  explicit Builder(Mesh& m) : mesh(m), uv(m.Map(1)) {
    mesh.verts.clear();
    mesh.faces.clear();
    mesh.setMapSupport(1, TRUE);
    uv.tv.clear();
    uv.tf.clear();
  }
  DWORD Vert(const Point3& p) {
    mesh.verts.push_back(p);
    return DWORD(mesh.verts.size() - 1);
  }
  DWORD TVert(float u, float v) {
    uv.tv.push_back(Point3(u, v, 0.0f));
    return DWORD(uv.tv.size() - 1);
  }
  // Adds one mesh face and one texture face together, so both lists keep matching indices.
  void Tri(DWORD a, DWORD b, DWORD c, DWORD ta, DWORD tb, DWORD tc, DWORD group, MtlID mat) {
    Face f;
    f.setVerts(a, b, c);
    f.smGroup = group;
    f.setMatID(mat);
    mesh.faces.push_back(f);
    uv.tf.push_back(TVFace(ta, tb, tc));
  }
  // a, b, c, d counter-clockwise seen from outside.
  void Quad(const DWORD v[4], const DWORD t[4], DWORD group, MtlID mat) {
    // Splits along the diagonal v[0]-v[2]; both halves keep the quad's winding.
    Tri(v[0], v[1], v[2], t[0], t[1], t[2], group, mat);
    Tri(v[0], v[2], v[3], t[0], t[2], t[3], group, mat);
  }
};

}  // namespace

// Centred on x and y, with its base at z = 0. Segments must be at least 1, since positions divide
// by it.
void BuildBox(Mesh& mesh, const Point3& size, int segments) {
  Builder b(mesh);
  const int n = segments;
  // Sides on the lattice [0, n]^3: origin, then the u and v directions with u x v outwards.
  struct Side {
    int o[3], u[3], v[3];
  };
  // For the front side, u = (1, 0, 0) and v = (0, 0, 1) give u x v = (0, -1, 0), which points out.
  static const Side sides[6] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},   // bottom (-z)
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // top (+z)
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},   // front (-y)
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // right (+x)
      {{1, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  // back (+y)
      {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}},  // left (-x)
  };
  std::map<std::tuple<int, int, int>, DWORD> lattice;  // corners shared by neighbouring sides
  auto vert = [&](int x, int y, int z) {
    // The 0 is a placeholder, replaced below only when the lattice point is new; a point already
    // met returns its earlier index.
    auto [it, fresh] = lattice.emplace(std::make_tuple(x, y, z), 0);
    if (fresh)
      it->second =
          b.Vert(Point3((float(x) / n - 0.5f) * size.x, (float(y) / n - 0.5f) * size.y, float(z) / n * size.z));
    return it->second;
  };
  for (int s = 0; s < 6; ++s) {
    const Side& side = sides[s];
    // Texture vertices are not shared between sides, so each side starts its own grid of (n + 1) x
    // (n + 1) here.
    const DWORD firstT = DWORD(b.uv.tv.size());
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) b.TVert(float(i) / n, float(j) / n);
    auto at = [&](int i, int j) {
      int p[3];
      // With n = 2, the back side at i = 1, j = 0 gives (2, 2, 0) + (-1, 0, 0) = (1, 2, 0).
      for (int k = 0; k < 3; ++k) p[k] = side.o[k] * n + side.u[k] * i + side.v[k] * j;
      return vert(p[0], p[1], p[2]);
    };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const DWORD v[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        const DWORD t0 = firstT + DWORD(j * (n + 1) + i);
        // A row holds n + 1 entries, so the next row's neighbour is n + 2 away: for n = 2 the
        // first cell uses 0, 1, 4, 3.
        const DWORD t[4] = {t0, t0 + 1, t0 + DWORD(n + 2), t0 + DWORD(n + 1)};
        // One smoothing bit per side keeps the box edges hard although the corner vertices are
        // shared.
        b.Quad(v, t, DWORD(1) << s, MtlID(s));
      }
  }
}

void BuildSphere(Mesh& mesh, float radius, int segments) {
  Builder b(mesh);
  // At least two rings, so that one row of vertices lies between the poles; 3 segments give 2
  // rings, 8 give 4.
  const int around = segments, rings = segments / 2 < 2 ? 2 : segments / 2;
  const DWORD top = b.Vert(Point3(0.0f, 0.0f, radius));
  // Only the rows between the poles are added here. The order top, rows, bottom is what the index
  // formula in ring relies on.
  for (int r = 1; r < rings; ++r) {
    const double polar = M_PI * r / rings;
    for (int a = 0; a < around; ++a) {
      const double az = 2.0 * M_PI * a / around;
      b.Vert(Point3(radius * tmath::Sin(polar) * tmath::Cos(az), radius * tmath::Sin(polar) * tmath::Sin(az),
                    radius * tmath::Cos(polar)));
    }
  }
  const DWORD bottom = b.Vert(Point3(0.0f, 0.0f, -radius));
  // The texture grid is full, unlike the vertices: the seam column appears twice, at u = 0 and u =
  // 1, and each pole has a whole row.
  for (int r = 0; r <= rings; ++r)
    for (int a = 0; a <= around; ++a) b.TVert(float(a) / around, 1.0f - float(r) / rings);
  auto ring = [&](int r, int a) {
    // The modulo closes the ring: with around = 8, ring(2, 8) is 1 + 8 + 0 = 9, the same vertex as
    // ring(2, 0).
    return r == 0 ? top : r == rings ? bottom : DWORD(1 + (r - 1) * around + a % around);
  };
  auto tv = [&](int r, int a) { return DWORD(r * (around + 1) + a); };
  for (int r = 0; r < rings; ++r)
    for (int a = 0; a < around; ++a) {
      // Skipped at the top pole, where ring(r, a) and ring(r, a + 1) are the same vertex and the
      // triangle would be flat.
      if (r > 0) b.Tri(ring(r, a), ring(r + 1, a), ring(r, a + 1), tv(r, a), tv(r + 1, a), tv(r, a + 1), 1, 0);
      // Skipped in the last row for the same reason, as both lower corners are the bottom pole.
      if (r < rings - 1)
        b.Tri(ring(r, a + 1), ring(r + 1, a), ring(r + 1, a + 1), tv(r, a + 1), tv(r + 1, a), tv(r + 1, a + 1), 1, 0);
    }
}

// Stands on z = 0. Wall and caps share the rim vertices, but their smoothing groups 1, 2 and 4
// have no bit in common, so the rims stay sharp.
void BuildCylinder(Mesh& mesh, float radius, float height, int segments) {
  Builder b(mesh);
  const int n = segments;
  for (int level = 0; level < 2; ++level)
    for (int a = 0; a < n; ++a) {
      const double az = 2.0 * M_PI * a / n;
      b.Vert(Point3(radius * tmath::Cos(az), radius * tmath::Sin(az), level * height));
    }
  const DWORD bottomCentre = b.Vert(Point3(0.0f, 0.0f, 0.0f));
  const DWORD topCentre = b.Vert(Point3(0.0f, 0.0f, height));
  // Side: a strip of (n + 1) x 2 texture vertices; caps: a planar projection.
  for (int level = 0; level < 2; ++level)
    for (int a = 0; a <= n; ++a) b.TVert(float(a) / n, float(level));
  // Both caps use the same circle of n texture vertices and the same centre.
  const DWORD capT = DWORD(b.uv.tv.size());
  for (int a = 0; a < n; ++a) {
    const double az = 2.0 * M_PI * a / n;
    b.TVert(float(0.5 + 0.5 * tmath::Cos(az)), float(0.5 + 0.5 * tmath::Sin(az)));
  }
  const DWORD centreT = b.TVert(0.5f, 0.5f);
  auto v = [&](int level, int a) { return DWORD(level * n + a % n); };
  for (int a = 0; a < n; ++a) {
    const DWORD q[4] = {v(0, a), v(0, a + 1), v(1, a + 1), v(1, a)};
    // No wrap here: the strip has n + 1 columns, so the last quad ends at u = 1 instead of running
    // back to 0.
    const DWORD t[4] = {DWORD(a), DWORD(a + 1), DWORD(n + 1 + a + 1), DWORD(n + 1 + a)};
    b.Quad(q, t, 1, 0);
    // The cap circle has only n entries, so its last index does wrap.
    const DWORD ta = capT + DWORD(a), tb = capT + DWORD((a + 1) % n);
    // The rim order is reversed against the top cap, so that this face points down.
    b.Tri(bottomCentre, v(0, a + 1), v(0, a), centreT, tb, ta, 2, 1);
    b.Tri(topCentre, v(1, a), v(1, a + 1), centreT, ta, tb, 4, 1);
  }
}

void BuildPlane(Mesh& mesh, float width, float length, int segments) {
  Builder b(mesh);
  const int n = segments;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      b.Vert(Point3((float(i) / n - 0.5f) * width, (float(j) / n - 0.5f) * length, 0.0f));
      b.TVert(float(i) / n, float(j) / n);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const DWORD a = DWORD(j * (n + 1) + i);
      // Vertices and texture vertices were added in pairs in the same order, so one set of indices
      // serves both.
      const DWORD q[4] = {a, a + 1, a + DWORD(n + 2), a + DWORD(n + 1)};
      b.Quad(q, q, 1, 0);
    }
}

// These formulas must follow the builders above; a change to one needs the other. A box with n = 2
// gives 26 vertices, 48 faces and 54 texture vertices. The 64-bit n keeps large products from
// overflowing an int.
MeshCounts CountMesh(const GeneratedMesh& g) {
  const int64_t n = g.segments;
  switch (g.kind) {
    case GeneratedMesh::Box:
      return {6 * n * n + 2, 12 * n * n, 6 * (n + 1) * (n + 1)};
    case GeneratedMesh::Sphere: {
      // The same lower limit as in BuildSphere.
      const int64_t rings = n / 2 < 2 ? 2 : n / 2;
      return {2 + (rings - 1) * n, 2 * n * (rings - 1), (rings + 1) * (n + 1)};
    }
    case GeneratedMesh::Cylinder:
      // Two rims and two centres; two wall and two cap triangles per segment; 2(n + 1) strip and n
      // + 1 cap texture vertices.
      return {2 * n + 2, 4 * n, 3 * n + 3};
    case GeneratedMesh::Plane:
      return {(n + 1) * (n + 1), 2 * n * n, (n + 1) * (n + 1)};
  }
  return {};
}

void BuildMesh(Mesh& mesh, const GeneratedMesh& g) {
  switch (g.kind) {
    case GeneratedMesh::Box:
      return BuildBox(mesh, g.size, g.segments);
    case GeneratedMesh::Sphere:
      return BuildSphere(mesh, g.radius, g.segments);
    case GeneratedMesh::Cylinder:
      return BuildCylinder(mesh, g.radius, g.height, g.segments);
    case GeneratedMesh::Plane:
      // A plane takes its width and length from size.x and size.y; size.z is ignored.
      return BuildPlane(mesh, g.size.x, g.size.y, g.segments);
  }
}

}  // namespace host
