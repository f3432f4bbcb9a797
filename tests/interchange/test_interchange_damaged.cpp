// Interchange files with values no model file can hold (infinities, NaN): refused with the place,
// or read without them and named, never written into a model file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "tests/support/interchange_files.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

const std::vector<float> kCorners = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// A node moved along X by the keys of one second: at 0, 0.5 and 1 second.
std::string Slide(float middle) { return TranslationKeysGltf("Slide", {0, 0.5f, 1}, {0, 0, 0, middle, 0, 0, 3, 0, 0}); }

TEST(InterchangeDamaged, PositionsTransformsAndKeysThatAreNotFiniteRefuseTheFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string reason;  // after "<file>: "
  };
  const Case cases[] = {
      {"position", OneMeshGltf("Tri", {{"POSITION", "VEC3", {0, 0, 0, kInf, 0, 0, 0, 1, 0}}}, {0, 1, 2}),
       "mesh \"Tri\": the position of vertex 1 is not a finite number"},
      {"NaN position", OneMeshGltf("Tri", {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, kNaN, 0}}}, {0, 1, 2}),
       "mesh \"Tri\": the position of vertex 2 is not a finite number"},
      // 1e39 is beyond a float: the translation reads as infinity.
      {"transform", R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
         "nodes": [{"name": "Far", "translation": [1e39, 0, 0]}, {"name": "Near"}]})",
       "node \"Far\": its transform is not a finite matrix"},
      {"key", Slide(kNaN), "node \"Slide\": animation key 1 is not a finite number"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.file("bad.gltf"), c.file);
    std::string error;
    EXPECT_EQ(host::LoadScene(dir.file("bad.gltf"), {}, &error), nullptr) << c.name;
    EXPECT_EQ(error, dir.file("bad.gltf") + ": " + c.reason) << c.name;
  }
  // The same key, finite, loads: the check is of the value alone.
  TempDir dir;
  WriteFile(dir.file("slide.gltf"), Slide(1.5f));
  std::string error;
  EXPECT_NE(host::LoadScene(dir.file("slide.gltf"), {}, &error), nullptr) << error;
}

// Normals, texture coordinates and colours are read without the values that are not finite.
TEST(InterchangeDamaged, NormalsCoordinatesAndColoursThatAreNotFiniteAreLeftOutAndNamed) {
  TempDir dir;
  WriteFile(dir.file("tri.gltf"), OneMeshGltf("Tri",
                                              {{"POSITION", "VEC3", kCorners},
                                               {"NORMAL", "VEC3", {kNaN, 0, 1, 0, 0, 1, 0, 0, 1}},
                                               {"TEXCOORD_0", "VEC2", {0.5f, 0.5f, kInf, 0, 0, 0.25f}},
                                               {"COLOR_0", "VEC4", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, -kInf, 1}}},
                                              {0, 1, 2}));
  std::string error, information;
  auto scene = host::LoadScene(dir.file("tri.gltf"), {}, &error, &information);
  ASSERT_NE(scene, nullptr) << error;
  EXPECT_EQ(information, dir.file("tri.gltf") +
                             ": not read as it stands: normals, texture coordinates or colours that are not finite "
                             "numbers (smoothed; coordinates 0, colours white): Tri");
  host::Node* tri = scene->FindHostNode("Tri");
  ASSERT_NE(tri, nullptr);
  auto* object = dynamic_cast<TriObject*>(tri->object);
  ASSERT_NE(object, nullptr);
  Mesh& mesh = object->mesh;
  ASSERT_EQ(mesh.getNumVerts(), 3);
  mesh.buildNormals();
  for (int v = 0; v < 3; ++v) {
    const bool specified = (mesh.getRVert(v).rFlags & SPECIFIED_NORMAL) != 0;
    // The corner of the NaN normal is smoothed (the face's own normal); the others keep theirs.
    // The file's +Z is the host's -Y once turned upright.
    EXPECT_EQ(specified, !(mesh.verts[v] == Point3(0, 0, 0))) << "vertex " << v;
    ExpectNear(mesh.getRVert(v).rn.normal, Point3(0, -1, 0));
  }
  // Texture vertices and colours by corner: (1, 0) had an infinite u, (0, 1) an infinite blue.
  // glTF's v runs down the image, the host's up: v is 1 - v. The file's corner (0, 1, 0) stands
  // at (0, 0, 1).
  const Point3 uv[3] = {Point3(0.5f, 0.5f, 0), Point3(0, 0, 0), Point3(0, 0.75f, 0)};
  const Point3 colour[3] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 1)};
  for (int k = 0; k < 3; ++k) {
    const int v = int(mesh.faces[0].v[k]);
    const int at = mesh.verts[v] == Point3(1, 0, 0) ? 1 : mesh.verts[v] == Point3(0, 0, 1) ? 2 : 0;
    ExpectNear(mesh.tVerts()[mesh.tvFace()[0].t[k]], uv[at]);
    ExpectNear(mesh.vertCol()[mesh.vcFace()[0].t[k]], colour[at]);
  }
}

}  // namespace
