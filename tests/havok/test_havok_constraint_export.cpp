// Whole exports with constraint solvers and dashpots: their places in the file, both forms and
// the Direct3D option, on the shipped physics example.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_driver.h"
#include "format/settings.h"
#include "host/scene_api.h"
#include "tests/support/havok_records.h"
#include "tests/support/test_support.h"

namespace {

std::vector<std::string> Names(const ZR_ObjectList& list) {
  std::vector<std::string> names;
  for (const ZR_Object* r = list.head; r; r = r->next)
    names.push_back(ZR_TypeName(r->type) + (" " + r->name.value_or("")));
  return names;
}

}  // namespace

// A solver and a dashpot stand where their nodes stand in the walk; the constraint helpers
// become records only inside the solver.
TEST(HavokConstraintExport, RecordsAtTheirPlacesInTheWalk) {
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "Box01", "object": {"type": "box"}},
    {"name": "Hinge01", "object": {"type": "helper", "class": "hinge"}},
    {"name": "Solver01", "object": {"type": "helper", "class": "constraintSolver",
     "paramBlocks": {"0": {"1": {"nodes": ["Hinge01"]}}}},
     "children": [{"name": "Dash01", "object": {"type": "helper", "class": "dashpot"}}]},
    {"name": "Box02", "object": {"type": "box"}}]})");
  ASSERT_TRUE(scene);
  ExportDriver exporter;
  exporter.GatherScene(0);
  EXPECT_EQ(Names(exporter.objectList),
            (std::vector<std::string>{"*GEOMOBJECT Box01", "*ZRID_HAVOK_CONSTRAINTSOLVER Solver01",
                                      "*ZRID_HAVOK_LINEAR_DASHPOT Dash01", "*GEOMOBJECT Box02"}));
  exporter.ClearRecords();
}

// The example in both forms, with and without the Direct3D option: y and z of every point and
// axis trade places, w stays 1, the quaternion's y and z trade places.
TEST(HavokConstraintExport, PhysicsExample) {
  for (bool d3d : {false, true}) {
    SCOPED_TRACE(d3d ? "Direct3D" : "host axes");
    BothFormSettings settings(d3d);
    TempDir dir;
    std::string error;
    auto scene = host::LoadSceneFile(SourcePath("examples/physics_rig.scene.json"), &error);
    ASSERT_TRUE(scene) << error;
    scene->MakeCurrent();
    ExportDriver exporter;
    MessageCapture capture;
    ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("rig.zrf")), exporter.lastReport));
    EXPECT_TRUE(capture.messages.empty());
    const std::string text = ReadFile(dir.file("rig_txt.zrf"));
    const std::string binary = ReadFile(dir.file("rig.zrf"));
    auto xyz = [d3d](const char* x, const char* y, const char* z) {
      return std::string(x) + "\t" + (d3d ? z : y) + "\t" + (d3d ? y : z);
    };
    // The ball joint's pivot at (0, 0, 95): 5 above the lamp, 55 above the chassis.
    EXPECT_NE(text.find(CRLF("\t\t\t\t*POINT 1\n\t\t\t\t(  " + xyz("0.000000", "0.000000", "5.000000") + " )\n" +
                             "\t\t\t\t(  " + xyz("0.000000", "0.000000", "55.000000") + " )\n")),
              std::string::npos);
    // The hinge at (-40, 15, 45) turning about Z.
    EXPECT_NE(text.find(CRLF("\t\t\t\t*POINT " + xyz("-40.000000", "15.000000", "45.000000") + "\n\t\t\t\t*SPIN_AXIS " +
                             xyz("0.000000", "0.000000", "1.000000") + "\n")),
              std::string::npos);
    // The wheel's pivot 3 below its helper at (20, -20, 30).
    EXPECT_NE(text.find(CRLF("\t\t\t\t*POINT " + xyz("20.000000", "-23.000000", "30.000000") + "\n")),
              std::string::npos);
    // The spring's pivot at (0, 0, 20): 20 below the chassis, 30 above the ground; w stays 1.
    EXPECT_NE(text.find(CRLF("\t\t*POINT 1\n\t\t(  " + xyz("0.000000", "0.000000", "-20.000000") + "\t1.000000 )\n" +
                             "\t\t*POINT 2\n\t\t(  " + xyz("0.000000", "0.000000", "30.000000") + "\t1.000000 )\n")),
              std::string::npos);
    const std::string quaternion =
        d3d ? "0.000000\t0.707107\t0.000000\t0.707107" : "0.000000\t0.000000\t0.707107\t0.707107";
    EXPECT_NE(text.find(CRLF("\t\t*QUATERNION\n\t\t(  " + quaternion + " )\n")), std::string::npos);

    // The binary spring: header, name, transform, bodies, strength, damping, flag, points.
    const std::string spring = I32(48) + I32(2) + I32(0) + Str("Spring01") +
                               NodeTMBytes("Spring01", 0, d3d ? 20.0f : 0.0f, d3d ? 0.0f : 20.0f) + Str("Chassis") +
                               Str("Ground") + Floats({50, 2.5f}) + std::string(1, '\0') +
                               (d3d ? Floats({0, -20, 0, 1, 0, 30, 0, 1}) : Floats({0, 0, -20, 1, 0, 0, 30, 1}));
    EXPECT_NE(binary.find(spring), std::string::npos);
    // The solver's head: threshold, collection, four constraints, the list header.
    EXPECT_NE(binary.find(I32(42) + I32(3) + I32(0) + Str("Solver01") + F32(0.1f) + Str("Rig") + I32(4) + I32(44) +
                          I32(2) + I32(0) + I32(4) + I32(47)),
              std::string::npos);
  }
}
