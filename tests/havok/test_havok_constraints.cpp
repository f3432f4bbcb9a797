// Constraint solvers and the four constraint records they hold, built from scene helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "format/messages.h"
#include "havok/dashpot.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "tests/support/havok_records.h"
#include "tests/support/test_support.h"

namespace {

// Bodies A at (1, 0, 0) and B scaled by 2 at (0, 0, 1), a pivot at (3, 4, 5), a collection, and
// the given helper nodes.
std::unique_ptr<host::Scene> RigWith(const std::string& helpers) {
  return SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "A", "transform": {"position": [1, 0, 0]}},
    {"name": "B", "transform": {"position": [0, 0, 1], "scale": [2, 2, 2]}},
    {"name": "Pv", "transform": {"position": [3, 4, 5]}},
    {"name": "Rig", "object": {"type": "helper", "class": "rigidBodyCollection"}},
    )" + helpers + "]}");
}

// A helper node of the class with the parameters of block 0.
std::string Helper(const std::string& name, const std::string& cls, const std::string& params,
                   const std::string& transform = "") {
  return R"({"name": ")" + name + R"(", )" + (transform.empty() ? "" : R"("transform": )" + transform + ", ") +
         R"("object": {"type": "helper", "class": ")" + cls + R"(", "paramBlocks": {"0": {)" + params + "}}}}";
}

std::string Solver(const std::string& name, const std::string& table, const std::string& more = "") {
  return Helper(name, "constraintSolver", R"("0": {"node": "Rig"}, "7": 0.25, "1": {"nodes": [)" + table + "]}" + more);
}

const std::string kPtToPt = R"("0": {"node": "A"}, "1": {"node": "B"}, "16": 1, "2": {"node": "Pv"})";

std::vector<int32_t> Types(const ZR_HavokConstraintList& list) {
  std::vector<int32_t> types;
  for (const ZR_Object* r = list.head; r; r = r->next) types.push_back(r->type);
  return types;
}

template <class Record>
Record Built(host::Scene& scene, const char* helper) {
  return Record(scene.FindNode(helper), 0);
}

}  // namespace

TEST(HavokSolver, OneRecordPerSupportedHelperOfTheTable) {
  auto scene = RigWith(Helper("H", "hinge", "") + "," + Helper("W", "wheel", "") + "," +
                       Helper("P", "pointToPoint", R"("7": 0)") + "," + Helper("L", "pointToPoint", R"("7": 1)") + "," +
                       Helper("X", "pointToPoint", R"("7": 2)") + "," + Helper("Y", "pointToPoint", R"("7": 9)") + "," +
                       Helper("S", "prismatic", "") + "," + Helper("D", "dashpot", R"("5": 1)") + "," +
                       R"({"name": "Bare"})" + "," + Solver("All", R"("H", "W", null, "P", "L", "X", "Bare")") + "," +
                       Solver("Empty", "") + "," + Solver("Nulls", "null, null") + "," +
                       Solver("Unsupported", R"("X", "Y", "S", "D", "Rig", "Bare", "Empty")") + "," +
                       Solver("Twice", R"("P", "P", "L")"));
  ASSERT_TRUE(scene);
  struct Case {
    const char* solver;
    std::vector<int32_t> types;
  } cases[] = {
      {"All",
       {ZRID_HAVOK_HINGE_CONSTRAINT, ZRID_HAVOK_WHEEL_CONSTRAINT, ZRID_HAVOK_POINTTOPOINT, ZRID_HAVOK_LIMITEDPTTOPT}},
      {"Empty", {}},
      {"Nulls", {}},
      {"Unsupported", {}},
      {"Twice", {ZRID_HAVOK_POINTTOPOINT, ZRID_HAVOK_POINTTOPOINT, ZRID_HAVOK_LIMITEDPTTOPT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solver);
    ZR_HavokConstraintSolver solver = Built<ZR_HavokConstraintSolver>(*scene, c.solver);
    EXPECT_EQ(Types(solver.constraints), c.types);
    // The counts written are those of the records built, not of the table.
    const std::string text = WrittenBytes(solver, Text);
    const std::string binary = WrittenBytes(solver, Binary);
    const std::string head =
        I32(42) + I32(3) + I32(0) + Str(c.solver) + F32(0.25f) + Str("Rig") + I32(int32_t(c.types.size()));
    EXPECT_EQ(binary.substr(0, head.size()), head);
    if (c.types.empty()) {
      EXPECT_EQ(binary, head);  // nothing after the count
      EXPECT_EQ(text, CRLF("*ZRID_HAVOK_CONSTRAINTSOLVER\n{\n\t*NODE_NAME\t" + std::string(c.solver) +
                           "\n\t*THRESHOLD\t0.250000\n\t*RB_COLLECTION_NAME\tRig\n}\n"));
    } else {
      EXPECT_EQ(binary.substr(head.size(), 16), I32(44) + I32(2) + I32(0) + I32(int32_t(c.types.size())));
      EXPECT_NE(
          text.find(CRLF("\t*ZRID_HAVOK_CONSTRAINT_LIST\n\t{\n\t\t*COUNT\t" + std::to_string(c.types.size()) + "\n")),
          std::string::npos);
    }
  }
  // Two solvers that list one helper each hold a record of it.
  ZR_HavokConstraintSolver all = Built<ZR_HavokConstraintSolver>(*scene, "All");
  ZR_HavokConstraintSolver twice = Built<ZR_HavokConstraintSolver>(*scene, "Twice");
  EXPECT_EQ(all.constraints.head->next->next->name, std::optional<std::string>("P"));
  EXPECT_EQ(twice.constraints.head->name, std::optional<std::string>("P"));
}

TEST(HavokSolver, BothFormsWithAPointToPointConstraint) {
  auto scene =
      RigWith(Helper("P", "pointToPoint", kPtToPt, R"({"position": [1, 2, 3]})") + "," + Solver("Solver", R"("P")"));
  ASSERT_TRUE(scene);
  ZR_HavokConstraintSolver solver = Built<ZR_HavokConstraintSolver>(*scene, "Solver");
  // The pivot (3, 4, 5) in A's space is (2, 4, 5); in B's (scaled by 2, at z 1) it is (1.5, 2, 2).
  EXPECT_EQ(WrittenBytes(solver, Text),
            CRLF("*ZRID_HAVOK_CONSTRAINTSOLVER\n{\n\t*NODE_NAME\tSolver\n\t*THRESHOLD\t0.250000\n"
                 "\t*RB_COLLECTION_NAME\tRig\n\t*ZRID_HAVOK_CONSTRAINT_LIST\n\t{\n\t\t*COUNT\t1\n"
                 "\t\t*ZRID_HAVOK_POINTTOPOINT\n\t\t{\n\t\t\t*NODE_NAME\tP\n" +
                 NodeTMText(3, "P", "1.000000\t2.000000\t3.000000") +
                 "\t\t\t*BODY1\tA\n\t\t\t*BODY2\tB\n\t\t\t*POINT 1\n"
                 "\t\t\t(  2.000000\t4.000000\t5.000000 )\n\t\t\t(  1.500000\t2.000000\t2.000000 )\n"
                 "\t\t}\n\t}\n}\n"));
  // Every header's size word is 0, the list's too.
  EXPECT_EQ(WrittenBytes(solver, Binary), I32(42) + I32(3) + I32(0) + Str("Solver") + F32(0.25f) + Str("Rig") + I32(1) +
                                              I32(44) + I32(2) + I32(0) + I32(1) + I32(53) + I32(2) + I32(0) +
                                              Str("P") + NodeTMBytes("P", 1, 2, 3) + Str("A") + Str("B") +
                                              Floats({2, 4, 5, 1.5f, 2, 2}));
}

// An empty collection parameter names no collection (the name is read without a check
// otherwise).
TEST(HavokSolver, WithoutACollection) {
  auto scene = RigWith(Helper("Solo", "constraintSolver", R"("7": 1.5)") + "," +
                       R"({"name": "Plain", "object": {"type": "helper", "class": "constraintSolver"}})");
  ASSERT_TRUE(scene);
  for (const char* name : {"Solo", "Plain"}) {
    SCOPED_TRACE(name);
    ZR_HavokConstraintSolver solver = Built<ZR_HavokConstraintSolver>(*scene, name);
    EXPECT_FALSE(solver.collectionName);
    EXPECT_EQ(solver.collectionNameLength, 0);
    const std::string threshold = name == std::string("Solo") ? "1.500000" : "0.000000";
    EXPECT_EQ(WrittenBytes(solver, Text),
              CRLF("*ZRID_HAVOK_CONSTRAINTSOLVER\n{\n\t*NODE_NAME\t" + std::string(name) + "\n\t*THRESHOLD\t" +
                   threshold + "\n\t*RB_COLLECTION_NAME\t(null)\n}\n"));
    EXPECT_EQ(WrittenBytes(solver, Binary),
              I32(42) + I32(3) + I32(0) + Str(name) + F32(std::stof(threshold)) + I32(0) + I32(0));
  }
}

// A missing second body is the world: its name is absent and the pivot stays in world space. A
// missing first body is treated the same way (it was transformed by without a check).
TEST(HavokPointToPoint, AbsentBodiesAreTheWorld) {
  ScopedUnitScale units(2);
  auto scene = RigWith(
      Helper("NoB2", "pointToPoint", R"("0": {"node": "A"}, "1": {"node": "B"}, "16": 0, "2": {"node": "Pv"})") + "," +
      Helper("NoB1", "pointToPoint", R"("1": {"node": "B"}, "16": 1, "2": {"node": "Pv"})") + "," +
      Helper("Flagged", "pointToPoint", R"("0": {"node": "A"}, "16": 1, "2": {"node": "Pv"})") + "," +
      Helper("Neither", "pointToPoint", R"("2": {"node": "Pv"})"));
  ASSERT_TRUE(scene);
  struct Case {
    const char* helper;
    std::string body1, body2;   // binary name fields
    std::vector<float> points;  // export units: scaled by 2
    const char* text;           // the lines after the transform
  } cases[] = {
      {"NoB2",
       Str("A"),
       I32(0),
       {4, 8, 10, 6, 8, 10},
       "\t*BODY1\tA\n\t*BODY2\t(null)\n\t*POINT 1\n\t(  4.000000\t8.000000\t10.000000 )\n"
       "\t(  6.000000\t8.000000\t10.000000 )\n"},
      {"NoB1",
       I32(0),
       Str("B"),
       {6, 8, 10, 3, 4, 4},
       "\t*BODY1\t(null)\n\t*BODY2\tB\n\t*POINT 1\n\t(  6.000000\t8.000000\t10.000000 )\n"
       "\t(  3.000000\t4.000000\t4.000000 )\n"},
      // Body 2 asked for but not given: the world too.
      {"Flagged",
       Str("A"),
       I32(0),
       {4, 8, 10, 6, 8, 10},
       "\t*BODY1\tA\n\t*BODY2\t(null)\n\t*POINT 1\n\t(  4.000000\t8.000000\t10.000000 )\n"
       "\t(  6.000000\t8.000000\t10.000000 )\n"},
      {"Neither",
       I32(0),
       I32(0),
       {6, 8, 10, 6, 8, 10},
       "\t*BODY1\t(null)\n\t*BODY2\t(null)\n\t*POINT 1\n\t(  6.000000\t8.000000\t10.000000 )\n"
       "\t(  6.000000\t8.000000\t10.000000 )\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    ZR_HavokPtToPt p = Built<ZR_HavokPtToPt>(*scene, c.helper);
    std::string points;
    for (float v : c.points) points += F32(v);
    EXPECT_EQ(WrittenBytes(p, Binary),
              I32(53) + I32(2) + I32(0) + Str(c.helper) + NodeTMBytes(c.helper, 0, 0, 0) + c.body1 + c.body2 + points);
    EXPECT_EQ(WrittenBytes(p, Text), CRLF("*ZRID_HAVOK_POINTTOPOINT\n{\n\t*NODE_NAME\t" + std::string(c.helper) + "\n" +
                                          NodeTMText(1, c.helper, "0.000000\t0.000000\t0.000000") + c.text + "}\n"));
  }
}

// A helper turned by 90 degrees about Z and scaled by 3; body A scaled by 2 at (1, 0, 0), body
// B turned like the helper and scaled by 2 at the origin; the pivot at (3, 4, 5); unit scale 2.
// The rotation rows carry no scale, the pivots are taken through the whole inverse transform
// (with its scale) and then scaled to export units.
TEST(HavokLimitedPointToPoint, EndTransformsAndLimits) {
  ScopedUnitScale units(2);
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "A", "transform": {"matrix": [[2, 0, 0], [0, 2, 0], [0, 0, 2], [1, 0, 0]]}},
    {"name": "B", "transform": {"matrix": [[0, 2, 0], [-2, 0, 0], [0, 0, 2], [0, 0, 0]]}},
    {"name": "Pv", "transform": {"position": [3, 4, 5]}},
    {"name": "L", "transform": {"matrix": [[0, 3, 0], [-3, 0, 0], [0, 0, 3], [0, 0, 0]]},
     "object": {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 1,
       "0": {"node": "A"}, "1": {"node": "B"}, "16": 1, "2": {"node": "Pv"},
       "8": 90, "9": -45, "10": 30, "11": 0, "12": -30, "13": 45}}}},
    {"name": "World", "transform": {"matrix": [[0, 3, 0], [-3, 0, 0], [0, 0, 3], [0, 0, 0]]},
     "object": {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 1,
       "0": {"node": "A"}, "1": {"node": "B"}, "16": 0, "2": {"node": "Pv"}}}}},
    {"name": "NoBody1", "transform": {"matrix": [[0, 3, 0], [-3, 0, 0], [0, 0, 3], [0, 0, 0]]},
     "object": {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 1,
       "1": {"node": "B"}, "16": 1, "2": {"node": "Pv"}}}}}]})");
  ASSERT_TRUE(scene);
  const std::string helperRows[4] = {"0.000000\t3.000000\t0.000000", "-3.000000\t0.000000\t0.000000",
                                     "0.000000\t0.000000\t3.000000", "0.000000\t0.000000\t0.000000"};
  // Pivot in A: ((3 - 1) / 2, 4 / 2, 5 / 2) = (1, 2, 2.5), times 2. In B: (4 / 2, -3 / 2, 5 / 2),
  // whose axes turn like the helper's, so its end rotation is the identity. In the world: the
  // helper's rotation and the pivot itself.
  const char* turned =
      "\t\t*TM_ROW0 0.000000\t1.000000\t0.000000\n\t\t*TM_ROW1 -1.000000\t0.000000\t0.000000\n"
      "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n";
  const char* identity =
      "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
      "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n";
  ZR_HavokLimitedPtToPt limited = Built<ZR_HavokLimitedPtToPt>(*scene, "L");
  // 90 and -45 degrees, 30 and 0, -30 and 45, in radians.
  EXPECT_EQ(WrittenBytes(limited, Text),
            CRLF("*ZRID_HAVOK_LIMITEDPTTOPT\n{\n\t*NODE_NAME\tL\n" + NodeTMText(1, "L", helperRows) +
                 "\t*BODY1\tA\n\t*BODY2\tB\n\t*END_TRANSFORM1\n\t{\n" + turned +
                 "\t\t*TM_ROW3 2.000000\t4.000000\t5.000000\n\t}\n\t*END_TRANSFORM2\n\t{\n" + identity +
                 "\t\t*TM_ROW3 4.000000\t-3.000000\t5.000000\n\t}\n"
                 "\t*TWIST_LIMITS 1.570796\t-0.785398\n\t*PARALLEL_LIMITS 0.523599\t0.000000\n"
                 "\t*PERPENDICULAR_LIMITS -0.523599\t0.785398\n}\n"));
  const float d = 0.017453292f;
  EXPECT_EQ(WrittenBytes(limited, Binary),
            I32(45) + I32(2) + I32(0) + Str("L") + NodeTMBytes("L", {0, 3, 0, -3, 0, 0, 0, 0, 3, 0, 0, 0}) + Str("A") +
                Str("B") + Floats({0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 4, 5}) +
                Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 4, -3, 5}) + Floats({90 * d, -45 * d, 30 * d, 0, -30 * d, 45 * d}));

  ZR_HavokLimitedPtToPt world = Built<ZR_HavokLimitedPtToPt>(*scene, "World");
  const std::string text = WrittenBytes(world, Text);
  EXPECT_NE(text.find(CRLF("\t*BODY2\t(null)\n\t*END_TRANSFORM1\n\t{\n" + std::string(turned) +
                           "\t\t*TM_ROW3 2.000000\t4.000000\t5.000000\n\t}\n\t*END_TRANSFORM2\n\t{\n" + turned +
                           "\t\t*TM_ROW3 6.000000\t8.000000\t10.000000\n\t}\n"
                           "\t*TWIST_LIMITS 0.000000\t0.000000\n")),
            std::string::npos)
      << text;

  // An empty body 1 is the world, as a missing body 2 is.
  ZR_HavokLimitedPtToPt noBody1 = Built<ZR_HavokLimitedPtToPt>(*scene, "NoBody1");
  EXPECT_FALSE(noBody1.body1Name);
  const float expected[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {6, 8, 10}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(noBody1.endTransform1[r][c], expected[r][c]) << r << " " << c;
  EXPECT_FLOAT_EQ(noBody1.endTransform2[3][1], -3);
}

// Axes are the helper's own, unnormalised: a uniform scale of 2 doubles them.
TEST(HavokWheelHinge, AxesFollowTheHelpersTransform) {
  auto scene = RigWith(
      Helper("W", "wheel", "") + "," + Helper("W2", "wheel", "", R"({"scale": [2, 2, 2], "position": [1, 2, 3]})") +
      "," + Helper("WX", "wheel", R"("3": 90)") + "," + Helper("WY", "wheel", R"("4": 90)") + "," +
      Helper("H", "hinge", "") + "," + Helper("H2", "hinge", "", R"({"scale": [2, 2, 2], "position": [1, 2, 3]})") +
      "," + Helper("HT", "hinge", "", R"({"matrix": [[1, 0, 0], [0, 0, 1], [0, -1, 0], [0, 0, 0]]})"));
  ASSERT_TRUE(scene);
  struct Case {
    const char* helper;
    Point3 point, spin, suspension;
  } cases[] = {
      // Without a pivot node the wheel's point is the helper's own position.
      {"W", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {"W2", {1, 2, 3}, {2, 0, 0}, {0, 0, 2}},
      // The suspension turns about X by parameter 3, then about Y by parameter 4 (degrees).
      {"WX", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
      {"WY", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {"H", {0, 0, 0}, {0, 0, 1}, {}},
      {"H2", {1, 2, 3}, {0, 0, 2}, {}},
      {"HT", {0, 0, 0}, {0, -1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    if (c.helper[0] == 'W') {
      const ZR_HavokWheelConstraint w = Built<ZR_HavokWheelConstraint>(*scene, c.helper);
      ExpectNear(Point3(w.point[0], w.point[1], w.point[2]), c.point);
      ExpectNear(Point3(w.spinAxis[0], w.spinAxis[1], w.spinAxis[2]), c.spin);
      ExpectNear(Point3(w.suspensionAxis[0], w.suspensionAxis[1], w.suspensionAxis[2]), c.suspension);
    } else {
      const ZR_HavokHingeConstraint h = Built<ZR_HavokHingeConstraint>(*scene, c.helper);
      ExpectNear(Point3(h.point[0], h.point[1], h.point[2]), c.point);
      ExpectNear(Point3(h.spinAxis[0], h.spinAxis[1], h.spinAxis[2]), c.spin);
    }
  }
}

// Unit scale 2: the point and the suspension limits are lengths, the friction, speed and gain
// are not. Body 1 only with parameter 14.
TEST(HavokWheel, BothFormsAndUnits) {
  ScopedUnitScale units(2);
  const std::string params = R"("0": {"node": "A"}, "1": {"node": "B"}, "2": {"node": "Pv"},
      "5": -2, "6": 4, "7": 0.3, "8": 10, "9": 0.8)";
  auto scene =
      RigWith(Helper("W", "wheel", params + R"(, "14": 1)") + "," + Helper("Free", "wheel", params + R"(, "14": 0)"));
  ASSERT_TRUE(scene);
  ZR_HavokWheelConstraint w = Built<ZR_HavokWheelConstraint>(*scene, "W");
  EXPECT_EQ(
      WrittenBytes(w, Text),
      CRLF("*ZRID_HAVOK_WHEEL_CONSTRAINT\n{\n\t*NODE_NAME\tW\n" + NodeTMText(1, "W", "0.000000\t0.000000\t0.000000") +
           "\t*BODY1\tA\n\t*BODY2\tB\n\t*POINT 6.000000\t8.000000\t10.000000\n"
           "\t*SPIN_AXIS 1.000000\t0.000000\t0.000000\n\t*SUSPENSION_AXIS 0.000000\t0.000000\t1.000000\n"
           "\t*SUSPENSION_LIMITS -4.000000\t8.000000\n\t*SUSPENSION_FRICTION 0.300000\n"
           "\t*ANGULAR_SPEED 10.000000\n\t*GAIN 0.800000\n}\n"));
  const std::string fields = Floats({6, 8, 10, 1, 0, 0, 0, 0, 1, -4, 8, 0.3f, 10, 0.8f});
  EXPECT_EQ(fields.size(), 56u);
  EXPECT_EQ(WrittenBytes(w, Binary),
            I32(46) + I32(2) + I32(0) + Str("W") + NodeTMBytes("W", 0, 0, 0) + Str("A") + Str("B") + fields);
  ZR_HavokWheelConstraint free = Built<ZR_HavokWheelConstraint>(*scene, "Free");
  EXPECT_FALSE(free.body1Name);
  EXPECT_EQ(WrittenBytes(free, Binary),
            I32(46) + I32(2) + I32(0) + Str("Free") + NodeTMBytes("Free", 0, 0, 0) + I32(0) + Str("B") + fields);
}

// The hinge's fields after its base part take 37 bytes: the flag is one byte, not padded.
TEST(HavokHinge, BothFormsAndTheUnpaddedFlag) {
  auto scene = RigWith(Helper("H", "hinge",
                              R"("0": {"node": "A"}, "1": {"node": "B"}, "8": 0, "2": 1, "4": 0.5, "9": 30, "10": -90)",
                              R"({"position": [1, 2, 3]})") +
                       "," + Helper("Both", "hinge", R"("0": {"node": "A"}, "1": {"node": "B"}, "8": 1)"));
  ASSERT_TRUE(scene);
  ZR_HavokHingeConstraint h = Built<ZR_HavokHingeConstraint>(*scene, "H");
  const float d = 0.017453292f;
  const std::string base = I32(47) + I32(2) + I32(0) + Str("H") + NodeTMBytes("H", 1, 2, 3) + Str("A") + I32(0);
  const std::string binary = WrittenBytes(h, Binary);
  EXPECT_EQ(binary.size(), base.size() + 37);
  EXPECT_EQ(binary, base + Floats({1, 2, 3, 0, 0, 1}) + std::string(1, '\x01') + Floats({0.5f, 30 * d, -90 * d}));
  EXPECT_EQ(
      WrittenBytes(h, Text),
      CRLF("*ZRID_HAVOK_HINGE_CONSTRAINT\n{\n\t*NODE_NAME\tH\n" + NodeTMText(1, "H", "1.000000\t2.000000\t3.000000") +
           "\t*BODY1\tA\n\t*BODY2\t(null)\n\t*POINT 1.000000\t2.000000\t3.000000\n"
           "\t*SPIN_AXIS 0.000000\t0.000000\t1.000000\n\t*IS_LIMITED 1\n\t*FRICTION 0.500000\n"
           "\t*ANGLE_LIMITS 0.523599\t-1.570796\n}\n"));
  ZR_HavokHingeConstraint both = Built<ZR_HavokHingeConstraint>(*scene, "Both");
  EXPECT_EQ(both.body2Name, std::optional<std::string>("B"));
  EXPECT_EQ(both.isLimited, 0);
}

// Each record converts its transform and swaps y and z of its points and axes; the limited
// constraint rebuilds its end transforms as node transforms. Limits and values stay.
TEST(HavokConstraints, Direct3DConversion) {
  auto scene = RigWith(
      Helper("P", "pointToPoint", kPtToPt, R"({"position": [1, 2, 3]})") + "," +
      Helper("L", "pointToPoint", R"("7": 1, "0": {"node": "A"}, "2": {"node": "Pv"}, "8": 10)",
             R"({"matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [0, 0, 0]]})") +
      "," + Helper("W", "wheel", R"("2": {"node": "Pv"}, "3": 90, "5": 1, "6": 2)", R"({"scale": [2, 2, 2]})") + "," +
      Helper("H", "hinge", R"("9": 30)", R"({"position": [1, 2, 3]})") + "," + Solver("S", R"("P", "L", "W", "H")"));
  ASSERT_TRUE(scene);
  ZR_HavokConstraintSolver solver = Built<ZR_HavokConstraintSolver>(*scene, "S");
  solver.ConvertToD3D();
  auto* p = dynamic_cast<ZR_HavokPtToPt*>(solver.constraints.head);
  auto* l = dynamic_cast<ZR_HavokLimitedPtToPt*>(p->next);
  auto* w = dynamic_cast<ZR_HavokWheelConstraint*>(l->next);
  auto* h = dynamic_cast<ZR_HavokHingeConstraint*>(w->next);
  ASSERT_TRUE(p && l && w && h);
  auto near3 = [](const float* v, Point3 expected) { ExpectNear(Point3(v[0], v[1], v[2]), expected); };
  near3(p->nodeTM.tm[3], {1, 3, 2});
  near3(p->point1, {2, 5, 4});
  near3(p->point2, {1.5f, 2, 2});
  // The turn of +90 about Z becomes a turn about Y (as Direct3D node transforms do); the pivot
  // in A's space (2, 4, 5) becomes (2, 5, 4); in the world (3, 4, 5) becomes (3, 5, 4).
  near3(l->endTransform1[0], {0, 0, 1});
  near3(l->endTransform1[1], {0, 1, 0});
  near3(l->endTransform1[2], {-1, 0, 0});
  near3(l->endTransform1[3], {2, 5, 4});
  near3(l->endTransform2[3], {3, 5, 4});
  EXPECT_FLOAT_EQ(l->twistLimits[0], 10 * 0.017453292f);
  near3(l->nodeTM.tm[0], {0, 0, 1});
  // The suspension turned 90 about X, scaled: (0, -2, 0) becomes (0, 0, -2).
  near3(w->point, {3, 5, 4});
  near3(w->spinAxis, {2, 0, 0});
  near3(w->suspensionAxis, {0, 0, -2});
  EXPECT_FLOAT_EQ(w->suspensionLimits[1], 2);
  near3(h->point, {1, 3, 2});
  near3(h->spinAxis, {0, 1, 0});
  EXPECT_FLOAT_EQ(h->angleLimits[0], 30 * 0.017453292f);
}
