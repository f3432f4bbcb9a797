// Geometry objects built from scene nodes: names, parents, flags, a whole record in text form,
// and sizes that match the bytes behind every header.
#include <gtest/gtest.h>

#include "format/settings.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "records/geoobject.h"
#include "records/material.h"
#include "tests/support/records_geometry.h"
#include "tests/support/test_support.h"

namespace {

// A unit box from (0, 0, 0) to (1, 1, 1), each side two triangles in its own smoothing group
// and with its own material ID, one texture channel of four vertices; at (10, 0, 0) under a group.
const char* kBoxScene = R"({
  "version": 1,
  "materials": [{"name": "Crate"}],
  "nodes": [
    {"name": "Group 01", "object": {"type": "helper", "class": "dummy"}, "shadeVertexColors": true,
     "children": [
       {"name": "Box01", "material": "Crate", "transform": {"position": [10, 0, 0]},
        "object": {"type": "mesh",
          "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0], [0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]],
          "faces": [[0, 2, 3], [3, 1, 0], [4, 5, 7], [7, 6, 4], [0, 1, 5], [5, 4, 0],
                    [1, 3, 7], [7, 5, 1], [3, 2, 6], [6, 7, 3], [2, 0, 4], [4, 6, 2]],
          "smoothingGroups": [1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32],
          "materialIds": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5],
          "uv": {"vertices": [[0, 0], [1, 0], [0, 1], [1, 1]],
                 "faces": [[0, 1, 3], [3, 2, 0], [0, 1, 3], [3, 2, 0], [0, 1, 3], [3, 2, 0],
                           [0, 1, 3], [3, 2, 0], [0, 1, 3], [3, 2, 0], [0, 1, 3], [3, 2, 0]]}}}
     ]}
  ]
})";

// Each test gets a freshly parsed scene. A test may therefore take raw node and object pointers
// from it, which must not outlive the fixture.
class GeoObjectScene : public ::testing::Test {
 protected:
  void SetUp() override { scene = SceneFromJson(kBoxScene); }
  // Gives null when the scene did not load, so a test stops at its own ASSERT_TRUE instead of
  // crashing here.
  INode* Node(const char* name) { return scene ? scene->FindNode(name) : nullptr; }
  // The node is dereferenced without a check, so callers assert it first.
  Object* Evaluated(INode* node) { return node->EvalWorldState(0).obj; }

  // exportSettings and unitScale are globals that the size test changes and does not put back
  // itself. This member is declared first, so it is constructed before the scene and destroyed
  // after it.
  SavedSettings saved;
  std::unique_ptr<host::Scene> scene;
};

}  // namespace

TEST_F(GeoObjectScene, UnitBoxInTextForm) {
  INode* box = Node("Box01");
  ASSERT_TRUE(box);
  ZR_MaterialList materials;
  // The box's material is the first in the list, which is why the mesh is expected to end with
  // *MATERIAL_REF 0 and not -1.
  materials.Add(box->GetMtl());
  ZR_GeoObject g(box, Evaluated(box), &materials, 0);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 1); });
  // Every vertex normal of a side is the side's normal: each side has its own group.
  const std::string bottom = "0.000000\t0.000000\t-1.000000", top = "0.000000\t0.000000\t1.000000",
                    front = "0.000000\t-1.000000\t0.000000", right = "1.000000\t0.000000\t0.000000",
                    back = "0.000000\t1.000000\t0.000000", left = "-1.000000\t0.000000\t0.000000";
  // Builds the four lines of one face: its normal, then one line for each corner with that
  // corner's vertex index, all with the same vector. Face 0 runs 0, 2, 3, so its edges are (0, 1,
  // 0) and (1, 1, 0), and their cross product is (0, 0, -1), the bottom.
  auto normals = [](int face, const std::string& n, int a, int b, int c) {
    return "\t\t\t*MESH_FACENORMAL\t" + std::to_string(face) + "\t" + n + "\n" + "\t\t\t\t*MESH_VERTEXNORMAL\t" +
           std::to_string(a) + "\t" + n + "\n" + "\t\t\t\t*MESH_VERTEXNORMAL\t" + std::to_string(b) + "\t" + n + "\n" +
           "\t\t\t\t*MESH_VERTEXNORMAL\t" + std::to_string(c) + "\t" + n + "\n";
  };
  std::string tfaces;
  // The scene's texture faces alternate: the even ones are 0 1 3 and the odd ones 3 2 0.
  for (int f = 0; f < 12; ++f)
    tfaces += "\t\t\t*MESH_TFACE\t" + std::to_string(f) + (f % 2 ? "\t3\t2\t0\n" : "\t0\t1\t3\n");
  // The node's offset of 10 appears in *TM_ROW3 alone, while the vertices keep their object
  // coordinates from 0 to 1. The texture and normal blocks, absent from an empty mesh, come
  // between the face list and *BACKFACE_CULL.
  const std::string expected =
      "*GEOMOBJECT\n"
      "{\n"
      "\t*NODE_NAME\tBox01\n"
      "\t*NODE_PARENT\tGroup 01\n"
      "\t*NODE_SHADEVERTS\t0\n"
      "\t*NODE_TM\n"
      "\t{\n"
      "\t\t*NODE_NAME\tBox01\n"
      "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
      "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
      "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
      "\t\t*TM_ROW3 10.000000\t0.000000\t0.000000\n"
      "\t}\n"
      "\t*MESH\n"
      "\t{\n"
      "\t\t*TIMEVALUE\t0\n"
      "\t\t*MESH_NUMVERTEX\t8\n"
      "\t\t*MESH_NUMFACES\t12\n"
      "\t\t*MESH_VERTEX_LIST\n"
      "\t\t{\n"
      "\t\t\t*MESH_VERTEX\t0\t0.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX\t1\t1.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX\t2\t0.000000\t1.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX\t3\t1.000000\t1.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX\t4\t0.000000\t0.000000\t1.000000\n"
      "\t\t\t*MESH_VERTEX\t5\t1.000000\t0.000000\t1.000000\n"
      "\t\t\t*MESH_VERTEX\t6\t0.000000\t1.000000\t1.000000\n"
      "\t\t\t*MESH_VERTEX\t7\t1.000000\t1.000000\t1.000000\n"
      "\t\t}\n"
      "\t\t*MESH_FACE_LIST\n"
      "\t\t{\n"
      "\t\t\t*MESH_FACE\t   0\tA:    0\tB:    2\tC:    3\t*MESH_MTLID 0\n"
      "\t\t\t*MESH_FACE\t   1\tA:    3\tB:    1\tC:    0\t*MESH_MTLID 0\n"
      "\t\t\t*MESH_FACE\t   2\tA:    4\tB:    5\tC:    7\t*MESH_MTLID 1\n"
      "\t\t\t*MESH_FACE\t   3\tA:    7\tB:    6\tC:    4\t*MESH_MTLID 1\n"
      "\t\t\t*MESH_FACE\t   4\tA:    0\tB:    1\tC:    5\t*MESH_MTLID 2\n"
      "\t\t\t*MESH_FACE\t   5\tA:    5\tB:    4\tC:    0\t*MESH_MTLID 2\n"
      "\t\t\t*MESH_FACE\t   6\tA:    1\tB:    3\tC:    7\t*MESH_MTLID 3\n"
      "\t\t\t*MESH_FACE\t   7\tA:    7\tB:    5\tC:    1\t*MESH_MTLID 3\n"
      "\t\t\t*MESH_FACE\t   8\tA:    3\tB:    2\tC:    6\t*MESH_MTLID 4\n"
      "\t\t\t*MESH_FACE\t   9\tA:    6\tB:    7\tC:    3\t*MESH_MTLID 4\n"
      "\t\t\t*MESH_FACE\t  10\tA:    2\tB:    0\tC:    4\t*MESH_MTLID 5\n"
      "\t\t\t*MESH_FACE\t  11\tA:    4\tB:    6\tC:    2\t*MESH_MTLID 5\n"
      "\t\t}\n"
      "\t\t*MESH_NUMTVERTEX\t4\n"
      "\t\t*MESH_TVERTLIST\n"
      "\t\t{\n"
      "\t\t\t*MESH_TVERT\t0\t0.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_TVERT\t1\t1.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_TVERT\t2\t0.000000\t1.000000\t0.000000\n"
      "\t\t\t*MESH_TVERT\t3\t1.000000\t1.000000\t0.000000\n"
      "\t\t}\n"
      "\t\t*MESH_NUMTVFACES\t12\n"
      "\t\t*MESH_TFACELIST\n"
      "\t\t{\n" +
      tfaces +
      "\t\t}\n"
      "\t\t*MESH_NORMALS\n"
      "\t\t{\n" +
      normals(0, bottom, 0, 2, 3) + normals(1, bottom, 3, 1, 0) + normals(2, top, 4, 5, 7) + normals(3, top, 7, 6, 4) +
      normals(4, front, 0, 1, 5) + normals(5, front, 5, 4, 0) + normals(6, right, 1, 3, 7) +
      normals(7, right, 7, 5, 1) + normals(8, back, 3, 2, 6) + normals(9, back, 6, 7, 3) + normals(10, left, 2, 0, 4) +
      normals(11, left, 4, 6, 2) +
      "\t\t}\n"
      "\t\t*BACKFACE_CULL\t0\n"
      "\t\t*MATERIAL_REF\t0\n"
      "\t}\n"
      "}\n";
  EXPECT_EQ(text, CRLF(expected));
}

TEST_F(GeoObjectScene, DummyHelperBecomesAnEmptyGeometryObject) {
  INode* group = Node("Group 01");
  ASSERT_TRUE(group);
  // A dummy has no triangles, yet it is exported with its name, flag and transform, so that
  // children such as Box01 can name it as their parent. No material list is passed.
  ZR_GeoObject g(group, Evaluated(group), nullptr, 0);
  EXPECT_EQ(g.name, std::optional<std::string>("Group 01"));
  EXPECT_FALSE(g.parentName);  // a top-level node: its parent is the scene root
  EXPECT_EQ(g.parentNameLength, 0);
  // Taken from the node's shadeVertexColors in the scene. Box01 does not set it and gets 0.
  EXPECT_EQ(g.shadeVertexColors, 1);
  EXPECT_EQ(g.mesh.vertexCount, 0);
  EXPECT_EQ(g.nodeTM.name, std::optional<std::string>("Group 01"));
  // "Group 01" (N = 9), no parent, node transform 9 + 52, empty mesh 32.
  EXPECT_EQ(g.Size(), 9 + 0 + 33 + 61 + 32);
}

TEST_F(GeoObjectScene, MissingNodeOrObjectLeavesTheRecordEmpty) {
  INode* box = Node("Box01");
  ASSERT_TRUE(box);
  // With either the node or the object missing, nothing is copied, not even the name that the node
  // could supply. Type and version are still those of a valid record.
  ZR_GeoObject noObject(box, nullptr, nullptr, 0);
  EXPECT_FALSE(noObject.name);
  EXPECT_FALSE(noObject.parentName);
  EXPECT_EQ(noObject.shadeVertexColors, 0);
  EXPECT_EQ(noObject.type, 2);
  EXPECT_EQ(noObject.version, 4);
  // The reverse case: the object has eight vertices, but without a node none of them are taken.
  ZR_GeoObject noNode(nullptr, Evaluated(box), nullptr, 0);
  EXPECT_FALSE(noNode.name);
  EXPECT_EQ(noNode.mesh.vertexCount, 0);
  EXPECT_FALSE(noNode.nodeTM.name);
}

// The sizes of a binary geometry object: its own, its transform's and its mesh's each equal the
// bytes behind their headers.
void ExpectSizesMatch(const std::string& bytes, const ZR_GeoObject& g) {
  // Copies the bytes because names of varying length leave the offsets unaligned. Past the end it
  // gives 0, which matches neither child type, so a wrong size shows up as a failed expectation.
  auto i32 = [&](size_t at) {
    int32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  // A failed ASSERT here leaves this helper only; the calling test carries on.
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(i32(0), 2);
  // A size never counts its own 12-byte header, but a parent's size does include the headers of
  // its children.
  EXPECT_EQ(size_t(i32(8)), bytes.size() - 12);
  // Name, parent name and the flag come before the transform.
  const size_t tm = 12 + 4 + size_t(g.nameLength) + 4 + size_t(g.parentNameLength) + 1;
  EXPECT_EQ(i32(tm), 17);
  EXPECT_EQ(i32(tm + 8), 4 + g.nameLength + 48);
  // Steps over the transform using the size it declares, so a wrong size there also makes the mesh
  // type check fail. For Box01 this is 36 + 12 + 58 = 106.
  const size_t mesh = tm + 12 + size_t(i32(tm + 8));
  EXPECT_EQ(i32(mesh), 16);
  // The mesh is the last part of the record, so its payload must run to the final byte.
  EXPECT_EQ(size_t(i32(mesh + 8)), bytes.size() - mesh - 12);
}

TEST_F(GeoObjectScene, EverySizeMatchesTheBytesBehindItsHeader) {
  INode* box = Node("Box01");
  ASSERT_TRUE(box);
  struct Case {
    const char* what;
    bool worldSpace, removeScaling;
    double unitScale;
  } cases[] = {{"defaults", false, false, 1.0}, {"world, no scaling, metres", true, true, 0.0254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings are in place before the record is built, so building and writing both see the
    // same values.
    exportSettings.worldSpace = c.worldSpace;
    exportSettings.removeScaling = c.removeScaling;
    unitScale = c.unitScale;
    ZR_MaterialList materials;
    materials.Add(box->GetMtl());
    ZR_GeoObject g(box, Evaluated(box), &materials, 0);
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 1); });
    ExpectSizesMatch(bytes, g);
    // And the record reads back to the same bytes.
    ZR_GeoObject back;
    // Read expects to start at the version, so the four type bytes are cut off.
    ASSERT_EQ(ReadBack(bytes.substr(4), back), 1);
    // The settings of the case still apply here. With a unit scale of 0.0254, lengths scaled a
    // second time on reading or writing would change the bytes.
    EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { back.Write(&s); }), bytes);
  }
}

TEST(GeoObjectExample, ShowroomGeometryInBothForms) {
  std::string error;
  auto scene = host::LoadSceneFile(SourcePath("examples/showroom.scene.json"), &error);
  ASSERT_TRUE(scene) << error;
  int exported = 0;
  for (host::Node* hostNode : scene->nodes) {
    INode* node = hostNode;
    Object* object = node->EvalWorldState(0).obj;
    // A dummy is recognised by superclass and class ID together, since it cannot be converted to a
    // triangle mesh.
    const bool dummy =
        object && object->SuperClassID() == HELPER_CLASS_ID && object->ClassID() == Class_ID(DUMMY_CLASS_ID, 0);
    // Nodes without an object, and objects that are neither convertible to triangles nor dummies,
    // are passed over.
    if (!object || (!object->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0)) && !dummy)) continue;
    SCOPED_TRACE(node->GetName());
    ++exported;
    ZR_MaterialList materials;
    materials.Add(node->GetMtl());
    ZR_GeoObject g(node, object, &materials, 0);
    // Declared inside the loop, so an unexpected message is reported under the node that caused
    // it.
    MessageCapture capture;
    const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 1); });
    ExpectSizesMatch(bytes, g);
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(g.Write(&s), 1); });
    EXPECT_TRUE(capture.messages.empty());
    // Every vertex, face and normal has its line.
    auto lines = [&](const std::string& key) {
      // The tabs around each key matter: without the closing one, *MESH_VERTEX would also count
      // *MESH_VERTEX_LIST and *MESH_VERTEXNORMAL. The search resumes one character after each hit.
      size_t n = 0;
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
      return int(n);
    };
    EXPECT_EQ(lines("\t*MESH_VERTEX\t"), g.mesh.vertexCount);
    EXPECT_EQ(lines("\t*MESH_FACE\t"), g.mesh.faceCount);
    EXPECT_EQ(lines("\t*MESH_FACENORMAL\t"), g.mesh.faceCount);
    EXPECT_EQ(lines("\t*MESH_VERTEXNORMAL\t"), 3 * g.mesh.faceCount);
    EXPECT_EQ(lines("\t*MESH_TVERT\t"), g.mesh.texVertexCount);
    // Without texture vertices the whole texture face list is left out, even when the mesh has
    // faces.
    EXPECT_EQ(lines("\t*MESH_TFACE\t"), g.mesh.texVertexCount != 0 ? g.mesh.faceCount : 0);
  }
  // Plinth01, Crate01, Turntable01 (a dummy) and Sign01.
  EXPECT_EQ(exported, 4);
}
