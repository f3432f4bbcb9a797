// The scene model as a scene file fills it: names, hierarchy, transforms at two times, object
// offsets, materials and maps, display flags, objects of every kind.
#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/materials.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "sdk/mtl.h"
#include "tests/support/test_support.h"

namespace {

// The same scene is read at several times: at both keys, outside them and halfway between. The
// child has no keys of its own, so whatever changes in its world transform comes from the parent.
TEST(HostScene, HierarchyAndWorldTransformsAtTwoTimes) {
  // Parent moves from x = 0 (frame 0) to x = 10 (frame 10) and turns 90 degrees about Z;
  // the child sits 5 along the parent's X axis.
  auto scene = SceneFromJson(R"({
    "version": 1,
    "scene": {"frameRate": 30},
    "nodes": [
      {"name": "Parent",
       "transform": {"keys": [
         {"frame": 0, "position": [0, 0, 0]},
         {"frame": 10, "position": [10, 0, 0], "rotation": {"axis": [0, 0, 1], "angle": 90}}]},
       "children": [{"name": "Child", "transform": {"position": [5, 0, 0]}}]},
      {"name": "Other", "selected": true}
    ]})");
  ASSERT_TRUE(scene);
  INode* root = scene->GetRootNode();
  // The assertion stops the test before the GetChildNode calls below use indices 0 and 1. Child,
  // nested under Parent, is not counted here.
  ASSERT_EQ(root->NumberOfChildren(), 2);
  EXPECT_TRUE(root->IsRootNode());
  INode* parent = root->GetChildNode(0);
  EXPECT_STREQ(parent->GetName(), "Parent");
  EXPECT_EQ(parent->GetParentNode(), root);
  EXPECT_FALSE(parent->IsRootNode());
  ASSERT_EQ(parent->NumberOfChildren(), 1);
  INode* child = parent->GetChildNode(0);
  EXPECT_STREQ(child->GetName(), "Child");
  EXPECT_EQ(child->GetParentNode(), parent);
  EXPECT_EQ(scene->FindNode("Child"), child);
  EXPECT_EQ(scene->FindNode("Nobody"), nullptr);
  EXPECT_FALSE(parent->Selected());
  EXPECT_TRUE(root->GetChildNode(1)->Selected());

  const int tpf = GetTicksPerFrame();
  // A second holds 4800 ticks, so the scene's 30 frames per second give 4800 / 30 = 160. The rate
  // comes from the loaded scene, which is why it is read after loading.
  EXPECT_EQ(tpf, 160);
  // Frame 0: no rotation; child at (5, 0, 0).
  ExpectNear(child->GetNodeTM(0).GetTrans(), Point3(5, 0, 0));
  // Frame 10: parent at (10, 0, 0) rotated so X -> Y; child at (10, 5, 0), X axis along +Y.
  const Matrix3 expected(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(10, 5, 0));
  // Points are row vectors, so the child's offset (5, 0, 0) picks the first row of the parent's
  // matrix: 5 * (0, 1, 0) + (10, 0, 0) = (10, 5, 0).
  ExpectNear(child->GetNodeTM(10 * tpf), expected);
  // Held after the last key, and before the first.
  ExpectNear(child->GetNodeTM(50 * tpf), expected);
  // The first key has no rotation and sits at the origin, so the parent is the identity there and
  // the child keeps its own offset.
  ExpectNear(child->GetNodeTM(-5 * tpf), Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(5, 0, 0)));
  // Frame 5: halfway, 45 degrees.
  const float h = std::sqrt(0.5f);
  // Position and angle both run evenly between the keys: x = 5, and the rows hold the cosine and
  // sine of 45 degrees, each about 0.7071.
  ExpectNear(parent->GetNodeTM(5 * tpf), Matrix3(Point3(h, h, 0), Point3(-h, h, 0), Point3(0, 0, 1), Point3(5, 0, 0)));

  // A still node under a moving parent moves with it: its world transform holds at t only.
  Interval valid;
  child->GetNodeTM(5 * tpf, &valid);
  EXPECT_EQ(valid, Interval(5 * tpf, 5 * tpf));
  // The interval still holds 800 to 800 from the call before. Getting FOREVER shows that it is set
  // afresh, not narrowed from what the caller passed in.
  root->GetChildNode(1)->GetNodeTM(5 * tpf, &valid);
  EXPECT_EQ(valid, FOREVER);
}

TEST(HostScene, ObjectOffsetComesBeforeTheNodeTransform) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "A",
      "transform": {"position": [1, 2, 3]},
      "objectOffset": {"position": [0, 0, 4], "rotation": {"euler": [0, 0, 90]}, "scale": [2, 2, 2]}}]})");
  ASSERT_TRUE(scene);
  INode* a = scene->FindNode("A");
  ExpectNear(a->GetObjOffsetPos(), Point3(0, 0, 4));
  ExpectNear(a->GetObjOffsetScale().s, Point3(2, 2, 2));
  // Object point (1, 0, 0): scaled to (2, 0, 0), turned to (0, 2, 0), offset to (0, 2, 4),
  // then moved by the node to (1, 4, 7).
  ExpectNear(Point3(1, 0, 0) * a->GetObjectTM(0), Point3(1, 4, 7));
  // The node's own transform leaves the object offset out: (1, 0, 0) + (1, 2, 3) = (2, 2, 3).
  ExpectNear(Point3(1, 0, 0) * a->GetNodeTM(0), Point3(2, 2, 3));
}

// Materials name their maps and sub-materials, and nodes name their material; loading turns those
// names into pointers. The checks follow them from the node down, and reach what no node uses
// through the scene's lists.
TEST(HostScene, MaterialsAndMaps) {
  auto scene = SceneFromJson(R"({"version": 1,
    "maps": [{"name": "Crate", "file": "C:\\maps\\crate.bmp", "uvGen": {"uTiling": 2, "angle": 90, "mapChannel": 3}},
             {"name": "Noise", "class": "other", "classId": [1, 2], "className": "Noise", "subMaps": [null, "Crate"]},
             {"name": "Bare", "uvGen": null, "filter": "none", "colorMap": true}],
    "materials": [
      {"name": "Wood", "diffuse": [1, 0, 0], "shading": "phong", "faceMap": true,
       "maps": {"diffuse": {"map": "Crate", "amount": 0.5}, "bump": {"map": "Noise", "enabled": false}}},
      {"name": "Multi", "class": "multi", "subMaterials": ["Wood", null]},
      {"name": "Odd", "class": "other", "classId": [7, 8], "className": "Shellac"}],
    "nodes": [{"name": "Box", "material": "Multi"}]})");
  ASSERT_TRUE(scene);
  Mtl* multi = scene->FindNode("Box")->GetMtl();
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->ClassID(), Class_ID(0x200, 0));
  TSTR name;
  multi->GetClassName(name);
  EXPECT_EQ(name, "Multi/Sub-Object");
  EXPECT_EQ(dynamic_cast<StdMat*>(multi), nullptr);
  // The null entry counts as a slot, so a sub-material's index is its position in the file's list.
  ASSERT_EQ(multi->NumSubMtls(), 2);
  EXPECT_EQ(multi->GetSubMtl(1), nullptr);
  Mtl* wood = multi->GetSubMtl(0);
  EXPECT_EQ(wood->GetName(), "Wood");
  EXPECT_EQ(wood->ClassID(), Class_ID(2, 0));
  auto* std = dynamic_cast<StdMat*>(wood);
  ASSERT_NE(std, nullptr);
  EXPECT_EQ(std->GetDiffuse(0), Color(1, 0, 0));
  // The file gives no ambient colour, so this is the default grey. The transparency type below is
  // likewise a default.
  EXPECT_EQ(wood->GetAmbient(), Color(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(std->GetShading(), 1);
  EXPECT_EQ(std->GetTransparencyType(), 2);
  EXPECT_EQ(wood->Requirements(-1) & MTLREQ_FACEMAP, MTLREQ_FACEMAP);
  // Multi asks for no face map itself; the flag comes up from Wood. Passing -1 asks about all
  // sub-materials together, and the empty slot 1 must not get in the way.
  EXPECT_EQ(multi->Requirements(-1) & MTLREQ_FACEMAP, MTLREQ_FACEMAP);
  // The number of slots is fixed by the material class: the file fills two of the twelve, diffuse
  // at 1 and bump at 8.
  ASSERT_EQ(wood->NumSubTexmaps(), 12);
  EXPECT_TRUE(std->MapEnabled(1));
  EXPECT_FLOAT_EQ(std->GetTexmapAmt(1, 0), 0.5f);
  // Disabled does not mean empty: slot 8 still returns its map further down.
  EXPECT_FALSE(std->MapEnabled(8));
  EXPECT_EQ(wood->GetSubTexmap(0), nullptr);

  auto* crate = dynamic_cast<BitmapTex*>(wood->GetSubTexmap(1));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->ClassID(), Class_ID(0x240, 0));
  EXPECT_STREQ(crate->GetMapName(), "C:\\maps\\crate.bmp");
  ASSERT_NE(crate->GetUVGen(), nullptr);
  EXPECT_FLOAT_EQ(crate->GetUVGen()->GetUScl(0), 2.0f);
  EXPECT_FLOAT_EQ(crate->GetUVGen()->GetVScl(0), 1.0f);
  EXPECT_EQ(crate->GetUVGen()->GetMapChannel(), 3);
  EXPECT_NEAR(crate->GetUVGen()->GetAng(0), PI / 2, 1e-6);  // degrees in the file, radians in the host
  EXPECT_EQ(crate->GetTexout()->GetFlag(TEXOUT_COLOR_MAP), 0);

  Texmap* noise = wood->GetSubTexmap(8);
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->ClassID(), Class_ID(1, 2));
  ASSERT_EQ(noise->NumSubTexmaps(), 2);
  // Noise and Wood's diffuse slot hold the same object, so a name resolves to one shared map and
  // not to a copy for each user. The null before it keeps Crate at index 1.
  EXPECT_EQ(noise->GetSubTexmap(1), crate);

  // No material uses Bare, so it is reached by its place in the file's list.
  Texmap* bare = scene->maps[2];
  auto* bareBitmap = dynamic_cast<BitmapTex*>(bare);
  ASSERT_NE(bareBitmap, nullptr);
  // An explicit null for uvGen leaves the map without a UV generator, so callers have to check the
  // pointer.
  EXPECT_EQ(bareBitmap->GetUVGen(), nullptr);
  EXPECT_EQ(bareBitmap->GetFilterType(), 2);
  EXPECT_NE(bareBitmap->GetTexout()->GetFlag(TEXOUT_COLOR_MAP), 0);

  Mtl* odd = scene->materials[2];
  odd->GetClassName(name);
  EXPECT_EQ(name, "Shellac");
  EXPECT_EQ(odd->ClassID(), Class_ID(7, 8));
  EXPECT_EQ(odd->NumSubTexmaps(), 0);
}

// Positions, texture coordinates and the extra map channel each have their own vertices and faces,
// so their counts need not agree: 4, 3 and 1 here.
TEST(HostScene, MeshBecomesATriangleObject) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "Tri", "vertexColors": true, "backfaceCull": true,
    "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]], "faces": [[0,1,2],[1,3,2]],
               "smoothingGroups": [0, 4], "materialIds": [3, 0],
               "uv": {"vertices": [[0,0],[1,0],[0,1]], "faces": [[0,1,2],[1,0,2]]},
               "mapChannels": {"2": {"vertices": [[0.5,0.5,0.5]], "faces": [[0,0,0],[0,0,0]]}}}}]})");
  ASSERT_TRUE(scene);
  INode* node = scene->FindNode("Tri");
  EXPECT_EQ(node->GetCVertMode(), 1);
  EXPECT_EQ(node->GetBackCull(), 1);
  EXPECT_EQ(node->GetShadeCVerts(), 0);
  Object* obj = node->EvalWorldState(0).obj;
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
  ASSERT_TRUE(obj->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0)));
  auto* tri = static_cast<TriObject*>(obj->ConvertToType(0, Class_ID(TRIOBJ_CLASS_ID, 0)));
  // The object already is a triangle object, so conversion hands back the same pointer and there
  // is no temporary to delete.
  ASSERT_EQ(tri, obj);
  Mesh& mesh = tri->GetMesh();
  ASSERT_EQ(mesh.getNumVerts(), 4);
  ASSERT_EQ(mesh.getNumFaces(), 2);
  EXPECT_EQ(mesh.faces[1].getVert(1), 3u);
  EXPECT_EQ(mesh.faces[0].getSmGroup(), 0u);
  // The value is a bit mask stored as written: 4 has bit 2 set, which is the third smoothing
  // group.
  EXPECT_EQ(mesh.faces[1].getSmGroup(), 4u);
  EXPECT_EQ(mesh.faces[0].getMatID(), 3);
  EXPECT_EQ(mesh.getNumTVerts(), 3);
  EXPECT_EQ(mesh.tvFace()[1].getTVert(0), 1u);
  // The file gives two coordinates for a texture vertex; the third is filled with 0.
  EXPECT_EQ(mesh.tVerts()[2], Point3(0, 1, 0));
  EXPECT_TRUE(mesh.mapSupport(2));
  EXPECT_EQ(mesh.getNumMapVerts(2), 1);
  EXPECT_FALSE(mesh.mapSupport(3));
  // The node's vertexColors flag is about display and creates no colour data in the mesh.
  EXPECT_EQ(mesh.getNumVertCol(), 0);
}

}  // namespace

namespace {

// A chain of n nodes, each one unit along X from its parent.
std::string Chain(int n) {
  // The loop leaves n nodes open, each inside the children list of the one before; the second loop
  // closes them with as many "]}", and the last "]}" ends the nodes list and the file.
  std::string json = R"({"version": 1, "nodes": [)";
  for (int i = 0; i < n; ++i)
    json += R"({"name": "n)" + std::to_string(i) + R"(", "transform": {"position": [1, 0, 0]}, "children": [)";
  for (int i = 0; i < n; ++i) json += "]}";
  return json + "]}";
}

TEST(HostScene, DeepHierarchiesComposeEveryLevelUpToTheLimit) {
  auto scene = SceneFromJson(Chain(1000));
  ASSERT_TRUE(scene);
  // Names start at n0, so n999 is the thousandth node, and a thousand unit steps put it at x =
  // 1000.
  ExpectNear(scene->FindNode("n999")->GetNodeTM(0).GetTrans(), Point3(1000, 0, 0));

  std::string error;
  EXPECT_EQ(host::LoadSceneText(Chain(1001), "deep.json", &error), nullptr);
  const std::string tail = ": nodes nest deeper than 1000 levels";
  // Guards the subtraction below: the sizes are unsigned, so a shorter message would wrap around
  // and make substr throw.
  ASSERT_GT(error.size(), tail.size());
  EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test. The long path between prefix and tail is not compared.
  EXPECT_EQ(error.rfind("deep.json: nodes[0].children[0].", 0), 0u);
}

}  // namespace

// A build without the interchange loader (the Windows one) names a model file it cannot read
// as such, instead of failing on it as a scene file; tarvold formats says what it reads.
TEST(HostScene, ABuildWithoutTheInterchangeLoaderNamesTheModelFilesItCannotRead) {
  // Scene files account for one format; a second entry means the interchange loader is built in,
  // and the refusals below would not occur.
  if (host::ReadableFormats().size() > 1) GTEST_SKIP() << "this build reads interchange files";
  TempDir dir;
  for (const char* name : {"level.gltf", "Level.GLB", "car.fbx"}) {
    // The contents are valid JSON but no model, so the expected message has to come from the
    // file's name. Level.GLB covers an extension in capitals.
    WriteFile(dir.file(name), "{}");
    std::string error;
    EXPECT_EQ(host::LoadScene(dir.file(name), {}, &error, nullptr), nullptr);
    EXPECT_EQ(
        error,
        dir.file(name) +
            ": this build reads scene files only: it is made without Assimp, which reads interchange model files");
  }
  EXPECT_NE(host::ReadableFormats()[0].reader.find("made without Assimp"), std::string::npos);
}
