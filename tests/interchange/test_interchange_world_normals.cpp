// World-space normals of every model of assimp-testmodels: with the vertices in world space,
// each face normal stands on its face (unit length, on the side its corners wind to), and each
// vertex normal keeps the side of its face's normal that it has in the object's own frame. The
// node-space normals stay as they are.
#include <gtest/gtest.h>

#include <cmath>

#include "format/settings.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "records/mesh.h"
#include "tests/support/interchange_files.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

Point3 At(const std::vector<float>& v, size_t i) { return Point3(v[3 * i], v[3 * i + 1], v[3 * i + 2]); }

struct Counted {
  int faces = 0;         // faces large enough to have a side
  int wrongFaces = 0;    // whose normal is not on their side, or not of unit length
  int corners = 0;       // corners whose normal clearly leans to one side of the face
  int wrongCorners = 0;  // that lean to the other side in world space
};

// The faces of one node's mesh in world space against the same mesh in its own frame.
void Check(INode* node, Counted& n) {
  exportSettings.worldSpace = 0;
  const ZR_Mesh own(node, nullptr, 0);
  exportSettings.worldSpace = 1;
  const ZR_Mesh world(node, nullptr, 0);
  for (int f = 0; f < world.faceCount; ++f) {
    const int32_t* corner = &world.faces[size_t(f) * 4];
    const Point3 a = At(world.vertices, size_t(corner[0])), b = At(world.vertices, size_t(corner[1])),
                 c = At(world.vertices, size_t(corner[2]));
    const Point3 side = CrossProd(b - a, c - a);
    const float size = std::max({Length(b - a), Length(c - a), Length(c - b)});
    const Point3 normal = At(world.normals, size_t(f) * 4), ownNormal = At(own.normals, size_t(f) * 4);
    // Slivers have no side to speak of.
    if (!(Length(side) > 1e-3f * size * size)) continue;
    ++n.faces;
    if (!(DotProd(Normalize(side), normal) > 0.99f) || std::fabs(Length(normal) - 1.0f) > 1e-4f) ++n.wrongFaces;
    for (int k = 1; k <= 3; ++k) {
      const float was = DotProd(At(own.normals, size_t(f) * 4 + k), ownNormal);
      if (std::fabs(was) < 0.1f) continue;
      ++n.corners;
      if (DotProd(At(world.normals, size_t(f) * 4 + k), normal) * was <= 0.0f) ++n.wrongCorners;
    }
  }
}

TEST(InterchangeWorldNormals, EveryCorpusModelsNormalsAgreeWithItsFaces) {
  const std::vector<std::string> files = TestModelFiles();
  if (files.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  SavedSettings saved;
  int models = 0;
  for (const std::string& file : files) {
    std::string error;
    auto scene = host::LoadScene(TestModelsDir() + file, {}, &error);
    if (!scene) continue;
    scene->MakeCurrent();
    Counted n;
    for (host::Node* node : scene->nodes)
      if (dynamic_cast<TriObject*>(node->object)) Check(node, n);
    if (n.faces == 0) continue;
    ++models;
    EXPECT_EQ(n.wrongFaces, 0) << file << ": of " << n.faces << " faces";
    EXPECT_EQ(n.wrongCorners, 0) << file << ": of " << n.corners << " corners";
  }
  EXPECT_GT(models, 90);
}

// A node that scales and mirrors (x -> (0, 2, 0), y -> (1, 0, 0)), with and without its scale
// removed into the vertices: in world space the normals follow the positions' map (its inverse
// transpose) at unit length; in node space they are as the mesh holds them.
TEST(InterchangeWorldNormals, ScaledMirroredNode) {
  SavedSettings saved;
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "N",
    "transform": {"matrix": [[0, 2, 0], [1, 0, 0], [0, 0, 1], [0, 0, 0]]},
    "object": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
               "specifiedNormals": [[1, 1, 0], [0, 0, 1], [0, 0, 1]]}}]})");
  ASSERT_NE(scene, nullptr);
  INode* node = scene->FindNode("N");
  // The map mirrors: corners run 2, 1, 0 (corner 2 is vertex 0), in either frame.
  exportSettings.worldSpace = 0;
  const ZR_Mesh own(node, nullptr, 0);
  EXPECT_EQ(own.faces[0], 2);
  ExpectNear(At(own.normals, 0), Point3(0, 0, 1));
  ExpectNear(At(own.normals, 3), Point3(1, 1, 0));
  exportSettings.worldSpace = 1;
  const float r5 = std::sqrt(5.0f), r2 = std::sqrt(2.0f);
  struct Case {
    int removeScaling;
    Point3 vertex2;  // (0, 1, 0) in world space
    Point3 normal0;  // (1, 1, 0) in world space
  };
  // The inverse has rows (0, 1, 0), (1/2, 0, 0), (0, 0, 1): (1, 1, 0) becomes (1, 1/2, 0). With
  // the scale factors (2, 1, 1) on top, the positions' x doubles and the normal's x halves.
  for (const Case& c :
       {Case{0, Point3(1, 0, 0), Point3(2 / r5, 1 / r5, 0)}, Case{1, Point3(2, 0, 0), Point3(1 / r2, 1 / r2, 0)}}) {
    SCOPED_TRACE(c.removeScaling ? "scale removed" : "scale kept");
    exportSettings.removeScaling = c.removeScaling;
    const ZR_Mesh world(node, nullptr, 0);
    EXPECT_EQ(world.faces[0], 2);
    ExpectNear(At(world.vertices, 2), c.vertex2);
    // The face (2, 0, 0)-or-(1, 0, 0), (0, 2, 0), (0, 0, 0) winds about +Z.
    ExpectNear(At(world.normals, 0), Point3(0, 0, 1));
    ExpectNear(At(world.normals, 1), Point3(0, 0, 1));
    ExpectNear(At(world.normals, 3), c.normal0);
  }
}

}  // namespace
