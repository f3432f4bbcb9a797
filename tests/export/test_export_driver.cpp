// The export driver's gathering side: classification, the walk, cancellation, the unit scale
// and the progress display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_driver.h"
#include "format/settings.h"
#include "tests/support/test_support.h"

namespace {

// Checks how ExportDriver turns a scene into lists of records and what it reports on the way. A
// test builds a scene from JSON, then either calls the gathering methods directly and looks at the
// lists, or runs ExportTo and looks at the report, because ExportTo empties the lists before it
// returns. The settings and the unit scale are shared globals, so the fixture starts each test
// with default settings and a scale of 1 and puts the earlier values back afterwards.
class ExportDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    savedSettings = exportSettings;
    savedScale = unitScale;
    exportSettings = ExportSettings();
    unitScale = 1.0;
  }
  void TearDown() override {
    exportSettings = savedSettings;
    unitScale = savedScale;
  }

  ExportSettings savedSettings;
  double savedScale = 1.0;
};

std::vector<int32_t> Types(const ZR_ObjectList& list) {
  std::vector<int32_t> types;
  for (const ZR_Object* r = list.head; r; r = r->next) types.push_back(r->type);
  return types;
}

// A record without a name keeps its place as (none), so it shows up as a mismatch instead of
// vanishing from the order.
std::vector<std::string> Names(const ZR_ObjectList& list) {
  std::vector<std::string> names;
  for (const ZR_Object* r = list.head; r; r = r->next) names.push_back(r->name.value_or("(none)"));
  return names;
}

// A scene whose top-level nodes are given as JSON texts.
std::string SceneWith(const std::string& nodes, const std::string& extra = "") {
  // The material Red is put into the scene for nodes that refer to it by name. extra is pasted in
  // front of the nodes key, so when it is not empty it has to end in a comma.
  return R"({"version": 1, "materials": [{"name": "Red"}], )" + extra + R"("nodes": [)" + nodes + "]}";
}

// A point helper yields one record, so in the walk tests the record names list the nodes that were
// gathered. children is a comma-separated run of further nodes, and nesting the calls builds a
// tree.
std::string Point(const std::string& name, bool selected, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "selected": )" + (selected ? "true" : "false") +
         R"(, "object": {"type": "helper", "class": "point"}, "children": [)" + children + "]}";
}

}  // namespace

TEST_F(ExportDriverTest, ClassificationOfEveryKind) {
  struct Case {
    const char* kind;
    const char* object;  // JSON of the node's object; nullptr: none
    std::vector<int32_t> records;
    size_t materials;  // host materials added by the node (it always carries "Red")
  } cases[] = {
      {"mesh", R"({"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]})", {ZRID_GEOMOBJECT}, 1},
      {"box", R"({"type": "box"})", {ZRID_GEOMOBJECT}, 1},
      {"omni light", R"({"type": "light"})", {ZRID_LIGHT}, 0},
      {"spot light", R"({"type": "light", "kind": "spot"})", {ZRID_LIGHT}, 0},
      {"camera", R"({"type": "camera"})", {ZRID_CAMERA}, 0},
      // A dummy becomes a geometry object, but adds no material.
      {"dummy", R"({"type": "helper", "class": "dummy"})", {ZRID_GEOMOBJECT}, 0},
      {"point", R"({"type": "helper", "class": "point"})", {ZRID_ATTACHMENTPT}, 0},
      {"data tag", R"({"type": "helper", "class": "dataTag"})", {ZRID_DATA_TAG}, 0},
      {"constraint solver", R"({"type": "helper", "class": "constraintSolver"})", {ZRID_HAVOK_CONSTRAINTSOLVER}, 0},
      // The dashpot's kind is its int parameter 5, 0 when not given.
      {"dashpot", R"({"type": "helper", "class": "dashpot"})", {ZRID_HAVOK_LINEAR_DASHPOT}, 0},
      {"angular dashpot",
       R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 1}}})",
       {ZRID_HAVOK_ANGULAR_DASHPOT},
       0},
      // A dashpot that answers neither query yields nothing.
      {"dashpot of another kind", R"({"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 2}}})", {}, 0},
      // Constraint helpers become records only through a solver that lists them.
      {"hinge", R"({"type": "helper", "class": "hinge"})", {}, 0},
      {"compass", R"({"type": "helper", "class": "compass"})", {}, 0},
      {"tape", R"({"type": "helper", "class": "tape"})", {}, 0},
      {"grid", R"({"type": "helper", "class": "grid"})", {}, 0},
      {"protractor", R"({"type": "helper", "class": "protractor"})", {}, 0},
      {"point-to-point", R"({"type": "helper", "class": "pointToPoint"})", {}, 0},
      {"rigid-body collection", R"({"type": "helper", "class": "rigidBodyCollection"})", {}, 0},
      {"other helper", R"({"type": "generic", "superClass": 80, "classId": [1, 2], "className": "X"})", {}, 0},
      {"shape", R"({"type": "shape"})", {}, 0},
      {"geometry that cannot convert",
       R"({"type": "generic", "superClass": 16, "classId": [5, 6], "className": "G"})",
       {},
       0},
      {"other super class", R"({"type": "generic", "superClass": 96, "classId": [7, 8], "className": "W"})", {}, 0},
      {"no object", nullptr, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string node = R"({"name": "N", "material": "Red")";
    if (c.object) node += std::string(R"(, "object": )") + c.object;
    node += "}";
    auto scene = SceneFromJson(SceneWith(node));
    ASSERT_TRUE(scene);
    ExportDriver exporter;
    // Called without the walk or the file writing, so the lists hold exactly what this one node
    // added.
    exporter.ClassifyNode(scene->FindNode("N"), 0);
    EXPECT_EQ(Types(exporter.objectList), c.records);
    // The node carries Red in each case, so a 0 shows that its kind does not register the
    // material, even where a record was made, as for the dummy.
    EXPECT_EQ(exporter.materialList.mtlTable.size(), c.materials);
    // ExportTo clears the lists itself, but records gathered by a direct call stay until
    // ClearRecords.
    exporter.ClearRecords();
  }
}

// A parent comes before its children, and a child's whole subtree before the next sibling: G
// stands between C2 and C3.
TEST_F(ExportDriverTest, WalkIsPreOrder) {
  // P [C1, C2 [G], C3], Q [Q1], R
  const std::string nodes =
      Point("P", true, Point("C1", true) + "," + Point("C2", false, Point("G", true)) + "," + Point("C3", true)) + "," +
      Point("Q", false, Point("Q1", true)) + "," + Point("R", true);
  auto scene = SceneFromJson(SceneWith(nodes));
  ASSERT_TRUE(scene);
  struct Case {
    bool selectedOnly;
    std::vector<std::string> names;
  } cases[] = {
      {false, {"P", "C1", "C2", "G", "C3", "Q", "Q1", "R"}},
      // Every selected node, wherever it stands: an unselected parent or sibling hides nothing.
      {true, {"P", "C1", "G", "C3", "Q1", "R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selectedOnly ? "selected only" : "whole scene");
    ExportDriver exporter;
    // C2 and Q are the unselected nodes. They lose their own records, while G and Q1 below them
    // are still reached.
    exporter.selectedOnly = c.selectedOnly;
    exporter.GatherScene(0);
    EXPECT_EQ(Names(exporter.objectList), c.names);
    exporter.ClearRecords();
  }
}

TEST_F(ExportDriverTest, SelectedChildrenAfterAnUnselectedSibling) {
  // A selected parent with three childless children of which only the second is unselected.
  const std::string nodes = Point("Parent", true, Point("A", true) + "," + Point("B", false) + "," + Point("C", true)) +
                            "," + Point("Next", true);
  auto scene = SceneFromJson(SceneWith(nodes));
  ASSERT_TRUE(scene);
  ExportDriver exporter;
  exporter.selectedOnly = true;
  exporter.GatherScene(0);
  // B gives no record and has no children to visit, but passing over it must not end the loop over
  // its siblings: C and Next still have to appear.
  EXPECT_EQ(Names(exporter.objectList), (std::vector<std::string>{"Parent", "A", "C", "Next"}));
}

// Cancellation is asked about once before each top-level node. With one query let through, A is
// gathered along with its child A1, which gives 2 records, and the second query stops the walk
// before B. Three queries let through cover A, B and C, so nothing is lost.
TEST_F(ExportDriverTest, CancelIsHonouredBetweenTopLevelNodes) {
  const std::string nodes = Point("A", true, Point("A1", true)) + "," + Point("B", true) + "," + Point("C", true);
  struct Case {
    int queriesBeforeCancel;
    size_t records;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {-1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queriesBeforeCancel);
    auto scene = SceneFromJson(SceneWith(nodes));
    ASSERT_TRUE(scene);
    // A negative count sets up no cancellation, as the plain case to compare with.
    if (c.queriesBeforeCancel >= 0) scene->CancelAfterQueries(c.queriesBeforeCancel);
    ExportDriver exporter;
    exporter.GatherScene(0);
    EXPECT_EQ(Types(exporter.objectList).size(), c.records);
  }
}

TEST_F(ExportDriverTest, CancelledGatheringStillWritesWhatItHas) {
  TempDir dir;
  auto scene = SceneFromJson(SceneWith(Point("A", true) + "," + Point("B", true)));
  ASSERT_TRUE(scene);
  scene->CancelAfterQueries(1);
  ExportDriver exporter;
  // Cancelling does not count as a failure: the second query stops the walk before B, and the file
  // is written with A alone.
  EXPECT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("a.zrf")), exporter.lastReport));
  EXPECT_EQ(exporter.lastReport.recordCount, 1);
}

TEST_F(ExportDriverTest, UnitScaleFollowsTheUnitsSetting) {
  struct Case {
    const char* sceneUnits;
    int32_t units;
    double scale;
  } cases[] = {
      {"inches", 0, 1.0},          {"inches", 1, 1.0},           {"inches", 2, 1.0 / 12.0}, {"inches", 3, 2.54},
      {"inches", 4, 0.0254},       {"inches", 5, 1.0 / 63360.0}, {"meters", 0, 1.0},        {"meters", 3, 100.0},
      {"meters", 1, 1.0 / 0.0254}, {"feet", 4, 0.3048},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sceneUnits << ", units " << c.units);
    auto scene = SceneFromJson(std::string(R"({"version": 1, "scene": {"units": {"system": ")") + c.sceneUnits +
                               R"(", "scale": 1.0}}})");
    ASSERT_TRUE(scene);
    exportSettings.units = c.units;
    // An impossible value, so a case can't pass on the scale that the case before it left behind.
    unitScale = -1.0;
    ExportDriver exporter;
    exporter.ExportTo(0, false, ExportTarget::File(dir.file("u.zrf")), exporter.lastReport);
    // The tolerance is relative to the expected factor, so that 1 / 63360, about 0.0000158, is
    // checked as closely as 100.
    EXPECT_NEAR(unitScale, c.scale, c.scale * 1e-9);
  }
}

TEST_F(ExportDriverTest, UnitsOutOfRangeKeepThePreviousScale) {
  TempDir dir;
  auto scene = SceneFromJson(R"({"version": 1, "scene": {"units": {"system": "meters", "scale": 1.0}}})");
  ASSERT_TRUE(scene);
  ExportDriver exporter;
  // The first export sets the scale to 100, from metres to centimetres. Starting from a value
  // other than 1 tells a kept scale from one that was reset to the default.
  exportSettings.units = 3;
  exporter.ExportTo(0, false, ExportTarget::File(dir.file("a.zrf")), exporter.lastReport);
  EXPECT_DOUBLE_EQ(unitScale, 100.0);
  for (int32_t units : {6, -1, 1000}) {
    exportSettings.units = units;
    EXPECT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("b.zrf")), exporter.lastReport));
    EXPECT_DOUBLE_EQ(unitScale, 100.0);
  }
}

// A factor that takes a length beyond a float32 would write "inf": the export is refused with
// the factor, and nothing is written.
TEST_F(ExportDriverTest, AUnitScaleThatOverflowsIsRefused) {
  // The largest coordinate is 1, so the factor itself is the largest length to write. A float32
  // ends near 3.4e38: the 2.54e28 metres of the 1e30 case still fit, 2.54e298 do not.
  const std::string triangle = R"([{"name": "Tri", "object": {"type": "mesh",
      "vertices": [[1, 0, 0], [0, 1, 0], [0, 0, 1]], "faces": [[0, 1, 2]]}}])";
  // An infinite factor is refused even for a scene without nodes, while a finite one that is too
  // large matters once there is a length to scale.
  const struct {
    const char* system;
    const char* scale;
    const std::string nodes;
    const char* refusal;  // nullptr: exported
  } cases[] = {
      // 1e300 inches are 2.54e298 metres: a vertex at 1 does not fit.
      {"inches", "1e300", triangle, "The unit scale 2.54e+298 makes lengths too large for the model file"},
      // 1e308 miles are more metres than a double holds.
      {"miles", "1e308", "[]", "The unit scale inf makes lengths too large for the model file"},
      // Nothing to scale, or lengths that still fit.
      {"inches", "1e300", "[]", nullptr},
      {"inches", "1e30", triangle, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.scale);
    TempDir dir;
    auto scene = SceneFromJson(std::string(R"({"version": 1, "scene": {"units": {"system": ")") + c.system +
                               R"(", "scale": )" + c.scale + "}}, \"nodes\": " + c.nodes + "}");
    ASSERT_TRUE(scene);
    exportSettings.units = int32_t(ExportUnits::Meters);
    ExportDriver exporter;
    MessageCapture messages;
    const std::string name = dir.file("u.zrf");
    // ExportTo has to return false exactly when the case gives a refusal text.
    EXPECT_EQ(exporter.ExportTo(0, false, ExportTarget::File(name), exporter.lastReport), c.refusal == nullptr);
    if (!c.refusal) {
      EXPECT_TRUE(messages.messages.empty());
      EXPECT_EQ(ReadFile(name).find("inf"), std::string::npos);
      continue;
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(messages.messages[0].text, c.refusal);
    EXPECT_EQ(exporter.lastReport.failedFile, name);
    EXPECT_EQ(exporter.lastReport.failure, c.refusal);
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

TEST_F(ExportDriverTest, ProgressDisplayFramesTheWrite) {
  TempDir dir;
  // The formats are binary, text and both. The last writes two files, yet the display starts and
  // ends once for the whole export.
  for (int32_t format : {0, 1, 2}) {
    SCOPED_TRACE(format);
    // A new scene for each format, because the counters belong to the scene and would otherwise
    // add up.
    auto scene = SceneFromJson(R"({"version": 1})");
    ASSERT_TRUE(scene);
    exportSettings.outputFormat = format;
    ExportDriver exporter;
    EXPECT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("p.zrf")), exporter.lastReport));
    EXPECT_EQ(scene->progressStarts, 1);
    EXPECT_EQ(scene->progressEnds, 1);
    EXPECT_EQ(scene->progressTitles, std::vector<std::string>{"Exporting..."});
  }
}

TEST_F(ExportDriverTest, RecordsAreClearedAfterEveryExport) {
  TempDir dir;
  auto scene = SceneFromJson(
      SceneWith(Point("A", true) + "," + R"({"name": "M", "material": "Red", "object": {"type": "box"}})"));
  ASSERT_TRUE(scene);
  ExportDriver exporter;
  EXPECT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("a.zrf")), exporter.lastReport));
  // The report keeps its counts after the lists are emptied: two records, from A and the box M,
  // and one material, from M alone.
  EXPECT_EQ(exporter.lastReport.recordCount, 2);
  EXPECT_EQ(exporter.lastReport.materialCount, 1);
  EXPECT_EQ(exporter.objectList.head, nullptr);
  EXPECT_EQ(exporter.objectList.count, 0);
  EXPECT_EQ(exporter.materialList.head, nullptr);
  EXPECT_TRUE(exporter.materialList.mtlTable.empty());
  // A failed export clears them too.
  MessageCapture messages;
  // The folder does not exist, so the file can't be opened. The same driver is used again, which
  // shows that records gathered for a failed export are not left for the next one.
  EXPECT_FALSE(exporter.ExportTo(0, false, ExportTarget::File(dir.file("missing/a.zrf")), exporter.lastReport));
  EXPECT_EQ(exporter.objectList.head, nullptr);
  EXPECT_TRUE(exporter.materialList.mtlTable.empty());
}
