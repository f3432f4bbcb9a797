// Node transforms built from the nodes of a scene: parent-relative and world, units, scale removal.
#include <gtest/gtest.h>

#include "format/settings.h"
#include "records/nodetm.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// Parent: scale 2, 30 degrees about Z, at (10, 20, 30); its child: 90 degrees about X at (1, 2, 3).
const char* kScene = R"({
  "version": 1,
  "nodes": [
    {"name": "Parent",
     "transform": {"position": [10, 20, 30], "rotation": {"axis": [0, 0, 1], "angle": 30}, "scale": [2, 2, 2]},
     "children": [
       {"name": "Child", "transform": {"position": [1, 2, 3], "rotation": {"axis": [1, 0, 0], "angle": 90}}}
     ]},
    {"name": "Stretched", "transform": {"position": [4, 5, 6], "scale": [2, 3, 4]}}
  ]
})";

class NodeTMScene : public ::testing::Test {
 protected:
  void SetUp() override { scene = SceneFromJson(kScene); }
  INode* Node(const char* name) { return scene ? scene->FindNode(name) : nullptr; }

  SavedSettings saved;
  std::unique_ptr<host::Scene> scene;
};

void ExpectRows(const ZR_NodeTM& tm, const float (&rows)[4][3], float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tm.tm[r][c], rows[r][c], tolerance) << "row " << r << " column " << c;
}

}  // namespace

TEST_F(NodeTMScene, ChildIsRelativeToItsParent) {
  ASSERT_TRUE(Node("Child"));
  ZR_NodeTM tm(Node("Child"), 0, true);
  EXPECT_EQ(tm.name, std::optional<std::string>("Child"));
  EXPECT_EQ(tm.type, 17);
  EXPECT_EQ(tm.version, 2);
  // 90 degrees about X takes Y to Z and Z to -Y.
  const float local[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 2, 3}};
  ExpectRows(tm, local, 1e-5f);
  // Composed with the parent's world transform it gives the child's own world transform.
  const Matrix3 m(Point3(tm.tm[0][0], tm.tm[0][1], tm.tm[0][2]), Point3(tm.tm[1][0], tm.tm[1][1], tm.tm[1][2]),
                  Point3(tm.tm[2][0], tm.tm[2][1], tm.tm[2][2]), Point3(tm.tm[3][0], tm.tm[3][1], tm.tm[3][2]));
  const Matrix3 composed = m * Node("Parent")->GetNodeTM(0);
  const Matrix3 world = Node("Child")->GetNodeTM(0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(composed[r][c], world[r][c], 1e-4f);
}

TEST_F(NodeTMScene, WorldTransformOnRequest) {
  ASSERT_TRUE(Node("Child"));
  ZR_NodeTM tm(Node("Child"), 0, false);
  // The child's axes scaled by 2 and turned 30 degrees about Z; its position (1, 2, 3) likewise,
  // then moved by (10, 20, 30): (2 cos 30 - 4 sin 30 + 10, 2 sin 30 + 4 cos 30 + 20, 6 + 30).
  const float c = 1.7320508f, s = 1.0f;  // 2 cos 30, 2 sin 30
  const float world[4][3] = {{c, s, 0}, {0, 0, 2}, {s, -c, 0}, {9.7320508f, 24.4641016f, 36.0f}};
  ExpectRows(tm, world, 1e-4f);
}

TEST_F(NodeTMScene, TopLevelNodeIsRelativeToTheRoot) {
  ZR_NodeTM tm(Node("Stretched"), 0, true);
  const float rows[4][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {4, 5, 6}};
  ExpectRows(tm, rows, 0.0f);
}

TEST_F(NodeTMScene, UnitScaleMovesOnlyTheTranslation) {
  unitScale = 2.54;
  ZR_NodeTM tm(Node("Stretched"), 0, true);
  // The product is formed in double precision and stored as float.
  const float rows[4][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {float(4 * 2.54), float(5 * 2.54), float(6 * 2.54)}};
  ExpectRows(tm, rows, 0.0f);
}

TEST_F(NodeTMScene, RemovedScalingLeavesUnitAxes) {
  exportSettings.removeScaling = true;
  ZR_NodeTM tm(Node("Stretched"), 0, true);
  const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}};
  ExpectRows(tm, rows, 0.0f);
  // A rotated child keeps its rotation.
  ZR_NodeTM child(Node("Child"), 0, true);
  const float local[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 2, 3}};
  ExpectRows(child, local, 1e-5f);
}

TEST(NodeTMWithoutNode, StaysEmpty) {
  ZR_NodeTM tm(nullptr, 0, true);
  EXPECT_FALSE(tm.name);
  EXPECT_EQ(tm.Size(), 52);
}
