/*
 * Checks how QueryHavokHelperKind sorts a scene node by the object it carries. A table pairs
 * objects written as JSON with the kind expected for them, and one test turns each row into a
 * scene with a single node, finds that node by name and asks for its kind. Rows share no state,
 * since each gets a scene of its own, so a new class or parameter value needs only a new row. None
 * is the expected answer for the classes and values without a kind, for a node without an object
 * and for a null node.
 */
#include <gtest/gtest.h>

#include <string>

#include "havok/helper.h"
#include "tests/support/test_support.h"

namespace {

// The object text is pasted into the node unchanged, so it has to be a complete JSON object by
// itself.
struct Case {
  const char* what;
  const char* object;  // JSON of the node's object; nullptr: none
  HavokHelperKind kind;
};

// The two classes split by a parameter also have rows just past the accepted values: parameter 7
// gives a kind for 0, 1 and 2 but None for 3 and -1, and parameter 5 gives one for 0 and 1 but
// None for 2.
const Case kCases[] = {
    {"constraint solver", R"({"type": "helper", "class": "constraintSolver"})", HavokHelperKind::ConstraintSolver},
    {"wheel", R"({"type": "helper", "class": "wheel"})", HavokHelperKind::Wheel},
    {"hinge", R"({"type": "helper", "class": "hinge"})", HavokHelperKind::Hinge},
    // The point-to-point class by its int parameter 7; no parameter reads 0.
    {"point-to-point without parameters", R"({"type": "helper", "class": "pointToPoint"})",
     HavokHelperKind::PointToPoint},
    {"point-to-point 0", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 0}}})",
     HavokHelperKind::PointToPoint},
    {"point-to-point 1", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 1}}})",
     HavokHelperKind::LimitedPointToPoint},
    {"point-to-point 2", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 2}}})",
     HavokHelperKind::OtherPointToPoint},
    {"point-to-point 3", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": 3}}})",
     HavokHelperKind::None},
    {"point-to-point -1", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"7": -1}}})",
     HavokHelperKind::None},
    // Only parameter 7 of block 0 decides.
    {"point-to-point 1 in block 1", R"({"type": "helper", "class": "pointToPoint", "paramBlocks": {"1": {"7": 1}}})",
     HavokHelperKind::PointToPoint},
    {"prismatic", R"({"type": "helper", "class": "prismatic"})", HavokHelperKind::Prismatic},
    {"car wheel", R"({"type": "helper", "class": "carWheel"})", HavokHelperKind::CarWheel},
    // The dashpot class by its int parameter 5.
    {"dashpot 0", R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 0}}})",
     HavokHelperKind::LinearDashpot},
    {"dashpot 1", R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 1}}})",
     HavokHelperKind::AngularDashpot},
    {"dashpot 2", R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 2}}})", HavokHelperKind::None},
    {"dashpot with the point-to-point parameter",
     R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"7": 1, "5": 7}}})", HavokHelperKind::None},
    {"spring", R"({"type": "helper", "class": "spring"})", HavokHelperKind::Spring},
    {"rigid-body collection", R"({"type": "helper", "class": "rigidBodyCollection"})",
     HavokHelperKind::RigidBodyCollection},
    {"physics plane", R"({"type": "helper", "class": "plane"})", HavokHelperKind::Plane},
    {"deformable collection", R"({"type": "helper", "class": "deformableCollection"})",
     HavokHelperKind::DeformableCollection},
    // Collections other than these two have no kind.
    {"cloth collection", R"({"type": "helper", "class": "clothCollection"})", HavokHelperKind::None},
    {"rope collection", R"({"type": "helper", "class": "ropeCollection"})", HavokHelperKind::None},
    {"dummy", R"({"type": "helper", "class": "dummy"})", HavokHelperKind::None},
    {"class with part A of a hinge", R"({"type": "helper", "classId": [732515061, 0]})", HavokHelperKind::None},
    // The class decides, whatever the super class.
    {"generic object of the hinge class",
     R"({"type": "generic", "superClass": 96, "classId": [732515061, 1693865714]})", HavokHelperKind::Hinge},
    {"box", R"({"type": "box"})", HavokHelperKind::None},
    {"no object", nullptr, HavokHelperKind::None},
};

}  // namespace

TEST(HavokHelperKind, EveryClassAndKindParameter) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Left without its closing brace so that the object can still follow; the "}]}" added below
    // closes the node, the node list and the document.
    std::string node = R"({"name": "N")";
    if (c.object) node += std::string(R"(, "object": )") + c.object;
    auto scene = SceneFromJson(R"({"version": 1, "nodes": [)" + node + "}]}");
    ASSERT_TRUE(scene);
    EXPECT_EQ(QueryHavokHelperKind(scene->FindNode("N")), c.kind);
  }
  // A null node cannot be a row of the table, since every row builds a real node.
  EXPECT_EQ(QueryHavokHelperKind(nullptr), HavokHelperKind::None);
}
