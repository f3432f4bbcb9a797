// Rigid bodies: the properties read from the node, the world transform, the plane test, child
// bodies nested as lists, both forms with their size words of 0, reading back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/settings.h"
#include "havok/rigid_body.h"
#include "tests/support/havok_records.h"
#include "tests/support/test_support.h"

namespace {

// Wraps node text in a complete scene document. The argument is one or more JSON node objects
// separated by commas, without the array brackets, which are added here. Each test keeps the
// returned scene in a local variable, so the nodes exist for as long as the body made from them.
std::unique_ptr<host::Scene> SceneWith(const std::string& nodes) {
  return SceneFromJson(R"({"version": 1, "nodes": [)" + nodes + "]}");
}

// A body with its text at the list's level: header line, "{", the lines one level in, "}".
struct BodyText {
  std::string name;
  // Rows 0 to 2 are the turned axes and row 3 is the world position, with tabs between the three
  // numbers.
  std::string rows[4];  // the transform's rows as "*TM_ROWn " prints them
  std::string geoType = "Standard";
  std::string children;  // the child list's text, with its header, at level + 1
  // Written as given and not counted from the children's text, so a test that fills one must set
  // the other to match.
  int childCount = 0;
};

// Builds the expected text of one body. The mass, elasticity, friction and the other settings are
// the defaults written out, so this serves only for nodes without properties of their own. Lines
// end in a bare newline here, and the callers pass the whole result through CRLF before comparing.
std::string BodyLines(const BodyText& b, const std::string& tabs) {
  const std::string in = tabs + "\t";
  std::string t = tabs + "*ZRID_HAVOK_RIGIDBODY\n" + tabs + "{\n" + in + "*NODE_NAME\t" + b.name + "\n" + in +
                  "*MASS\t0.000000\n" + in + "*ELASTICITY\t0.300000\n" + in + "*FRICTION\t0.300000\n" + in +
                  "*OPTIMIZATION_LEVEL\t0.500000\n" + in + "*UNYIELDING\t0\n" + in + "*SIMULATION_GEOMETRY\t2\n" + in +
                  "*GEOMETRY_PROXY_NAME\t(null)\n" + in + "*USE_DISPLAY_PROXY\t0\n" + in + "*DISABLE_COLLISIONS\t0\n" +
                  in + "*INACTIVE\t0\n" + in + "*DISPLAY_PROXY_NAME\t(null)\n" + in + "*NODE_TM\n" + in + "{\n" + in +
                  "\t*NODE_NAME\t" + b.name + "\n";
  // A space follows the row's tag where the other lines have a tab, while the numbers within the
  // row are separated by tabs.
  for (int r = 0; r < 4; ++r) t += in + "\t*TM_ROW" + std::to_string(r) + " " + b.rows[r] + "\n";
  // The children's text goes in unchanged after the count, so it must already carry its own
  // indentation, one tab deeper than this body's braces.
  t += in + "}\n" + in + "*HAVOK_GEO_TYPE\t" + b.geoType + "\n" + in + "*NUMBER_OF_CHILDREN\t" +
       std::to_string(b.childCount) + "\n" + b.children + tabs + "}\n";
  return t;
}

// The members are inserted as they are and must be indented one tab deeper than the list. A child
// body therefore stands two tabs deeper than its parent: one for the list, one for the body within
// it.
std::string ListText(const std::string& tabs, int count, const std::string& members) {
  return tabs + "*ZRID_HAVOK_RIGIDBODY_LIST\n" + tabs + "{\n" + tabs + "\t*COUNT\t" + std::to_string(count) + "\n" +
         members + tabs + "}\n";
}

}  // namespace

// With an untouched rotation the first three rows are the unit axes, and the node's position (1,
// 2, 3) becomes row 3. The binary form holds the same twelve numbers row by row.
TEST(HavokRigidBody, ANodeWithoutPropertiesGetsTheDefaults) {
  auto scene = SceneWith(R"({"name": "Plain", "transform": {"position": [1, 2, 3]}})");
  ZR_HavokRigidBody body(scene->FindNode("Plain"), 0);
  BodyText expected{"Plain",
                    {"1.000000\t0.000000\t0.000000", "0.000000\t1.000000\t0.000000", "0.000000\t0.000000\t1.000000",
                     "1.000000\t2.000000\t3.000000"}};
  EXPECT_EQ(WrittenBytes(body, Text), CRLF(BodyLines(expected, "")));
  // The header carries the size 0.
  EXPECT_EQ(WrittenBytes(body, Binary), RigidBodyBytes("Plain", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));
}

TEST(HavokRigidBody, PropertiesOfTheNode) {
  struct Case {
    const char* what;
    const char* props;
    float mass, elasticity, friction, optimization;
    int unyielding, geometry;
    // Empty means the body has no proxy. A missing key, the name "<None>" and an empty string all
    // lead to this for the geometry proxy.
    std::optional<std::string> geometryProxy;
    int useDisplayProxy, disableCollisions, inactive;
    std::optional<std::string> displayProxy;
  } cases[] = {
      {"values", R"({"Mass": 12.5, "Ellasticity": 0.6, "Friction": 0.1, "Optimization_Level": 1, "Unyielding": 1,
                     "Simulation_Geometry": 4})",
       12.5f, 0.6f, 0.1f, 1.0f, 1, 4, std::nullopt, 0, 0, 0, std::nullopt},
      {"no proxies", R"({"Proxy_Geometry": "<None>", "Display_Proxy": "<None>"})", 0.0f, 0.3f, 0.3f, 0.5f, 0, 2,
       std::nullopt, 0, 0, 0, std::nullopt},
      {"empty proxy", R"({"Proxy_Geometry": ""})", 0.0f, 0.3f, 0.3f, 0.5f, 0, 2, std::nullopt, 0, 0, 0, std::nullopt},
      // Without a display proxy key the body has none, whatever the geometry proxy is.
      {"geometry proxy only", R"({"Proxy_Geometry": "Hull"})", 0.0f, 0.3f, 0.3f, 0.5f, 0, 2, "Hull", 0, 0, 0,
       std::nullopt},
      {"display proxy only", R"({"Display_Proxy": "Low", "Use_Display_Proxy": 1})", 0.0f, 0.3f, 0.3f, 0.5f, 0, 2,
       std::nullopt, 1, 0, 0, "Low"},
      {"flags of any value", R"({"Use_Display_Proxy": 5, "Disable_Collisions": 0, "Inactive": -2})", 0.0f, 0.3f, 0.3f,
       0.5f, 0, 2, std::nullopt, 1, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The properties are the node's "userProps" object, so each case must be a whole JSON object
    // with its braces.
    auto scene = SceneWith(R"({"name": "B", "userProps": )" + std::string(c.props) + "}");
    ZR_HavokRigidBody body(scene->FindNode("B"), 0);
    EXPECT_EQ(body.mass, c.mass);
    EXPECT_EQ(body.elasticity, c.elasticity);
    EXPECT_EQ(body.friction, c.friction);
    EXPECT_EQ(body.optimizationLevel, c.optimization);
    EXPECT_EQ(body.unyielding, c.unyielding);
    EXPECT_EQ(body.simulationGeometry, c.geometry);
    EXPECT_EQ(body.geometryProxy, c.geometryProxy);
    // The stored length counts the terminating zero: "Hull" has 4 characters and gives 5. Without
    // a proxy the length is 0, not 1.
    EXPECT_EQ(body.geometryProxyLength, c.geometryProxy ? int32_t(c.geometryProxy->size() + 1) : 0);
    // Flags are reduced to 0 or 1 when they are read, so 5 and -2 in the last case both come out
    // as 1.
    EXPECT_EQ(body.useDisplayProxy, c.useDisplayProxy);
    EXPECT_EQ(body.disableCollisions, c.disableCollisions);
    EXPECT_EQ(body.inactive, c.inactive);
    EXPECT_EQ(body.displayProxy, c.displayProxy);
    EXPECT_EQ(body.displayProxyLength, c.displayProxy ? int32_t(c.displayProxy->size() + 1) : 0);
  }
}

TEST(HavokRigidBody, ProxyNamesInBothForms) {
  auto scene = SceneWith(R"({"name": "B", "userProps": {"Proxy_Geometry": "Hull", "Display_Proxy": "<None>"}})");
  ZR_HavokRigidBody body(scene->FindNode("B"), 0);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { body.Write(&s); });
  EXPECT_NE(text.find("\t*GEOMETRY_PROXY_NAME\tHull\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t*DISPLAY_PROXY_NAME\t(null)\r\n"), std::string::npos);
  // The offset is 12 bytes of header, 6 for the name "B" (a four-byte length, the letter and its
  // zero) and 24 for six four-byte numbers. The 16 bytes compared are 9 for "Hull" with its length
  // and zero, 3 flags and a four-byte length of 0.
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { body.Write(&s); });
  // After the name and the six numbers: the proxy with its length, three flags, no display proxy.
  EXPECT_EQ(bytes.substr(12 + 6 + 24, 16), Str("Hull") + std::string(3, '\0') + I32(0));
}

// Only a helper of class "plane" counts as a plane. Ordinary geometry of type "plane" is a
// standard body, and so is a node with no object at all.
TEST(HavokRigidBody, APlaneBodySaysSo) {
  auto scene = SceneWith(R"({"name": "Ground", "object": {"type": "helper", "class": "plane"}},
                            {"name": "Floor", "object": {"type": "plane"}},
                            {"name": "Empty"})");
  struct Case {
    const char* node;
    bool plane;
  } cases[] = {{"Ground", true}, {"Floor", false}, {"Empty", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    INode* node = scene->FindNode(c.node);
    EXPECT_EQ(IsHavokPlane(node, 0), c.plane);
    ZR_HavokRigidBody body(node, 0);
    EXPECT_EQ(body.isPlane, c.plane ? 1 : 0);
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { body.Write(&s); });
    // The leading tab and the line end are part of the search, so a longer value that merely
    // starts with the expected word would not match.
    const std::string line = std::string("\t*HAVOK_GEO_TYPE\t") + (c.plane ? "Plane" : "Standard") + "\r\n";
    EXPECT_NE(text.find(line), std::string::npos);
  }
  // A null node is answered with false and is not followed.
  EXPECT_FALSE(IsHavokPlane(nullptr, 0));
}

// Body at (10, 0, 0) with Left at (0, 5, 0) and Right at (0, -5, 0) turned 90 degrees about Z;
// Right holds Cap at (2, 0, 0), which the turn takes to (0, 2, 0) in the world: (10, -3, 0).
const char* kFamily = R"({"name": "Body", "transform": {"position": [10, 0, 0]}, "children": [
    {"name": "Left", "transform": {"position": [0, 5, 0]}},
    {"name": "Right", "transform": {"matrix": [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [0, -5, 0]]},
     "children": [{"name": "Cap", "transform": {"position": [2, 0, 0]}, "object": {"type": "box"}}]}]})";

TEST(HavokRigidBody, ChildrenNestWithTheirWorldTransforms) {
  auto scene = SceneWith(kFamily);
  ZR_HavokRigidBody body(scene->FindNode("Body"), 0);
  // Each row tells where an axis goes. The quarter turn takes X to (0, 1, 0) and Y to (-1, 0, 0),
  // and leaves Z as it is.
  const std::string x = "1.000000\t0.000000\t0.000000", y = "0.000000\t1.000000\t0.000000",
                    z = "0.000000\t0.000000\t1.000000", turnedX = "0.000000\t1.000000\t0.000000",
                    turnedY = "-1.000000\t0.000000\t0.000000";
  // Cap has no rotation of its own but shows the turned rows of Right, because the transforms
  // written are world transforms and not relative to the parent.
  const BodyText cap{"Cap", {turnedX, turnedY, z, "10.000000\t-3.000000\t0.000000"}};
  const BodyText left{"Left", {x, y, z, "10.000000\t5.000000\t0.000000"}};
  // Right's own lines belong at two tabs, so its list is at three and Cap at four.
  const BodyText right{"Right",
                       {turnedX, turnedY, z, "10.000000\t-5.000000\t0.000000"},
                       "Standard",
                       ListText("\t\t\t", 1, BodyLines(cap, "\t\t\t\t")),
                       1};
  // Left and Right share one list, in the order in which the scene names them.
  const BodyText parent{"Body",
                        {x, y, z, "10.000000\t0.000000\t0.000000"},
                        "Standard",
                        ListText("\t", 2, BodyLines(left, "\t\t") + BodyLines(right, "\t\t")),
                        2};
  EXPECT_EQ(WrittenBytes(body, Text), CRLF(BodyLines(parent, "")));

  // Every body and every list carries the size 0; a list's header has version 2.
  const std::string capBytes = RigidBodyBytes("Cap", {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, -3, 0});
  // The binary form nests in the same way: Cap's bytes lie inside Right's, and those of Left and
  // Right follow each other inside Body's.
  const std::string expected =
      RigidBodyBytes("Body", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}, 2,
                     RigidBodyBytes("Left", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 5, 0}) +
                         RigidBodyBytes("Right", {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, -5, 0}, 1, capBytes));
  EXPECT_EQ(WrittenBytes(body, Binary), expected);
}

TEST(HavokRigidBody, Direct3DConvertsEveryTransformBelow) {
  auto scene = SceneWith(kFamily);
  ZR_HavokRigidBody body(scene->FindNode("Body"), 0);
  // Called on the top body only. The checks below look at its child and grandchild, which must
  // have been converted by the same call, each of them once.
  body.ConvertToD3D();
  // The children form a linked list in scene order: Left is the head and Right comes next. The
  // cast relies on a body's children being bodies.
  auto* right = static_cast<ZR_HavokRigidBody*>(body.children.head->next);
  auto* cap = static_cast<ZR_HavokRigidBody*>(right->children.head);
  EXPECT_EQ(body.nodeTM.tm[3][1], 0.0f);
  EXPECT_EQ(right->nodeTM.tm[3][1], 0.0f);  // (10, -5, 0) becomes (10, 0, -5)
  EXPECT_EQ(right->nodeTM.tm[3][2], -5.0f);
  EXPECT_EQ(cap->nodeTM.tm[3][1], 0.0f);  // (10, -3, 0) becomes (10, 0, -3)
  EXPECT_EQ(cap->nodeTM.tm[3][2], -3.0f);
  // The turn about Z becomes a turn about Y: X goes to (0, 0, 1).
  EXPECT_NEAR(cap->nodeTM.tm[0][2], 1.0f, 1e-6f);
  // Rows and columns are both swapped, so the old Z row (0, 0, 1) is now row 1 and reads (0, 1,
  // 0). Y is the axis of the turn and stays where it is.
  EXPECT_NEAR(cap->nodeTM.tm[1][1], 1.0f, 1e-6f);
}

TEST(HavokRigidBody, DamagedBodiesAndLists) {
  // A childless body ends in its four-byte child count of 0. The cases below cut that off and
  // append a count of 1 with a list, or replace the first four bytes, the record type.
  const std::string good = RigidBodyBytes("A", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3});
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> debug;
    bool message;  // the body's own read message
    std::string failure;
  } cases[] = {
      {"another record type", I32(17) + good.substr(4), {}, true, "ZR_RigidBody: not a rigid body record"},
      {"cut in the numbers", good.substr(0, 30), {}, true, "unexpected end of file"},
      {"child list of another type",
       good.substr(0, good.size() - 4) + I32(1) + I32(44) + I32(2) + I32(0) + I32(1),
       {"\nError Reading RigidBody List\n"},
       false,
       "expected *ZRID_HAVOK_RIGIDBODY_LIST (type 33), found type 44"},
      {"child that cannot be read",
       good.substr(0, good.size() - 4) + I32(1) + I32(33) + I32(2) + I32(0) + I32(1) + I32(17) + good.substr(4),
       {"ERROR Reading Rigid Body\n"},
       true,
       "ZR_RigidBody: not a rigid body record"},
  };
  // A failed read leaves up to three traces: debug lines, a message to the user and the stream's
  // error. A broken list header gives a debug line but no message. A broken child gives its own
  // message once, and the parent adds no second one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBytesStream in(c.bytes);
    ASSERT_TRUE(in.opened);
    // Has to exist before Read is called, since it collects what the read reports.
    MessageCapture capture;
    ZR_HavokRigidBody body;
    EXPECT_EQ(body.Read(&in.stream), 0);
    EXPECT_EQ(capture.debug, c.debug);
    // Fatal on a mismatch, because the next lines index the first message.
    ASSERT_EQ(capture.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
      // Finding the text at position 0 with the search limited to position 0 means that the
      // message starts with it; what follows is left open.
      EXPECT_EQ(capture.messages[0].text.rfind("Error Reading ZR_RigidBody Data", 0), 0u) << capture.messages[0].text;
    }
    ASSERT_TRUE(in.stream.ReadError());
    EXPECT_NE(in.stream.ReadError()->detail.find(c.failure), std::string::npos) << in.stream.ReadError()->detail;
  }
}
