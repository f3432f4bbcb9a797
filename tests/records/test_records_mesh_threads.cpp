// The mesh's text form formatted on several threads, and its normals turned on several
// threads, give the bytes of one thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "format/pieces.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "records/mesh.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// A float of random bits (infinities, NaNs, subnormals and all), or a plain coordinate.
float RandomFloat(std::mt19937& random) {
  if (random() % 4 == 0) {
    const uint32_t bits = uint32_t(random());
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(random);
}

int32_t RandomIndex(std::mt19937& random) {
  return random() % 16 == 0 ? int32_t(random()) : int32_t(random() % 100000);
}

struct Shape {
  int vertices, faces, texVertices, channels, colours, level;
};

void FillRandomly(ZR_Mesh& m, const Shape& shape, std::mt19937& random) {
  auto floats = [&](std::vector<float>& v, size_t n) {
    v.resize(n);
    for (float& f : v) f = RandomFloat(random);
  };
  auto indices = [&](std::vector<int32_t>& v, size_t n) {
    v.resize(n);
    for (int32_t& i : v) i = RandomIndex(random);
  };
  m.vertexCount = shape.vertices;
  m.faceCount = shape.faces;
  floats(m.vertices, size_t(shape.vertices) * 3);
  indices(m.faces, size_t(shape.faces) * 4);
  // A mapping's vertices and a corner triple for every face.
  auto mapping = [&](std::vector<float>& v, std::vector<int32_t>& corners, int count) {
    if (count == 0) return;
    floats(v, size_t(count) * 3);
    indices(corners, size_t(shape.faces) * 3);
  };
  m.texVertexCount = shape.texVertices;
  mapping(m.texVertices, m.texFaces, shape.texVertices);
  for (int c = 0; c < shape.channels; ++c) {
    const int32_t vertexCount = shape.texVertices / 2 + c;
    m.channels.push_back(
        ZR_MapChannel{1, 2 + c, vertexCount, m.channelVertexTotal, shape.faces, m.channelFaceTotal, 0});
    m.channelVertexTotal += vertexCount;
    m.channelFaceTotal += shape.faces;
  }
  floats(m.channelVertices, size_t(m.channelVertexTotal) * 3);
  indices(m.channelFaces, size_t(m.channelFaceTotal) * 3);
  m.colorVertexCount = shape.colours;
  mapping(m.colorVertices, m.colorFaces, shape.colours);
  floats(m.normals, size_t(shape.faces) * 12);
  m.materialRef = int32_t(random() % 10);
}

std::string TextOf(ZR_Mesh& m, int level, int threads) {
  SetWorkThreads(threads);
  std::string text = StreamBytes(Text, [&](ZR_Stream& s) {
    for (int i = 0; i < level; ++i) s.IncIndent();
    EXPECT_EQ(m.Write(&s), 1);
  });
  SetWorkThreads(0);
  return text;
}

}  // namespace

TEST(MeshThreads, RandomMeshesWriteTheBytesOfOneThread) {
  // Lists below, at and well beyond the length that is split into pieces (65,536 lines, in
  // pieces of 1,024), of counts that do not fill their last piece; at the deepest level the
  // lines are the longest.
  const Shape shapes[] = {
      {3, 1, 3, 1, 1, 1},
      {65535, 16383, 0, 0, 0, 1},
      {65536, 16384, 65537, 1, 0, 2},
      {20000, 70011, 9001, 2, 20483, 1},
      {5000, 17000, 8200, 1, 8193, kMaxIndent},
  };
  std::mt19937 random(20270101);
  for (const Shape& shape : shapes) {
    ZR_Mesh m;
    FillRandomly(m, shape, random);
    ASSERT_TRUE(m.Consistent());
    const std::string one = TextOf(m, shape.level, 1);
    ASSERT_GT(one.size(), 100u);
    for (int threads : {2, 5, 16})
      EXPECT_TRUE(TextOf(m, shape.level, threads) == one)
          << shape.vertices << " vertices, " << shape.faces << " faces, " << threads << " threads";
  }
}

TEST(MeshThreads, NormalsTurnedOnSeveralThreadsAreThoseOfOne) {
  // Random triangles over few vertices, so that most vertices have several normals: faces
  // without a smoothing group, in one or in several groups, and vertices with a normal of
  // their own. A node that mirrors and scales unevenly, in node and in world space.
  SavedSettings saved;
  std::mt19937 random(20270102);
  host::Node root, node;
  host::MeshObject object;
  Mesh& m = object.mesh;
  constexpr int kVertices = 3000, kFaces = 70001;
  m.setNumVerts(kVertices);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  for (Point3& v : m.verts) v = Point3(coordinate(random), coordinate(random), coordinate(random));
  for (int f = 0; f < kFaces; ++f) {
    Face face;
    face.setVerts(DWORD(random() % kVertices), DWORD(random() % kVertices), DWORD(random() % kVertices));
    const uint32_t pick = uint32_t(random() % 4);
    face.setSmGroup(pick == 0 ? 0 : pick == 1 ? 1u : (1u << (random() % 32)) | (1u << (random() % 32)));
    m.faces.push_back(face);
  }
  for (int v = 0; v < kVertices; v += 7) m.setSpecifiedNormal(v, Point3(0.0f, 0.6f, 0.8f));
  root.isRoot = true;
  node.object = &object;
  node.transform.matrix = host::ComposeTransform(Point3(1, 2, 3), Quat(0.1f, 0.2f, 0.3f, 0.927f), Point3(2, -1, 0.5f));
  root.AddChild(&node);
  for (int world : {0, 1}) {
    exportSettings.worldSpace = world;
    exportSettings.removeScaling = world;
    SetWorkThreads(1);
    ZR_Mesh one(&node, nullptr, 0);
    ASSERT_EQ(one.normals.size(), size_t(kFaces) * 12);
    for (int threads : {2, 7, 16}) {
      SetWorkThreads(threads);
      ZR_Mesh several(&node, nullptr, 0);
      EXPECT_TRUE(std::memcmp(several.normals.data(), one.normals.data(), one.normals.size() * sizeof(float)) == 0)
          << threads << " threads, world space " << world;
    }
    SetWorkThreads(0);
  }
}
