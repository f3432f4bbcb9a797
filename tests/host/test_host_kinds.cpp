// A scene file with every object kind loads into host objects that answer as the file says.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "tests/support/test_support.h"

namespace {

// Loads the same scene file afresh for every test, so a test may change its scene without touching
// the others. The numbers expected below are those of that file, and the two must be changed
// together.
class HostKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    scene = host::LoadSceneFile(SourcePath("tests/scenes/host_all_kinds.scene.json"), &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the scene
    // without checking it.
    ASSERT_TRUE(scene) << error;
    // The free functions, such as GetFrameRate and GetMasterScale, take no scene and answer for
    // the current one.
    scene->MakeCurrent();
  }
  // Gives the object of a node at the scene's current time. Null means either that the node is
  // missing, which is also recorded as a failure, or that the node has no object.
  Object* ObjectOf(const char* name) {
    INode* node = scene->FindNode(name);
    // Not an ASSERT, which returns without a value and so cannot be used in a function that
    // returns a pointer.
    EXPECT_NE(node, nullptr) << name;
    return node ? node->EvalWorldState(scene->GetTime()).obj : nullptr;
  }
  std::unique_ptr<host::Scene> scene;
};

TEST_F(HostKinds, SceneValues) {
  EXPECT_EQ(GetCOREInterface(), scene.get());
  EXPECT_EQ(scene->GetCurFileName(), "C:\\scenes\\kinds.max");
  EXPECT_EQ(GetFrameRate(), 25);
  EXPECT_EQ(GetTicksPerFrame(), 192);  // 4800 / 25
  // Times are in ticks: frames 10 to 90 at 192 ticks each are 1920 to 17280, and the current frame
  // 12 is 2304.
  EXPECT_EQ(scene->GetAnimRange(), Interval(10 * 192, 90 * 192));
  EXPECT_EQ(scene->GetTime(), 12 * 192);
  Interval valid;
  EXPECT_EQ(scene->GetBackGround(0, valid), Point3(0.2f, 0.4f, 0.6f));
  // The colour is reported as valid for all time even though its controller, checked next, says
  // that it is animated.
  EXPECT_EQ(valid, FOREVER);
  ASSERT_NE(scene->GetBackGroundController(), nullptr);
  EXPECT_TRUE(scene->GetBackGroundController()->IsAnimated());
  EXPECT_FALSE(scene->GetAmbientController()->IsAnimated());
  EXPECT_EQ(scene->GetAmbient(0, valid), Point3(0.1f, 0.1f, 0.1f));
  ASSERT_NE(scene->GetEnvironmentMap(), nullptr);
  EXPECT_EQ(scene->GetEnvironmentMap()->GetName(), "Sky");
  // One scene unit is 2.5 cm.
  struct Case {
    int type;
    double units;
  } scales[] = {{UNITS_CENTIMETERS, 2.5},   {UNITS_METERS, 0.025},     {UNITS_MILLIMETERS, 25.0},
                {UNITS_INCHES, 2.5 / 2.54}, {UNITS_FEET, 2.5 / 30.48}, {UNITS_MILES, 0.025 / 1609.344}};
  // The quotient is compared with 1 so that the tolerance is relative. The value for miles is only
  // about 0.0000155, and an absolute tolerance would test it far less strictly than the others.
  for (const Case& c : scales) EXPECT_NEAR(GetMasterScale(c.type) / c.units, 1.0, 1e-12) << c.type;
  // The cast of a null pointer is null, so the check below covers both a missing utility and one
  // of another type.
  auto* world = dynamic_cast<host::HostUtility*>(scene->FindUtility(UTILITY_CLASS_ID, HK_WORLD_UTILITY_CLASS_ID));
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->collisionGroups, 3);
  ASSERT_NE(world->GetParamBlock(3), nullptr);
  EXPECT_EQ(world->GetParamBlock(3)->GetPoint3(4), Point3(0, 0, -9.8f));
  EXPECT_EQ(world->GetParamBlock(1)->GetInt(0), 1);
  // Blocks are found by their number and not by position: 1 and 3 exist, and the gap between them
  // answers null.
  EXPECT_EQ(world->GetParamBlock(2), nullptr);
  EXPECT_EQ(scene->FindUtility(UTILITY_CLASS_ID, Class_ID(1, 1)), nullptr);
}

TEST_F(HostKinds, GeometryConvertsToTriangles) {
  // The counts follow from the segments. The box has 6 sides of 2 triangles, the sphere 26
  // vertices and 48 faces, the cylinder 14 and 24. The plane has 3 by 3 vertices and 4 quads of 2
  // triangles.
  struct Case {
    const char* name;
    int verts, faces;
  } cases[] = {
      {"Mesh01", 3, 1},
      {"Box01", 8, 12},
      {"Sphere01", 2 + 3 * 8, 2 * 8 + 2 * 2 * 8},  // 4 rings: two fans and two bands of quads
      {"Cylinder01", 2 * 6 + 2, 4 * 6},            // a side quad and two cap triangles per segment
      {"Plane01", 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* obj = ObjectOf(c.name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->SuperClassID(), GEOMOBJECT_CLASS_ID);
    ASSERT_TRUE(obj->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0)));
    Object* converted = obj->ConvertToType(0, Class_ID(TRIOBJ_CLASS_ID, 0));
    ASSERT_NE(converted, nullptr);
    Mesh& mesh = static_cast<TriObject*>(converted)->GetMesh();
    EXPECT_EQ(mesh.getNumVerts(), c.verts);
    EXPECT_EQ(mesh.getNumFaces(), c.faces);
    EXPECT_TRUE(mesh.mapSupport(1));
    // Mapping has its own face list, which must run parallel to the mesh's faces, one entry for
    // each.
    EXPECT_EQ(mesh.Map(1).tf.size(), size_t(c.faces));
    // A face in no smoothing group would have group bits of 0.
    for (const Face& f : mesh.faces) EXPECT_NE(f.smGroup, 0u);
    // The conversion may return the object itself, which still belongs to the scene. Only a newly
    // made object is the caller's to delete.
    if (converted != obj) converted->DeleteThis();
  }
  Object* line = ObjectOf("Line01");
  EXPECT_EQ(line->SuperClassID(), SHAPE_CLASS_ID);
  // A shape is refused as a triangle object, so code that exports geometry has to ask before it
  // converts.
  EXPECT_FALSE(line->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0)));
}

TEST_F(HostKinds, BoxSidesHaveTheirOwnGroupsAndSpanTheSize) {
  auto* box = static_cast<TriObject*>(ObjectOf("Box01")->ConvertToType(0, Class_ID(TRIOBJ_CLASS_ID, 0)));
  Mesh& mesh = box->GetMesh();
  // The limits start inverted, so the first vertex replaces both of them on each axis.
  Point3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
  for (const Point3& p : mesh.verts)
    for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], p[i]), hi[i] = std::fmax(hi[i], p[i]);
  // The box is centred on its origin in X and Y but stands on it in Z, so its 30 units of height
  // run from 0 upwards.
  EXPECT_EQ(lo, Point3(-5, -10, 0));
  EXPECT_EQ(hi, Point3(5, 10, 30));
  // Face normals and render vertices are read below and have to be computed first.
  mesh.buildNormals();
  for (int f = 0; f < mesh.getNumFaces(); ++f) {
    // Each face's normal points away from the box's centre.
    const Face& face = mesh.faces[size_t(f)];
    const Point3 centre = (mesh.verts[face.v[0]] + mesh.verts[face.v[1]] + mesh.verts[face.v[2]]) / 3.0f;
    // The vector runs from the box's centre at (0, 0, 15) to the middle of the triangle. A
    // positive product means that the normal points the same way, which a triangle wound the wrong
    // way round would fail.
    EXPECT_GT(DotProd(mesh.getFaceNormal(f), centre - Point3(0, 0, 15)), 0.0f) << f;
  }
  // The masked bits hold the number of normals at the vertex. The three sides meeting there share
  // no smoothing group, so their normals are kept apart and not merged into one.
  EXPECT_EQ(mesh.getRVert(0).rFlags & NORCT_MASK, 3u);  // a corner in three sides
  // The converted box is separate from the scene's own object and is released here.
  box->DeleteThis();
}

TEST_F(HostKinds, MeshChannelsAndSpecifiedNormals) {
  // No conversion is needed, because a mesh given in the file is a triangle object already.
  Mesh& mesh = static_cast<TriObject*>(ObjectOf("Mesh01"))->GetMesh();
  EXPECT_EQ(mesh.getNumVertCol(), 1);
  EXPECT_EQ(mesh.vertCol()[0], Point3(1, 0, 0));
  mesh.buildNormals();
  // Only vertex 0 has a normal given by the file. Vertex 1 must not carry the flag, so the mark
  // belongs to single vertices and not to the whole mesh.
  EXPECT_EQ(mesh.getRVert(0).rFlags & SPECIFIED_NORMAL, SPECIFIED_NORMAL);
  EXPECT_EQ(mesh.getRVert(1).rFlags & SPECIFIED_NORMAL, 0u);
}

TEST_F(HostKinds, LightsAndCameras) {
  auto* spot = dynamic_cast<GenLight*>(ObjectOf("Spot01"));
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->SuperClassID(), LIGHT_CLASS_ID);
  // The target is a node of its own in the scene, and the light's node refers to that very node.
  EXPECT_EQ(scene->FindNode("Spot01")->GetTarget(), scene->FindNode("Spot01.Target"));
  LightState ls;
  Interval valid;
  EXPECT_EQ(spot->EvalLightState(0, valid, &ls), REF_SUCCEED);
  EXPECT_EQ(ls.type, SPOT_LGT);
  EXPECT_EQ(ls.color, Color(1, 0.5f, 0.25f));
  EXPECT_EQ(ls.intens, 2.0f);
  EXPECT_EQ(ls.hotsize, 30.0f);
  EXPECT_EQ(ls.fallsize, 40.0f);
  EXPECT_EQ(ls.aspect, 1.5f);
  EXPECT_TRUE(ls.useAtten);
  EXPECT_EQ(ls.attenStart, 10.0f);
  EXPECT_EQ(ls.attenEnd, 100.0f);
  EXPECT_EQ(spot->GetShadowMethod(), 2);
  EXPECT_FALSE(spot->GetUseLight());
  EXPECT_EQ(spot->GetSpotShape(), 0);
  EXPECT_EQ(spot->GetTDist(0, valid), 120.0f);

  auto* omni = dynamic_cast<GenLight*>(ObjectOf("Omni01"));
  ASSERT_NE(omni, nullptr);
  // The same state variable is filled a second time. Attenuation was on for the spot light, so
  // finding it off below shows that the call overwrites it.
  EXPECT_EQ(omni->EvalLightState(0, valid, &ls), REF_SUCCEED);
  EXPECT_EQ(ls.type, OMNI_LGT);
  EXPECT_EQ(ls.color, Color(1, 1, 1));
  EXPECT_EQ(ls.hotsize, 43.0f);
  EXPECT_EQ(ls.fallsize, 45.0f);
  EXPECT_FALSE(ls.useAtten);
  EXPECT_EQ(omni->GetShadowMethod(), 0);
  EXPECT_TRUE(omni->GetUseLight());
  EXPECT_EQ(omni->GetSpotShape(), 1);
  EXPECT_EQ(omni->GetTDist(0, valid), 240.0f);
  EXPECT_EQ(scene->FindNode("Omni01")->GetTarget(), nullptr);

  auto* camera = dynamic_cast<CameraObject*>(ObjectOf("Camera01"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->SuperClassID(), CAMERA_CLASS_ID);
  CameraState cs;
  EXPECT_EQ(camera->EvalCameraState(0, valid, &cs), REF_SUCCEED);
  // The angle is 60 degrees in radians. It is compared with a tolerance because a float cannot
  // hold the value exactly.
  EXPECT_NEAR(cs.fov, PI / 3, 1e-6);
  EXPECT_TRUE(cs.manualClip);
  EXPECT_EQ(cs.hither, 2.0f);
  EXPECT_EQ(cs.yon, 500.0f);
  EXPECT_EQ(cs.nearRange, 5.0f);
  EXPECT_EQ(cs.farRange, 800.0f);
  EXPECT_EQ(camera->GetTDist(0, valid), 90.0f);
}

// The names and class numbers must come out as listed, including those of kinds the host has no
// meaning for: Custom01 and Thing01 keep their own numbers, and Thing01 even its own superclass.
TEST_F(HostKinds, HelpersAndGenericObjects) {
  struct Case {
    const char* name;
    SClass_ID sid;
    Class_ID cid;
    const char* className;
  } cases[] = {
      {"Dummy01", HELPER_CLASS_ID, Class_ID(0x876234, 0), "Dummy"},
      {"Point01", HELPER_CLASS_ID, Class_ID(0x2013, 0), "Point"},
      {"Tag01", HELPER_CLASS_ID, Class_ID(0x31c3daee, 0x211e0344), "DataTag"},
      {"Grid01", HELPER_CLASS_ID, Class_ID(0x2010, 0), "Grid"},
      {"Custom01", HELPER_CLASS_ID, Class_ID(1234, 5678), "Custom"},
      {"RBCollection01", HELPER_CLASS_ID, Class_ID(0x3dc0764b, 0x2b762205), "RBCollection"},
      {"Solver01", HELPER_CLASS_ID, Class_ID(0x1c0a6baa, 0x591174b8), "CSolver"},
      {"Hinge01", HELPER_CLASS_ID, Class_ID(0x2ba94af5, 0x64f656f2), "Hinge"},
      {"Dashpot01", HELPER_CLASS_ID, Class_ID(0x47d46123, 0x7da32986), "Dashpot"},
      {"Thing01", 96, Class_ID(7, 8), "Thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* obj = ObjectOf(c.name);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->SuperClassID(), c.sid);
    EXPECT_EQ(obj->ClassID(), c.cid);
    TSTR className;
    obj->GetClassName(className);
    EXPECT_EQ(className, c.className);
    EXPECT_FALSE(obj->CanConvertToType(Class_ID(TRIOBJ_CLASS_ID, 0)));
  }
  EXPECT_EQ(scene->FindNode("Point01")->GetParentNode(), scene->FindNode("Dummy01"));
  // The target node exists but has no object, so the result is null without a failure being
  // recorded.
  EXPECT_EQ(ObjectOf("Spot01.Target"), nullptr);
}

TEST_F(HostKinds, ParameterBlocksAndDisabledPairs) {
  Object* rb = ObjectOf("RBCollection01");
  IParamBlock2* b0 = rb->GetParamBlock(0);
  IParamBlock2* b1 = rb->GetParamBlock(1);
  ASSERT_NE(b0, nullptr);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(rb->GetParamBlock(2), nullptr);
  // An empty place in a node list still counts. The list holds Box01, nothing and Sphere01, so its
  // length is 3 and Sphere01 stays at index 2.
  EXPECT_EQ(b0->Count(1), 3);
  EXPECT_EQ(b0->GetINode(1, 0, 0), scene->FindNode("Box01"));
  EXPECT_EQ(b0->GetINode(1, 0, 1), nullptr);
  EXPECT_EQ(b0->GetINode(1, 0, 2), scene->FindNode("Sphere01"));
  EXPECT_EQ(b0->GetINode(1, 0, 3), nullptr);  // past the end
  EXPECT_EQ(b0->GetInt(7), 1);
  // A single value counts as a list of one. A parameter that does not exist has a count of 0 and
  // reads as 0, so Count is what tells a missing value from a stored zero.
  EXPECT_EQ(b0->Count(7), 1);
  EXPECT_EQ(b0->Count(99), 0);
  EXPECT_EQ(b0->GetInt(99), 0);
  EXPECT_EQ(b1->GetINode(2), scene->FindNode("Box01"));
  EXPECT_EQ(b1->GetFloat(3), 2.5f);
  // The same parameter read as a whole number loses its fraction: 2.5 gives 2.
  EXPECT_EQ(b1->GetInt(3), 2);
  EXPECT_EQ(b1->GetPoint3(14), Point3(0, 0, -9.8f));
  // The disabled pairs are a member of the host's own class and are not reached through the
  // parameter blocks, hence the cast.
  auto* helper = dynamic_cast<host::HostHelper*>(rb);
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->disabledPairs.size(), 1u);
  EXPECT_EQ(helper->disabledPairs[0].first, scene->FindNode("Box01"));
  EXPECT_EQ(helper->disabledPairs[0].second, scene->FindNode("Sphere01"));
}

TEST_F(HostKinds, CoreInterfaceHooks) {
  scene->SetConfigDir("/tmp/plugcfg");
  EXPECT_STREQ(scene->GetDir(APP_PLUGCFG_DIR), "/tmp/plugcfg");
  EXPECT_NE(scene->GetMAXHWnd(), nullptr);

  EXPECT_FALSE(scene->GetCancel());
  // Two more queries are answered with false, and the third gives true. Cancelling then lasts: the
  // fourth query is true as well.
  scene->CancelAfterQueries(2);
  EXPECT_FALSE(scene->GetCancel());
  EXPECT_FALSE(scene->GetCancel());
  EXPECT_TRUE(scene->GetCancel());
  EXPECT_TRUE(scene->GetCancel());
  scene->CancelAfterQueries(-1);
  scene->SetCancel(TRUE);
  EXPECT_TRUE(scene->GetCancel());

  static int calls = 0;
  // A static member function of a local struct provides the plain function pointer, with the
  // calling convention that ProgressStart expects.
  struct Work {
    static DWORD WINAPI Run(LPVOID arg) {
      ++*static_cast<int*>(arg);
      return 0;
    }
  };
  // The last argument is handed to the function as it is, which is how the counter reaches Run.
  EXPECT_TRUE(scene->ProgressStart("Exporting...", TRUE, Work::Run, &calls));
  scene->ProgressEnd();
  // The function has run exactly once by the time the progress has ended.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scene->progressStarts, 1);
  EXPECT_EQ(scene->progressEnds, 1);
  ASSERT_EQ(scene->progressTitles.size(), 1u);
  EXPECT_EQ(scene->progressTitles[0], "Exporting...");
}

// A number parameter serves GetFloat as it is and GetInt its whole part, held within an int.
TEST(HostParamBlocks, NumbersServeGetIntAndGetFloat) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "dummy",
      "paramBlocks": {"0": {"1": 2.5, "2": -2.5, "3": 3e9, "4": -3e9, "5": true, "6": 16777217}}}}]})");
  ASSERT_TRUE(scene);
  IParamBlock2* block = scene->FindNode("H")->EvalWorldState(0).obj->GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  // Fractions are cut towards zero, so -2.5 gives -2 and not -3. Numbers beyond an int stop at its
  // limits, and true reads as 1. The last value is 2^24 + 1, which a float rounds to 16777216
  // while GetInt keeps it exact, so the stored number cannot itself be a float.
  struct Case {
    ParamID id;
    int asInt;
    float asFloat;
  } cases[] = {{1, 2, 2.5f},        {2, -2, -2.5f}, {3, INT_MAX, 3e9f},
               {4, INT_MIN, -3e9f}, {5, 1, 1.0f},   {6, 16777217, 16777216.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(block->GetInt(c.id), c.asInt);
    EXPECT_EQ(block->GetFloat(c.id), c.asFloat);
  }
}

// The sizes of a generated mesh are known before it is built (the loader refuses geometry too
// large for a model file by them): they are those of the mesh built, and by hand 8 vertices and
// 12 faces for a box of one segment, 114 and 224 for a sphere of 16, 2n + 2 and 4n for a
// cylinder of n, (n + 1)^2 and 2n^2 for a plane.
TEST(HostProcedural, CountsAreThoseOfTheBuiltMeshes) {
  using G = host::GeneratedMesh;
  // Rows with 0 have no count worked out by hand and only compare the prediction with the mesh. A
  // sphere of 16 segments has 8 rings: 2 poles and 7 circles of 16 make 114 vertices, two fans of
  // 16 and six bands of 32 make 224 faces.
  struct Case {
    G::Kind kind;
    int segments;
    int64_t vertices, faces;  // by hand, or 0
  } cases[] = {{G::Box, 1, 8, 12},        {G::Box, 3, 0, 0},         {G::Box, 200, 0, 0},    {G::Sphere, 4, 0, 0},
               {G::Sphere, 5, 0, 0},      {G::Sphere, 16, 114, 224}, {G::Sphere, 200, 0, 0}, {G::Cylinder, 3, 8, 12},
               {G::Cylinder, 18, 38, 72}, {G::Plane, 1, 4, 2},       {G::Plane, 7, 64, 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.segments << " segments");
    // Only the kind and the segments are set. The dimensions keep their defaults.
    G g;
    g.kind = c.kind;
    g.segments = c.segments;
    Mesh mesh;
    host::BuildMesh(mesh, g);
    // The count is taken from the description alone and never sees the built mesh, so the two
    // results are independent. A change to how a kind is built must be matched in CountMesh.
    const host::MeshCounts counts = host::CountMesh(g);
    EXPECT_EQ(counts.vertices, int64_t(mesh.verts.size()));
    EXPECT_EQ(counts.faces, int64_t(mesh.faces.size()));
    // Texture vertices have a count of their own, taken from map channel 1.
    EXPECT_EQ(counts.texVertices, int64_t(mesh.Map(1).tv.size()));
    if (c.vertices) {
      EXPECT_EQ(counts.vertices, c.vertices);
      EXPECT_EQ(counts.faces, c.faces);
    }
  }
}

TEST(HostCurrentScene, WithoutASceneTheHostIsEmpty) {
  // Clears the current scene explicitly, so the test does not depend on what ran before it.
  host::SetCurrentScene(nullptr);
  Interface* ip = GetCOREInterface();
  // The interface is never null here, even with no scene. It answers with an empty root node and
  // default values, so callers can walk the nodes without a special case.
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
  // 4800 ticks a second divided by the default 30 frames give 160.
  EXPECT_EQ(GetTicksPerFrame(), 160);
  EXPECT_EQ(GetFrameRate(), 30);
  EXPECT_DOUBLE_EQ(GetMasterScale(UNITS_INCHES), 1.0);
  {
    // A document with nothing but its version is enough. SceneFromJson also makes the scene
    // current, and the missing values fall back to defaults: frames 0 to 100, an empty file name
    // and the folder ".".
    auto scene = SceneFromJson(R"({"version": 1})");
    EXPECT_EQ(GetCOREInterface(), scene.get());
    EXPECT_EQ(scene->GetAnimRange(), Interval(0, 100 * 160));
    EXPECT_EQ(scene->GetCurFileName(), "");
    EXPECT_STREQ(scene->GetDir(APP_PLUGCFG_DIR), ".");
  }
  EXPECT_EQ(host::CurrentScene(), nullptr);  // a destroyed scene stops being current
}

}  // namespace
