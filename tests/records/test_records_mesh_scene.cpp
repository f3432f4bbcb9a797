// Meshes built from scene nodes: corner order, frames, units, channels, colours, normals and the
// material reference.
#include <gtest/gtest.h>

#include "format/settings.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "records/material.h"
#include "records/mesh.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

class MeshScene : public ::testing::Test {
 protected:
  // Loads a scene with one node "N" holding the object and the node keys given.
  INode* Load(const std::string& object, const std::string& nodeKeys = "", const std::string& top = "") {
    scene = SceneFromJson(R"({"version": 1, )" + top + R"("nodes": [{"name": "N", "object": )" + object +
                          (nodeKeys.empty() ? "" : ", " + nodeKeys) + "}]}");
    return scene ? scene->FindNode("N") : nullptr;
  }

  SavedSettings saved;
  std::unique_ptr<host::Scene> scene;
};

// One triangle in the XY plane with every kind of channel; vertex i carries specified normal i.
const char* kTriangle = R"({"type": "mesh",
  "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]], "materialIds": [3],
  "uv": {"vertices": [[0, 0], [1, 0], [0, 1]], "faces": [[0, 1, 2]]},
  "mapChannels": {"2": {"vertices": [[0.5, 0.5, 0], [1, 1, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}},
  "vertexColors": {"vertices": [[1, 0, 0], [0, 1, 0], [0, 0, 1]], "faces": [[0, 1, 2]]},
  "specifiedNormals": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]})";

std::vector<float> Normal(const ZR_Mesh& m, int face, int which) {
  const float* n = m.normals.data() + face * 12 + which * 3;
  return {n[0], n[1], n[2]};
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

}  // namespace

TEST_F(MeshScene, MirroredNodesTakeCornersBackwards) {
  struct Case {
    const char* what;
    const char* nodeKeys;
    bool mirrored;
    float z;  // of the normals along Z: the object offset alone turns them
  } cases[] = {
      {"plain", R"("vertexColors": true)", false, 1.0f},
      {"node scaled by -1 in x", R"("vertexColors": true, "transform": {"scale": [-1, 1, 1]})", true, 1.0f},
      {"object offset scaled by -1 in z", R"("vertexColors": true, "objectOffset": {"scale": [1, 1, -1]})", true,
       -1.0f},
      {"two negative axes turn it back", R"("vertexColors": true, "transform": {"scale": [-1, -1, 1]})", false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INode* node = Load(kTriangle, c.nodeKeys);
    ASSERT_TRUE(node);
    ZR_Mesh m(node, nullptr, 0);
    const std::vector<int32_t> corners = c.mirrored ? std::vector<int32_t>{2, 1, 0} : std::vector<int32_t>{0, 1, 2};
    EXPECT_EQ(m.faces, (std::vector<int32_t>{corners[0], corners[1], corners[2], 3}));
    EXPECT_EQ(m.texFaces, corners);
    EXPECT_EQ(m.channelFaces, corners);
    EXPECT_EQ(m.colorFaces, corners);
    // The corner normals follow the corners (vertex i's normal is axis i); the face normal is the
    // host's, turned only by the object offset.
    const float z = c.z;
    ExpectNear(Normal(m, 0, 0), {0, 0, z});
    for (int k = 0; k < 3; ++k) {
      std::vector<float> axis = {0, 0, 0};
      axis[size_t(corners[size_t(k)])] = corners[size_t(k)] == 2 ? z : 1.0f;
      ExpectNear(Normal(m, 0, k + 1), axis);
    }
  }
}

TEST_F(MeshScene, FaceMappedMaterialDropsTextureChannels) {
  for (bool faceMap : {false, true}) {
    SCOPED_TRACE(faceMap);
    INode* node =
        Load(kTriangle, R"("vertexColors": true, "material": "M")",
             std::string(R"("materials": [{"name": "M", "faceMap": )") + (faceMap ? "true" : "false") + "}], ");
    ASSERT_TRUE(node);
    ZR_Mesh m(node, nullptr, 0);
    EXPECT_EQ(m.texFaces.size(), faceMap ? 0u : 3u);
    EXPECT_EQ(m.texVertexCount, faceMap ? 0 : 3);
    EXPECT_EQ(m.channels.size(), faceMap ? 0u : 1u);
    EXPECT_EQ(m.colorVertexCount, 3);  // colours are not a texture channel
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
    for (const char* key : {"*MESH_NUMTVERTEX", "*MESH_TVERTLIST", "*MESH_NUMTVFACES", "*MESH_MAPPINGCHANNEL"})
      EXPECT_EQ(text.find(key) == std::string::npos, faceMap) << key;
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { m.Write(&s); });
    // texVertexCount at payload offset 12, channel count after vertices (36) and the face (16).
    EXPECT_EQ(bytes.substr(12 + 12, 4), I32(faceMap ? 0 : 3));
    if (faceMap) {
      EXPECT_EQ(bytes.substr(12 + 24 + 36 + 16, 4), I32(0));
    }
  }
}

TEST_F(MeshScene, ChannelsTwoToNinetyEightWithVertices) {
  INode* node = Load(R"({"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
    "mapChannels": {
      "5": {"vertices": [[5, 0, 0], [5, 1, 0], [5, 2, 0], [5, 3, 0]], "faces": [[3, 2, 1]]},
      "2": {"vertices": [[2, 0, 0], [2, 1, 0], [2, 2, 0]], "faces": [[0, 1, 2]]},
      "99": {"vertices": [[9, 9, 9]], "faces": [[0, 0, 0]]}}})");
  ASSERT_TRUE(node);
  // A supported channel without vertices.
  static_cast<host::MeshObject*>(node->EvalWorldState(0).obj)->mesh.setMapSupport(3);
  ZR_Mesh m(node, nullptr, 0);
  ASSERT_EQ(m.channels.size(), 2u);
  const ZR_MapChannel& two = m.channels[0];
  const ZR_MapChannel& five = m.channels[1];
  EXPECT_EQ(
      std::vector<int32_t>({two.kind, two.channel, two.vertexCount, two.firstVertex, two.faceCount, two.firstFace}),
      std::vector<int32_t>({1, 2, 3, 0, 1, 0}));
  EXPECT_EQ(std::vector<int32_t>(
                {five.kind, five.channel, five.vertexCount, five.firstVertex, five.faceCount, five.firstFace}),
            std::vector<int32_t>({1, 5, 4, 3, 1, 1}));
  EXPECT_EQ(m.channelVertexTotal, 7);
  EXPECT_EQ(m.channelFaceTotal, 2);
  EXPECT_EQ(m.channelFaces, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(m.channelVertices[3 * 3], 5.0f);
  // 32 + vertices 36 + face 16 + two descriptors 56 + totals 8 + 7 vertices 84 + 2 faces 24
  // + normals 48.
  EXPECT_EQ(m.Size(), 32 + 36 + 16 + 56 + 8 + 84 + 24 + 48);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { m.Write(&s); });
  EXPECT_EQ(bytes.size(), size_t(12 + m.size));
  EXPECT_EQ(bytes.substr(12 + 24 + 36 + 16, 4 + 56),
            I32(2) + Ints({1, 2, 3, 0, 1, 0, 0}) + Ints({1, 5, 4, 3, 1, 1, 0}));
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { m.Write(&s); });
  EXPECT_NE(text.find("*MESH_MAPPINGCHANNEL\t2"), std::string::npos);
  EXPECT_NE(text.find("*MESH_MAPPINGCHANNEL\t5"), std::string::npos);
  EXPECT_EQ(text.find("*MESH_MAPPINGCHANNEL\t3"), std::string::npos);
  EXPECT_EQ(text.find("*MESH_MAPPINGCHANNEL\t99"), std::string::npos);
}

TEST_F(MeshScene, MappingsWithoutACornerTripleForEveryFaceAreSkipped) {
  // Two faces; then the host's colour, texture and channel 2 arrays each lose their second face.
  INode* node = Load(R"({"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
    "faces": [[0, 1, 2], [1, 3, 2]],
    "uv": {"vertices": [[0, 0], [1, 0]], "faces": [[0, 1, 0], [1, 0, 1]]},
    "mapChannels": {"2": {"vertices": [[2, 0, 0]], "faces": [[0, 0, 0], [0, 0, 0]]},
                    "3": {"vertices": [[3, 0, 0]], "faces": [[0, 0, 0], [0, 0, 0]]}},
    "vertexColors": {"vertices": [[1, 0, 0]], "faces": [[0, 0, 0], [0, 0, 0]]}})",
                     R"("vertexColors": true)");
  ASSERT_TRUE(node);
  Mesh& host = static_cast<host::MeshObject*>(node->EvalWorldState(0).obj)->mesh;
  for (int channel : {0, 1, 2}) {
    std::vector<TVFace>& faces = host.Map(channel).tf;
    faces = {faces[0]};  // exactly one face's room: nothing behind it to read
  }
  ZR_Mesh m(node, nullptr, 0);
  EXPECT_EQ(m.faceCount, 2);
  EXPECT_EQ(m.texVertexCount, 0);
  EXPECT_EQ(m.colorVertexCount, 0);
  ASSERT_EQ(m.channels.size(), 1u);  // channel 3 keeps both faces
  EXPECT_EQ(m.channels[0].channel, 3);
  EXPECT_EQ(m.channelFaces, (std::vector<int32_t>(6, 0)));
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(m.Write(&s), 1); });
  EXPECT_EQ(bytes.size(), size_t(12 + m.size));
}

TEST_F(MeshScene, VertexColoursFollowTheDisplayFlag) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    INode* node = Load(kTriangle, std::string(R"("vertexColors": )") + (shown ? "true" : "false"));
    ASSERT_TRUE(node);
    ZR_Mesh m(node, nullptr, 0);
    EXPECT_EQ(m.colorVertexCount, shown ? 3 : 0);
    EXPECT_EQ(m.colorFaces.size(), shown ? 3u : 0u);
    EXPECT_EQ(m.colorVertices.size(), shown ? 9u : 0u);
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { m.Write(&s); });
    EXPECT_EQ(text.find("*MESH_NUMCVERTEX") != std::string::npos, shown);
    EXPECT_EQ(text.find("*MESH_CFACELIST") != std::string::npos, shown);
  }
}

TEST_F(MeshScene, VertexNormalsFollowSmoothingGroups) {
  // Face 0 (0, 1, 2) lies in the XY plane; face 1 (1, 3, 2) rises to (1, 1, 1) and shares the
  // edge 1-2. n0 = (0, 0, 1); n1 = (-1, -1, 1) / sqrt 3; m = normalised n0 + n1.
  const std::vector<float> n0 = {0, 0, 1}, n1 = {-0.57735027f, -0.57735027f, 0.57735027f},
                           m = {-0.32505758f, -0.32505758f, 0.88807383f};
  struct Case {
    const char* groups;
    std::vector<std::vector<float>> face0, face1;  // corner normals
  } cases[] = {
      {"[1, 2]", {n0, n0, n0}, {n1, n1, n1}},  // a shared vertex in two groups
      {"[1, 1]", {n0, m, m}, {m, n1, m}},      // one group: shared vertices are smoothed
      {"[6, 4]", {n0, m, m}, {m, n1, m}},      // groups that share a bit smooth too
      {"[0, 2]", {n0, n0, n0}, {n1, n1, n1}},  // group 0: the face normal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    INode* node = Load(std::string(R"({"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 1]],
      "faces": [[0, 1, 2], [1, 3, 2]], "smoothingGroups": )") +
                       c.groups + "}");
    ASSERT_TRUE(node);
    ZR_Mesh mesh(node, nullptr, 0);
    ExpectNear(Normal(mesh, 0, 0), n0);
    ExpectNear(Normal(mesh, 1, 0), n1);
    for (int k = 0; k < 3; ++k) {
      ExpectNear(Normal(mesh, 0, k + 1), c.face0[size_t(k)]);
      ExpectNear(Normal(mesh, 1, k + 1), c.face1[size_t(k)]);
    }
  }
}

TEST(VertexNormal, RulesOfTheRenderVertex) {
  // Two faces in groups 1 and 6 around vertex 0; its render vertex is then set by hand.
  Mesh mesh;
  mesh.verts = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
  mesh.setNumFaces(2);
  mesh.faces[0].setVerts(0, 1, 2);
  mesh.faces[0].setSmGroup(1);
  mesh.faces[1].setVerts(0, 1, 3);
  mesh.faces[1].setSmGroup(6);
  mesh.buildNormals();
  const Point3 f0 = mesh.getFaceNormal(0), f1 = mesh.getFaceNormal(1);
  ASSERT_EQ(f0, Point3(0, 0, 1));
  ASSERT_EQ(f1, Point3(0, -1, 0));
  const Point3 a(1, 0, 0), b(0, 1, 0), c(0.6f, 0.8f, 0);
  struct Case {
    const char* what;
    DWORD flags;
    Point3 rn;
    std::vector<RNormal> ern;
    int face;
    Point3 expected;
  } cases[] = {
      {"specified normal wins", SPECIFIED_NORMAL | 1, a, {}, 0, a},
      {"no normals: face normal", 0, a, {}, 1, f1},
      {"one normal", 1, b, {}, 0, b},
      {"the last that shares a group", 3, a, {{a, 1}, {b, 2}, {c, 4}}, 1, c},
      {"the only one that shares", 3, a, {{a, 1}, {b, 2}, {c, 8}}, 1, b},
      {"none shares: face normal", 2, a, {{a, 8}, {b, 16}}, 0, f0},
      {"count beyond the stored normals", 5, a, {{b, 1}}, 0, b},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RVertex& rv = mesh.getRVert(0);
    rv.rFlags = k.flags;
    rv.rn.normal = k.rn;
    rv.ern = k.ern;
    EXPECT_EQ(ZR_VertexNormal(mesh, 0, k.face), k.expected);
  }
  // A vertex the mesh has no render vertex for gets the face normal.
  EXPECT_EQ(ZR_VertexNormal(mesh, 9, 0), f0);
}

TEST_F(MeshScene, UnitScaleDoublesPositionsOnly) {
  INode* node = Load(kTriangle, R"("transform": {"position": [7, 7, 7]}, "objectOffset": {"position": [0, 0, 1]})");
  ASSERT_TRUE(node);
  unitScale = 2.0;
  ZR_Mesh m(node, nullptr, 0);
  // Node frame: the object offset moves the triangle up by 1, then everything doubles.
  EXPECT_EQ(m.vertices, (std::vector<float>{0, 0, 2, 2, 0, 2, 0, 2, 2}));
  EXPECT_EQ(m.texVertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  ExpectNear(Normal(m, 0, 0), {0, 0, 1}, 0.0f);
}

TEST_F(MeshScene, VertexFrames) {
  // Node scaled by 2 and moved to (10, 0, 0); object offset turned +90 degrees about X (Y goes
  // to Z, Z to -Y) and moved by (0, 0, 5).
  const char* keys = R"("transform": {"position": [10, 0, 0], "scale": [2, 2, 2]},
    "objectOffset": {"position": [0, 0, 5], "rotation": {"axis": [1, 0, 0], "angle": 90}})";
  struct Case {
    const char* what;
    bool worldSpace, removeScaling;
    std::vector<float> vertices;  // of (0, 0, 0), (1, 0, 0), (0, 1, 0)
  } cases[] = {
      {"node frame", false, false, {0, 0, 5, 1, 0, 5, 0, 0, 6}},
      {"node frame, scaling removed", false, true, {0, 0, 10, 2, 0, 10, 0, 0, 12}},
      {"world", true, false, {10, 0, 10, 12, 0, 10, 10, 0, 12}},
      // The world positions multiplied again by the node's own scale factors.
      {"world, scaling removed", true, true, {20, 0, 20, 24, 0, 20, 20, 0, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INode* node = Load(kTriangle, keys);
    ASSERT_TRUE(node);
    exportSettings.worldSpace = c.worldSpace;
    exportSettings.removeScaling = c.removeScaling;
    ZR_Mesh m(node, nullptr, 0);
    ExpectNear(m.vertices, c.vertices, 1e-5f);
    // Normals are turned by the object offset alone, in every frame: Z goes to -Y.
    ExpectNear(Normal(m, 0, 0), {0, -1, 0});
    ExpectNear(Normal(m, 0, 2), {0, 0, 1});  // vertex 1's specified (0, 1, 0)
  }
}

TEST_F(MeshScene, MaterialReference) {
  const std::string top = R"("materials": [{"name": "A"}, {"name": "B"}], )";
  struct Case {
    const char* what;
    const char* nodeKeys;
    bool withList;
    int expected;
  } cases[] = {
      {"no material", "", true, -1},
      {"second in the list", R"("material": "B")", true, 1},
      {"no list given", R"("material": "B")", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INode* node = Load(kTriangle, c.nodeKeys, top);
    ASSERT_TRUE(node);
    ZR_MaterialList list;
    list.Add(scene->materials[0]);
    list.Add(scene->materials[1]);
    ZR_Mesh m(node, c.withList ? &list : nullptr, 0);
    EXPECT_EQ(m.materialRef, c.expected);
  }
  // A material that is not in the list.
  INode* node = Load(kTriangle, R"("material": "B")", top);
  ZR_MaterialList list;
  list.Add(scene->materials[0]);
  EXPECT_EQ(ZR_Mesh(node, &list, 0).materialRef, -1);
}

TEST_F(MeshScene, ObjectsWithoutATriangleMesh) {
  struct Case {
    const char* what;
    const char* object;
  } cases[] = {
      {"dummy helper", R"({"type": "helper", "class": "dummy"})"},
      {"shape", R"({"type": "shape"})"},
      {"no object", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INode* node = Load(std::string(c.object) == "null" ? R"({"type": "mesh", "vertices": [], "faces": []})" : c.object,
                       R"("backfaceCull": true, "material": "A")", R"("materials": [{"name": "A"}], )");
    ASSERT_TRUE(node);
    if (std::string(c.object) == "null") static_cast<host::Node*>(node)->object = nullptr;
    ZR_MaterialList list;
    list.Add(node->GetMtl());
    ZR_Mesh m(node, &list, 0);
    EXPECT_EQ(m.vertexCount, 0);
    EXPECT_EQ(m.faceCount, 0);
    EXPECT_TRUE(m.normals.empty());
    EXPECT_EQ(m.materialRef, -1);
    EXPECT_EQ(m.backfaceCull, 1);
    EXPECT_EQ(m.Size(), 32);
  }
}

TEST_F(MeshScene, ProceduralObjectConvertsToANewMesh) {
  INode* node = Load(R"({"type": "box", "size": [2, 2, 2]})");
  ASSERT_TRUE(node);
  ZR_Mesh m(node, nullptr, 0);
  EXPECT_EQ(m.vertexCount, 8);
  EXPECT_EQ(m.faceCount, 12);
  EXPECT_GT(m.texVertexCount, 0);
  EXPECT_EQ(m.normals.size(), 12u * 12u);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { m.Write(&s); });
  EXPECT_EQ(bytes.size(), size_t(12 + m.Size()));
}
