// Mesh::buildNormals: face normals, and per vertex one normal per set of faces whose smoothing
// groups share a bit.
#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/objects.h"
#include "sdk/mesh.h"
#include "tests/support/test_support.h"

namespace {

void AddFace(Mesh& m, DWORD a, DWORD b, DWORD c, DWORD group) {
  Face f;
  f.setVerts(a, b, c);
  f.smGroup = group;
  m.faces.push_back(f);
}

// Unit cube on 8 shared corners, two triangles per side, side s in smoothing group 1 << s.
Mesh Cube() {
  Mesh m;
  for (int i = 0; i < 8; ++i) m.verts.push_back(Point3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
  // Corners counter-clockwise seen from outside.
  const DWORD sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int s = 0; s < 6; ++s) {
    AddFace(m, sides[s][0], sides[s][1], sides[s][2], 1u << s);
    AddFace(m, sides[s][0], sides[s][2], sides[s][3], 1u << s);
  }
  return m;
}

TEST(HostNormals, CubeWithOneGroupPerSideHasThreeNormalsPerCorner) {
  Mesh m = Cube();
  m.buildNormals();
  const Point3 sideNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 12; ++f) ExpectNear(m.getFaceNormal(f), sideNormals[f / 2]);
  ASSERT_EQ(m.numRVerts(), 8);
  // Corner 7 = (1, 1, 1) touches the top (group 2), the +y side (8) and the +x side (32).
  RVertex& rv = m.getRVert(7);
  EXPECT_EQ(rv.rFlags & NORCT_MASK, 3u);
  ASSERT_EQ(rv.ern.size(), 3u);
  for (const RNormal& n : rv.ern) {
    switch (n.getSmGroup()) {
      case 2:
        ExpectNear(n.getNormal(), Point3(0, 0, 1));
        break;
      case 8:
        ExpectNear(n.getNormal(), Point3(0, 1, 0));
        break;
      case 32:
        ExpectNear(n.getNormal(), Point3(1, 0, 0));
        break;
      default:
        ADD_FAILURE() << "unexpected group " << n.getSmGroup();
    }
  }
  for (int v = 0; v < 8; ++v) EXPECT_EQ(m.getRVert(v).rFlags & NORCT_MASK, 3u) << v;
}

TEST(HostNormals, SphereInOneGroupHasOneNormalPerVertexAlongTheRadius) {
  Mesh m;
  host::BuildSphere(m, 2.0f, 16);
  m.buildNormals();
  for (int v = 0; v < m.getNumVerts(); ++v) {
    SCOPED_TRACE(v);
    RVertex& rv = m.getRVert(v);
    ASSERT_EQ(rv.rFlags & NORCT_MASK, 1u);
    EXPECT_TRUE(rv.ern.empty());
    EXPECT_NEAR(rv.rn.getNormal().Length(), 1.0f, 1e-5f);
    EXPECT_GT(DotProd(rv.rn.getNormal(), Normalize(m.verts[size_t(v)])), 0.99f);
  }
  for (int f = 0; f < m.getNumFaces(); ++f) {
    const Face& face = m.faces[size_t(f)];
    const Point3 centre = (m.verts[face.v[0]] + m.verts[face.v[1]] + m.verts[face.v[2]]) / 3.0f;
    EXPECT_GT(DotProd(m.getFaceNormal(f), centre), 0.0f) << "face " << f << " points inwards";
  }
}

TEST(HostNormals, SharedVertexOfDifferentGroups) {
  // Three triangles around vertex 0 in the planes z = 0 (two of them) and x = 0.
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  struct Case {
    const char* what;
    DWORD groups[3];
    size_t normals;  // at vertex 0
  } cases[] = {
      {"disjoint groups", {1, 2, 4}, 3},
      {"the second face bridges the others", {1, 3, 2}, 1},
      {"only two share", {1, 1, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.faces.clear();
    AddFace(m, 0, 1, 2, c.groups[0]);  // normal +z
    AddFace(m, 0, 2, 3, c.groups[1]);  // normal +z
    AddFace(m, 0, 2, 4, c.groups[2]);  // normal +x... (0,1,0) x (0,0,1) = (1, 0, 0)
    m.buildNormals();
    ExpectNear(m.getFaceNormal(2), Point3(1, 0, 0));
    RVertex& rv = m.getRVert(0);
    ASSERT_EQ(rv.rFlags & NORCT_MASK, c.normals);
    if (c.normals == 1) {
      ExpectNear(rv.rn.getNormal(), Normalize(Point3(1, 0, 2)));  // (0,0,1) + (0,0,1) + (1,0,0)
    } else {
      ASSERT_EQ(rv.ern.size(), c.normals);
    }
    if (c.normals == 2) {
      EXPECT_EQ(rv.ern[0].getSmGroup(), 1u);
      ExpectNear(rv.ern[0].getNormal(), Point3(0, 0, 1));
      EXPECT_EQ(rv.ern[1].getSmGroup(), 2u);
      ExpectNear(rv.ern[1].getNormal(), Point3(1, 0, 0));
    }
  }
  // Vertex 4 belongs to the third face only.
  EXPECT_EQ(m.getRVert(4).rFlags & NORCT_MASK, 1u);
}

TEST(HostNormals, GroupZeroAddsNoVertexNormalAndSpecifiedNormalsWin) {
  Mesh m;
  m.verts = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
  AddFace(m, 0, 1, 2, 0);
  AddFace(m, 1, 3, 2, 1);
  m.setSpecifiedNormal(3, Point3(0.6f, 0, 0.8f));
  m.buildNormals();
  ExpectNear(m.getFaceNormal(0), Point3(0, 0, 1));  // normalised from (0, 0, 4)
  EXPECT_EQ(m.getRVert(0).rFlags, 0u);              // only in the group-0 face
  EXPECT_EQ(m.getRVert(1).rFlags & NORCT_MASK, 1u);
  EXPECT_EQ(m.getRVert(3).rFlags & SPECIFIED_NORMAL, SPECIFIED_NORMAL);
  ExpectNear(m.getRVert(3).rn.getNormal(), Point3(0.6f, 0, 0.8f));
}

}  // namespace
