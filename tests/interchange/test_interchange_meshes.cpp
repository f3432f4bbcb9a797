// The meshes of interchange files as the host reads them: large ones on several threads, meshes
// that several nodes' lists share, each given back once its last list is read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "tests/support/interchange_files.h"

namespace {

std::unique_ptr<host::Scene> Load(const std::string& path, int threads, std::string* information = nullptr) {
  host::LoadOptions options;
  options.threads = threads;
  std::string error;
  auto scene = host::LoadScene(path, options, &error, information);
  EXPECT_NE(scene, nullptr) << error;
  return scene;
}

Mesh* MeshOf(host::Scene& scene, const std::string& name) {
  host::Node* node = scene.FindHostNode(name);
  auto* tri = dynamic_cast<TriObject*>(node ? node->object : nullptr);
  EXPECT_NE(tri, nullptr) << "no mesh on " << name;
  return tri ? &tri->mesh : nullptr;
}

// Every value of a host mesh that an export reads, channels and normals included.
void ExpectSameMesh(Mesh& a, Mesh& b) {
  ASSERT_EQ(a.verts.size(), b.verts.size());
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (size_t i = 0; i < a.verts.size(); ++i) ASSERT_EQ(a.verts[i], b.verts[i]) << "vertex " << i;
  for (size_t f = 0; f < a.faces.size(); ++f)
    for (int k = 0; k < 3; ++k) ASSERT_EQ(a.faces[f].v[k], b.faces[f].v[k]) << "face " << f;
  for (int ch = 0; ch < MAX_MESHMAPS; ++ch) {
    ASSERT_EQ(a.mapSupport(ch), b.mapSupport(ch)) << "channel " << ch;
    if (!a.mapSupport(ch)) continue;
    const MeshMap &ma = a.Map(ch), &mb = b.Map(ch);
    ASSERT_EQ(ma.tv.size(), mb.tv.size()) << "channel " << ch;
    ASSERT_EQ(ma.tf.size(), mb.tf.size()) << "channel " << ch;
    for (size_t i = 0; i < ma.tv.size(); ++i) ASSERT_EQ(ma.tv[i], mb.tv[i]) << "channel " << ch << " value " << i;
    for (size_t f = 0; f < ma.tf.size(); ++f)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(ma.tf[f].t[k], mb.tf[f].t[k]) << "channel " << ch << " face " << f;
  }
  a.buildNormals();
  b.buildNormals();
  ASSERT_EQ(a.numRVerts(), b.numRVerts());
  for (int v = 0; v < a.numRVerts(); ++v) {
    ASSERT_EQ(a.getRVert(v).rFlags, b.getRVert(v).rFlags) << "vertex " << v;
    ASSERT_EQ(a.getRVert(v).rn.getNormal(), b.getRVert(v).rn.getNormal()) << "vertex " << v;
  }
}

// A grid of kSide x kSide positions, each given twice (the lower triangles of a square use the
// first copy, the upper ones the second): 80,000 vertices in the file, enough for threads.
constexpr int kSide = 200;
constexpr int kCopy = kSide * kSide;

TEST(InterchangeMeshes, ALargeMeshReadsTheSameOnOneThreadAndOnMany) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> positions, normals, uv0, uv1, colours;
  for (int copy = 0; copy < 2; ++copy)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int v = copy * kCopy + y * kSide + x;
        positions.insert(positions.end(), {float(x), float(y), 0.0f});
        // Vertex 5 of the first copy has no usable normal: it stays apart from its twin.
        normals.insert(normals.end(), {0.0f, 0.0f, v == 5 ? nan : 1.0f});
        // The same coordinates on both copies, but a NaN on vertex 7 (read as 0 0, which no other
        // corner has: glTF's v runs down).
        uv0.insert(uv0.end(), {v == 7 ? nan : float(x) / kSide, v == 7 ? nan : float(y) / kSide});
        uv1.insert(uv1.end(), {float(x), float(y + copy * kSide)});
        colours.insert(colours.end(), {float(x % 2), float(y % 2), float(copy), 1.0f});
      }
  std::vector<uint32_t> indices;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const uint32_t a = uint32_t(y * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
      indices.insert(indices.end(), {a, b, c});
      indices.insert(indices.end(), {kCopy + b, kCopy + d, kCopy + c});
    }
  TempDir dir;
  WriteFile(dir.file("grid.gltf"), OneMeshGltf("Grid",
                                               {{"POSITION", "VEC3", positions},
                                                {"NORMAL", "VEC3", normals},
                                                {"TEXCOORD_0", "VEC2", uv0},
                                                {"TEXCOORD_1", "VEC2", uv1},
                                                {"COLOR_0", "VEC4", colours}},
                                               indices));
  std::string oneInformation, manyInformation;
  auto one = Load(dir.file("grid.gltf"), 1, &oneInformation);
  auto many = Load(dir.file("grid.gltf"), 4, &manyInformation);
  ASSERT_TRUE(one && many);
  Mesh* a = MeshOf(*one, "Grid");
  Mesh* b = MeshOf(*many, "Grid");
  ASSERT_TRUE(a && b);
  // The twins joined but vertex 5's; channel 1 by value, with vertex 7's 0 0 besides; channel 2
  // keeps every vertex; the colours have eight values.
  EXPECT_EQ(a->getNumVerts(), kCopy + 1);
  EXPECT_EQ(a->getNumFaces(), 2 * (kSide - 1) * (kSide - 1));
  EXPECT_EQ(a->getNumMapVerts(1), kCopy + 1);
  EXPECT_EQ(a->getNumMapVerts(2), 2 * kCopy);
  EXPECT_EQ(a->getNumVertCol(), 8);
  EXPECT_NE(oneInformation.find("not finite numbers"), std::string::npos) << oneInformation;
  EXPECT_EQ(manyInformation, oneInformation);
  ExpectSameMesh(*a, *b);
}

// Three nodes of two geometries: both, the first alone, both the other way round. Each node keeps
// the triangles of its own list.
TEST(InterchangeMeshes, MeshesOfSeveralNodeListsStayWithEach) {
  TempDir dir;
  auto geometry = [](const std::string& id, float x) {
    const std::string a = std::to_string(x), b = std::to_string(x + 1);
    return "<geometry id=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" + id +
           "-a\" count=\"9\">" + a + " 0 0 " + b + " 0 0 " + a +
           " 1 0</float_array><technique_common><accessor source=\"#" + id +
           "-a\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>" +
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices><triangles count=\"1\">" +
           "<input semantic=\"VERTEX\" source=\"#" + id +
           "-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry>";
  };
  auto node = [](const std::string& name, std::initializer_list<const char*> geometries) {
    std::string text = "<node id=\"" + name + "\" name=\"" + name + "\">";
    for (const char* g : geometries) text += std::string("<instance_geometry url=\"#") + g + "\"/>";
    return text + "</node>";
  };
  WriteFile(dir.file("shared.dae"),
            R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_geometries>)" +
                geometry("Left", 0) + geometry("Right", 10) + R"(</library_geometries>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">)" +
                node("Both", {"Left", "Right"}) + node("LeftOnly", {"Left"}) + node("Reversed", {"Right", "Left"}) +
                R"(</visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)");
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    auto scene = Load(dir.file("shared.dae"), threads);
    ASSERT_TRUE(scene);
    // A node's triangles by the x of their first corner, in the order of its list.
    auto firstCorners = [&](const std::string& name) {
      std::vector<float> xs;
      if (Mesh* m = MeshOf(*scene, name))
        for (const Face& f : m->faces) xs.push_back(m->verts[f.v[0]].x);
      return xs;
    };
    EXPECT_EQ(firstCorners("Both"), (std::vector<float>{0, 10}));
    EXPECT_EQ(firstCorners("LeftOnly"), (std::vector<float>{0}));
    EXPECT_EQ(firstCorners("Reversed"), (std::vector<float>{10, 0}));
  }
}

}  // namespace
