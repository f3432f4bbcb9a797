// Linear and angular dashpots built from dashpot helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "havok/dashpot.h"
#include "host/scene/node.h"
#include "tests/support/havok_records.h"
#include "tests/support/test_support.h"

namespace {

const float h = 0.70710678f;  // sin and cos of 45 degrees

// Bodies A at (1, 0, 0), B scaled by 2 at (0, 0, 1), TZ turned +90 about Z, TZ2 the same scaled
// by 2, TX turned +90 about X; a pivot at (3, 4, 5); and the given dashpot helpers.
std::unique_ptr<host::Scene> DashpotScene(const std::string& dashpots) {
  return SceneFromJson(R"({"version": 1, "nodes": [
    {"name": "A", "transform": {"position": [1, 0, 0]}},
    {"name": "B", "transform": {"position": [0, 0, 1], "scale": [2, 2, 2]}},
    {"name": "TZ", "transform": {"matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [0, 0, 0]]}},
    {"name": "TZ2", "transform": {"matrix": [[0, 2, 0], [-2, 0, 0], [0, 0, 2], [5, 5, 5]]}},
    {"name": "TX", "transform": {"matrix": [[1, 0, 0], [0, 0, 1], [0, -1, 0], [0, 0, 0]]}},
    {"name": "Pv", "transform": {"position": [3, 4, 5]}},
    )" + dashpots + "]}");
}

std::string Dashpot(const std::string& name, const std::string& params) {
  return R"({"name": ")" + name + R"(", "transform": {"position": [0, 0, 2]},
    "object": {"type": "helper", "class": "dashpot", "paramBlocks": {"0": {)" +
         params + "}}}}";
}

// A node whose object at time 0 is another node's, and later a third node's.
class ChangingNode : public host::Node {
 public:
  ChangingNode(INode* atZero, INode* later) : atZero(atZero), later(later) { name = "Changing"; }
  const ObjectState& EvalWorldState(TimeValue t, BOOL evalHidden) override {
    return (t == 0 ? atZero : later)->EvalWorldState(t, evalHidden);
  }

 private:
  INode* atZero;
  INode* later;
};

void ExpectQuat(const float* q, float x, float y, float z, float w) {
  EXPECT_NEAR(q[0], x, 1e-6f);
  EXPECT_NEAR(q[1], y, 1e-6f);
  EXPECT_NEAR(q[2], z, 1e-6f);
  EXPECT_NEAR(q[3], w, 1e-6f);
}

}  // namespace

// The pivot (3, 4, 5) is (2, 4, 5) in A's space and (1.5, 2, 2) in B's; w is always 1.
TEST(HavokDashpot, LinearInBothForms) {
  auto scene = DashpotScene(Dashpot("D", R"("5": 0, "0": {"node": "A"}, "1": {"node": "B"}, "6": 1,
      "2": {"node": "Pv"}, "3": 50, "4": 2.5, "10": 1)"));
  ASSERT_TRUE(scene);
  ZR_HavokLinearDashpot d(scene->FindNode("D"), 0);
  EXPECT_EQ(
      WrittenBytes(d, Text),
      CRLF("*ZRID_HAVOK_LINEAR_DASHPOT\n{\n\t*NODE_NAME\tD\n" + NodeTMText(1, "D", "0.000000\t0.000000\t2.000000") +
           "\t*BODY1\tA\n\t*BODY2\tB\n\t*STRENGTH\t50.000000\n\t*DAMPING\t2.500000\n"
           "\t*ALLOW_INTERPENETRATIONS\t1\n\t*POINT 1\n\t(  2.000000\t4.000000\t5.000000\t1.000000 )\n"
           "\t*POINT 2\n\t(  1.500000\t2.000000\t2.000000\t1.000000 )\n}\n"));
  EXPECT_EQ(WrittenBytes(d, Binary), I32(48) + I32(2) + I32(0) + Str("D") + NodeTMBytes("D", 0, 0, 2) + Str("A") +
                                         Str("B") + Floats({50, 2.5f}) + std::string(1, '\x01') +
                                         Floats({2, 4, 5, 1, 1.5f, 2, 2, 1}));
}

// A missing body is the world: without body 2 the second point is the pivot in world space,
// and an empty body 1 parameter gives the pivot in world space too (it was transformed by
// without a check). Lengths follow the unit scale; strength and damping do not.
TEST(HavokDashpot, LinearWithAbsentBodies) {
  ScopedUnitScale units(2);
  auto scene = DashpotScene(
      Dashpot("NoB2", R"("0": {"node": "A"}, "1": {"node": "B"}, "6": 0, "2": {"node": "Pv"}, "3": 50, "4": 2.5)") +
      "," + Dashpot("NoB1", R"("1": {"node": "B"}, "6": 1, "2": {"node": "Pv"})") + "," +
      Dashpot("Flagged", R"("0": {"node": "A"}, "6": 1, "2": {"node": "Pv"})"));
  ASSERT_TRUE(scene);
  struct Case {
    const char* helper;
    std::string bodies;  // binary name fields
    std::initializer_list<float> points;
  } cases[] = {
      {"NoB2", Str("A") + I32(0), {4, 8, 10, 1, 6, 8, 10, 1}},
      {"NoB1", I32(0) + Str("B"), {6, 8, 10, 1, 3, 4, 4, 1}},
      {"Flagged", Str("A") + I32(0), {4, 8, 10, 1, 6, 8, 10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    ZR_HavokLinearDashpot d(scene->FindNode(c.helper), 0);
    const float strength = c.helper == std::string("NoB2") ? 50 : 0, damping = strength ? 2.5f : 0;
    EXPECT_EQ(WrittenBytes(d, Binary), I32(48) + I32(2) + I32(0) + Str(c.helper) + NodeTMBytes(c.helper, 0, 0, 4) +
                                           c.bodies + Floats({strength, damping}) + std::string(1, '\0') +
                                           Floats(c.points));
  }
  ZR_HavokLinearDashpot d(scene->FindNode("NoB2"), 0);
  EXPECT_NE(WrittenBytes(d, Text).find(CRLF("\t*BODY1\tA\n\t*BODY2\t(null)\n")), std::string::npos);
}

// Body 2's rotation relative to body 1: q2 times the inverse of q1; without body 2, body 1's
// own rotation; a scaled body gives the rotation of its axes.
TEST(HavokDashpot, AngularRotation) {
  auto scene = DashpotScene(
      Dashpot("Both", R"("5": 1, "0": {"node": "TZ"}, "1": {"node": "TX"}, "6": 1, "3": 20, "4": 1, "10": 1)") + "," +
      Dashpot("Own", R"("5": 1, "0": {"node": "TZ"}, "1": {"node": "TX"}, "6": 0)") + "," +
      Dashpot("Scaled", R"("5": 1, "0": {"node": "TZ2"})") + "," +
      Dashpot("NoB1", R"("5": 1, "1": {"node": "TX"}, "6": 1)") + "," + Dashpot("Neither", R"("5": 1)"));
  ASSERT_TRUE(scene);
  struct Case {
    const char* helper;
    float x, y, z, w;
  } cases[] = {
      // +90 about X, then -90 about Z: 120 degrees about (1, -1, -1).
      {"Both", 0.5f, -0.5f, -0.5f, 0.5f},
      {"Own", 0, 0, h, h},
      {"Scaled", 0, 0, h, h},
      {"NoB1", h, 0, 0, h},
      {"Neither", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper);
    ZR_HavokAngularDashpot d(scene->FindNode(c.helper), 0);
    ExpectQuat(d.rotation, c.x, c.y, c.z, c.w);
  }
  ZR_HavokAngularDashpot d(scene->FindNode("Both"), 0);
  EXPECT_EQ(WrittenBytes(d, Text),
            CRLF("*ZRID_HAVOK_ANGULAR_DASHPOT\n{\n\t*NODE_NAME\tBoth\n" +
                 NodeTMText(1, "Both", "0.000000\t0.000000\t2.000000") +
                 "\t*BODY1\tTZ\n\t*BODY2\tTX\n\t*STRENGTH\t20.000000\n\t*DAMPING\t1.000000\n"
                 "\t*ALLOW_INTERPENETRATIONS\t1\n\t*QUATERNION\n\t(  0.500000\t-0.500000\t-0.500000\t0.500000 )\n}\n"));
  const std::string binary = WrittenBytes(d, Binary);
  const std::string base = I32(49) + I32(2) + I32(0) + Str("Both") + NodeTMBytes("Both", 0, 0, 2) + Str("TZ") +
                           Str("TX") + Floats({20, 1}) + std::string(1, '\x01');
  EXPECT_EQ(binary.substr(0, base.size()), base);
  EXPECT_EQ(binary.size(), base.size() + 16);
}

// The transform is converted; y and z trade places in the points (w stays 1) and in the
// quaternion (x and w stay).
TEST(HavokDashpot, Direct3DConversion) {
  auto scene = DashpotScene(Dashpot("L", R"("0": {"node": "A"}, "2": {"node": "Pv"})") + "," +
                            Dashpot("R", R"("5": 1, "0": {"node": "TZ"})"));
  ASSERT_TRUE(scene);
  ZR_HavokLinearDashpot linear(scene->FindNode("L"), 0);
  linear.ConvertToD3D();
  const float point1[4] = {2, 5, 4, 1}, point2[4] = {3, 5, 4, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(linear.point1[i], point1[i]);
    EXPECT_FLOAT_EQ(linear.point2[i], point2[i]);
  }
  EXPECT_FLOAT_EQ(linear.nodeTM.tm[3][1], 2);
  ZR_HavokAngularDashpot angular(scene->FindNode("R"), 0);
  angular.ConvertToD3D();
  ExpectQuat(angular.rotation, 0, h, 0, h);
  EXPECT_FLOAT_EQ(angular.nodeTM.tm[3][1], 2);
}

// The linear kind is probed at the export time, the angular kind at time 0; each record then
// takes its values at the export time.
TEST(HavokDashpot, MakeDashpotRecordProbes) {
  auto scene = DashpotScene(Dashpot("Lin", R"("5": 0, "3": 1)") + "," + Dashpot("Ang", R"("5": 1, "3": 2)") + "," +
                            Dashpot("Ang3", R"("5": 1, "3": 3)") + "," + Dashpot("Other", R"("5": 2)"));
  ASSERT_TRUE(scene);
  struct Case {
    const char *atZero, *later;
    int32_t type;    // 0: no record
    float strength;  // of the record
  } cases[] = {
      {"Lin", "Lin", ZRID_HAVOK_LINEAR_DASHPOT, 1},
      {"Ang", "Ang", ZRID_HAVOK_ANGULAR_DASHPOT, 2},
      {"Other", "Other", 0, 0},
      {"Ang", "Ang3", ZRID_HAVOK_ANGULAR_DASHPOT, 3},
      // Angular at time 0 only: the record is made, but the helper gives it no values at t.
      {"Ang", "Other", ZRID_HAVOK_ANGULAR_DASHPOT, 0},
      {"Ang", "Lin", ZRID_HAVOK_LINEAR_DASHPOT, 1},
      // Angular only at t: neither probe answers.
      {"Lin", "Ang", 0, 0},
      {"Other", "Lin", ZRID_HAVOK_LINEAR_DASHPOT, 1},
  };
  constexpr TimeValue kLater = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.atZero) + " then " + c.later);
    ChangingNode node(scene->FindNode(c.atZero), scene->FindNode(c.later));
    std::unique_ptr<ZR_Object> record(MakeDashpotRecord(&node, kLater));
    if (!c.type) {
      EXPECT_FALSE(record);
      continue;
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, c.type);
    auto* dashpot = dynamic_cast<ZR_HavokDashpot*>(record.get());
    ASSERT_TRUE(dashpot);
    EXPECT_EQ(dashpot->strength, c.strength);
    if (c.strength == 0) ExpectQuat(static_cast<ZR_HavokAngularDashpot*>(dashpot)->rotation, 0, 0, 0, 0);
  }
}
