// Models of Debian's assimp-testmodels: what the scene holds agrees with what `assimp info`
// reports for the same file (with its own postprocessing: triangles, identical vertices joined).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "tests/support/test_support.h"

namespace {

const std::string kModels = "/usr/share/assimp/models/";

struct Counts {
  const char* file;
  size_t nodes;  // assimp info's Nodes less the file's root, which is the scene itself, and what the notes say
  int faces;
  int vertices;
  size_t materials;
};

class InterchangeTestModels : public testing::TestWithParam<Counts> {};

TEST_P(InterchangeTestModels, CountsAgreeWithAssimpInfo) {
  const Counts& c = GetParam();
  if (!std::filesystem::exists(kModels + c.file)) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::string error;
  auto scene = host::LoadScene(kModels + c.file, {}, &error);
  ASSERT_NE(scene, nullptr) << error;
  EXPECT_EQ(scene->nodes.size(), c.nodes);
  int faces = 0, vertices = 0;
  std::set<Mtl*> materials;
  for (host::Node* n : scene->nodes) {
    if (auto* tri = dynamic_cast<TriObject*>(n->object)) {
      faces += tri->mesh.getNumFaces();
      vertices += tri->mesh.getNumVerts();
    }
    if (n->material) materials.insert(n->material);
  }
  EXPECT_EQ(faces, c.faces);
  EXPECT_EQ(vertices, c.vertices);
  EXPECT_EQ(materials.size(), c.materials);
}

// assimp info: Nodes, Faces, Vertices, Materials of each file.
INSTANTIATE_TEST_SUITE_P(Files, InterchangeTestModels,
                         testing::Values(
                             // 2 nodes, 12 faces, 24 vertices, 1 material
                             Counts{"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1, 12, 24, 1},
                             Counts{"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1, 12, 24, 1},
                             // 2, 12, 8, 1
                             Counts{"OBJ/box.obj", 1, 12, 8, 1},
                             // 2, 768, 386, 1
                             Counts{"3DS/fels.3ds", 1, 768, 386, 1},
                             // 2, 12, 24, 1
                             Counts{"3DS/RotatingCube.3DS", 1, 12, 24, 1},
                             // 6, 12, 24, 1; with two cameras, each of which gets a target node
                             Counts{"Collada/cube_triangulate.dae", 7, 12, 24, 1},
                             // 5 nodes, of them 3 pivot helpers ("root_$AssimpFbx$_Geometric...") that
                             // are folded into their node here; 12, 24, 1
                             Counts{"FBX/box.fbx", 1, 12, 24, 1}));

}  // namespace
