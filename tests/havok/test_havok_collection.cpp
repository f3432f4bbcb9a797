// Rigid-body collections: the bodies and the solver type from the collection's parameters, the
// disabled pairs from the physics module, both forms, and reading them back from a model file.
#include <gtest/gtest.h>

#include <string>

#include "havok/collection.h"
#include "tests/support/havok_records.h"
#include "tests/support/havok_support.h"
#include "tests/support/reader_support.h"
#include "tests/support/test_support.h"

namespace {

using havok_test::ModuleFolder;

// Nodes A, B, C and the collection RB with the given parameter blocks and disabled pairs.
std::unique_ptr<host::Scene> CollectionScene(const std::string& blocks, const std::string& pairs = "[]") {
  // Both arguments are spliced into the JSON as they stand, so each must be a complete JSON value.
  // The blocks are keyed by block number, then by parameter number: {"1": {"1": 3}} sets parameter
  // 1 of block 1 to 3.
  return SceneFromJson(R"({"version": 1, "nodes": [{"name": "A"}, {"name": "B"}, {"name": "C"},
      {"name": "RB", "object": {"type": "helper", "class": "rigidBodyCollection", "paramBlocks": )" +
                       blocks + R"(, "disabledPairs": )" + pairs + "}}]}");
}

}  // namespace

// A null in the node table keeps its place in the collection info, so indices there match the
// table, but it gets no record. The table A, null, C gives three entries in the info and two
// linked bodies, and the count written in both forms is 2.
TEST(HavokCollection, EmptyEntriesOfTheBodyTableAreSkipped) {
  // Without a usable module the pair count can become -1, as DisabledPairsNeedThePhysicsModule
  // shows, and both forms below expect 0.
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = CollectionScene(R"({"0": {"0": {"nodes": ["A", null, "C"]}}})");
  INode* rb = scene->FindNode("RB");
  const auto info = GetCollectionInfo(rb, 0);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->bodies.Count(), 3);
  EXPECT_EQ(info->bodies[1], nullptr);

  ZR_HavokRBCollection collection(rb, 0);
  ASSERT_EQ(collection.rigidBodies.CountLinks(), 2);
  EXPECT_EQ(collection.rigidBodies.head->name, "A");
  EXPECT_EQ(collection.rigidBodies.tail->name, "C");
  const std::string text = WrittenBytes(collection, Text);
  // Cut off where the nested list starts, so the check covers the collection's own lines and not
  // the text of the body records.
  EXPECT_EQ(text.substr(0, text.find("\t*ZRID_HAVOK_RIGIDBODY_LIST")),
            CRLF("*ZRID_HAVOK_RBCOLLECTION\n{\n\t*NODE_NAME\tRB\n\t*NUM_DISABLED_PAIRS\t0\n\t*SOLVER_TYPE\t0\n"
                 "\t*COUNT\t2\n"));
  // Header with the size 0, name, pair count, solver type, then the rigid-body list.
  EXPECT_EQ(WrittenBytes(collection, Binary).substr(0, 43),
            I32(31) + I32(4) + I32(0) + Str("RB") + I32(0) + I32(0) + I32(33) + I32(2) + I32(0) + I32(2));
}

// The solver type is parameter 1 of block 1. The values 2 and 3 are folded onto 0 and 1, other
// values such as 7 pass through unchanged, and a missing parameter gives 0. The scene has no block
// 0 here, so the collection must also cope without a body table.
TEST(HavokCollection, SolverTypeFromTheSettings) {
  ModuleFolder folder(ModuleFolder::StandIn);
  struct Case {
    const char* settings;
    int32_t solverType;
  } cases[] = {{R"({"1": 2})", 0}, {R"({"1": 3})", 1}, {R"({"1": 0})", 0},
               {R"({"1": 1})", 1}, {R"({"1": 7})", 7}, {R"({})", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    auto scene = CollectionScene(R"({"1": )" + std::string(c.settings) + "}");
    ZR_HavokRBCollection collection(scene->FindNode("RB"), 0);
    EXPECT_EQ(collection.solverType, c.solverType);
    // The line break is part of the search text so that a longer number starting with the same
    // digit cannot match.
    EXPECT_NE(WrittenBytes(collection, Text).find("\t*SOLVER_TYPE\t" + std::to_string(c.solverType) + "\r\n"),
              std::string::npos);
  }
}

// An empty body table writes a count of 0 in the text and no list in either form, while the pairs
// are still written. In the binary form the pair list's type 51 therefore comes straight after the
// solver type, which is 1 here because the parameter is 3.
TEST(HavokCollection, TwoDisabledPairsInBothForms) {
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = CollectionScene(R"({"0": {"0": {"nodes": []}}, "1": {"1": 3}})", R"([["A", "B"], ["A", "C"]])");
  ZR_HavokRBCollection collection(scene->FindNode("RB"), 0);
  EXPECT_EQ(WrittenBytes(collection, Text), CRLF("*ZRID_HAVOK_RBCOLLECTION\n{\n"
                                                 "\t*NODE_NAME\tRB\n"
                                                 "\t*NUM_DISABLED_PAIRS\t2\n"
                                                 "\t*SOLVER_TYPE\t1\n"
                                                 "\t*COUNT\t0\n"
                                                 "\t*ZRID_HAVOK_DIS_COLLISION_PAIRS\n\t{\n"
                                                 "\t\t*COUNT\t2\n"
                                                 "\t\t{ A\tB  }\n"
                                                 "\t\t{ A\tC  }\n"
                                                 "\t}\n}\n"));
  // No rigid-body list; each pair is its two names, without a header.
  EXPECT_EQ(WrittenBytes(collection, Binary), I32(31) + I32(4) + I32(0) + Str("RB") + I32(2) + I32(1) + I32(51) +
                                                  I32(2) + I32(0) + I32(2) + Str("A") + Str("B") + Str("A") + Str("C"));
}

// A pair accepts a null node. The absent name is written as (null) in the text and as a single
// zero word in the binary form, where a name would otherwise stand.
TEST(HavokCollection, APairWithAMissingBody) {
  auto scene = CollectionScene("{}");
  ZR_HavokCollisionPair pair(nullptr, scene->FindNode("B"));
  EXPECT_EQ(WrittenBytes(pair, Text), "{ (null)\tB  }\r\n");
  EXPECT_EQ(WrittenBytes(pair, Binary), I32(0) + Str("B"));
}

// A pair count of -1 means that the pairs could not be asked for, because the module is absent or
// lacks its exports; 0 means that it answered with none. The -1 is written to the file unchanged,
// no pair list follows it, and no message is raised.
TEST(HavokCollection, DisabledPairsNeedThePhysicsModule) {
  struct Case {
    ModuleFolder::Content content;
    const char* pairs;
    int32_t count;
  } cases[] = {{ModuleFolder::StandIn, "[]", 0},
               {ModuleFolder::Nothing, R"([["A", "B"]])", -1},
               {ModuleFolder::WithoutExports, R"([["A", "B"]])", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    ModuleFolder folder(c.content);
    auto scene = CollectionScene(R"({"0": {"0": {"nodes": []}}})", c.pairs);
    // Starts after the scene is loaded, so it covers building the collection and writing both
    // forms.
    MessageCapture capture;
    ZR_HavokRBCollection collection(scene->FindNode("RB"), 0);
    EXPECT_EQ(collection.pairCount, c.count);
    EXPECT_EQ(collection.disabledPairs.head, nullptr);
    EXPECT_EQ(WrittenBytes(collection, Text),
              CRLF("*ZRID_HAVOK_RBCOLLECTION\n{\n\t*NODE_NAME\tRB\n\t*NUM_DISABLED_PAIRS\t" + std::to_string(c.count) +
                   "\n\t*SOLVER_TYPE\t0\n\t*COUNT\t0\n}\n"));
    // The record ends with the solver type: the writer puts no zero word in place of an absent
    // body list. A reader has to tell from the next word whether bodies follow.
    EXPECT_EQ(WrittenBytes(collection, Binary), I32(31) + I32(4) + I32(0) + Str("RB") + I32(c.count) + I32(0));
    EXPECT_TRUE(capture.messages.empty());
  }
}

// D is a helper of another class and E has no object at all. Neither yields collection info, yet
// the constructor still takes the node's name and leaves the rest at zero or empty. The pair count
// is 0 here, not the -1 of a failed module.
TEST(HavokCollection, ANodeThatIsNoCollection) {
  ModuleFolder folder(ModuleFolder::StandIn);
  auto scene = SceneFromJson(R"({"version": 1, "nodes": [{"name": "D", "object": {"type": "helper", "class": "dummy"}},
                                                         {"name": "E"}]})");
  for (const char* name : {"D", "E"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(GetCollectionInfo(scene->FindNode(name), 0));
    ZR_HavokRBCollection collection(scene->FindNode(name), 0);
    EXPECT_EQ(collection.name, name);
    EXPECT_EQ(collection.pairCount, 0);
    EXPECT_EQ(collection.solverType, 0);
    EXPECT_EQ(collection.rigidBodies.head, nullptr);
  }
  EXPECT_FALSE(GetCollectionInfo(nullptr, 0));
}

namespace {

// Builds a collection record with solver type 0. The pair count is written as given and is not
// checked against the rest, so the caller must append a matching pair list when it is positive.
std::string Collection(const std::string& name, int32_t pairs, const std::string& rest) {
  return I32(31) + I32(4) + I32(0) + Str(name) + I32(pairs) + I32(0) + rest;
}

// A list of the smallest body: defaults, an identity transform, no children.
const std::string kBodies =
    I32(33) + I32(2) + I32(0) + I32(1) + RigidBodyBytes("Crate", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
// One pair whose second body is absent: the zero word stands for its name.
const std::string kPairs = I32(51) + I32(2) + I32(0) + I32(1) + Str("Crate") + I32(0);

}  // namespace

// The word after the solver type decides what comes next: 33 starts the body list, 51 the pair
// list, 31 another collection, and 0 marks an absent body list. The input may also simply end
// there.
TEST(HavokCollectionReading, BodiesAreThereWhenTheNextWordIsTheirListsType) {
  using reader_test::ReadBytes;
  struct Case {
    const char* what;
    std::string records;
    // Number of collections in the records; it is also the length that both vectors below must
    // have.
    int32_t count;
    std::vector<int> bodies, pairs;  // per collection
  } cases[] = {
      // The four bytes after a collection without bodies are the next record's type.
      {"no bodies, then a collection",
       Collection("Empty", 0, "") + Collection("Full", 1, kBodies + kPairs),
       2,
       {0, 1},
       {0, 1}},
      {"no bodies, then pairs", Collection("Pairs", 1, kPairs) + Collection("Last", 0, kBodies), 2, {0, 1}, {1, 0}},
      {"no bodies at the end of the file",
       Collection("Full", 0, kBodies) + Collection("Empty", -1, ""),
       2,
       {1, 0},
       {0, 0}},
      // From version 3 on, a zero word in the list's place says that there is none.
      {"a zero word for no bodies, then pairs", Collection("Zero", 1, I32(0) + kPairs), 1, {0}, {1}},
      {"a zero word for no bodies, then a collection",
       Collection("Zero", 0, I32(0)) + Collection("Full", 1, kBodies + kPairs),
       2,
       {0, 1},
       {0, 1}},
      {"a zero word at the end of the file",
       Collection("Full", 0, kBodies) + Collection("Zero", 0, I32(0)),
       2,
       {1, 0},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The records give 0 as their size words: the list declares 4 + 12 per record.
    ZR_ModelFile model;
    const auto result = ReadBytes(PhysicsModelBytes(c.count, c.records), model);
    ASSERT_TRUE(result.ok) << result.error;
    // Must stop the test on a mismatch, since the loop below indexes the expected counts by
    // position.
    ASSERT_EQ(model.objects.CountLinks(), c.count);
    int i = 0;
    for (const ZR_Object* r = model.objects.head; r; r = r->next, ++i) {
      const auto* collection = dynamic_cast<const ZR_HavokRBCollection*>(r);
      ASSERT_NE(collection, nullptr);
      EXPECT_EQ(collection->rigidBodies.CountLinks(), c.bodies[size_t(i)]);
      EXPECT_EQ(collection->disabledPairs.CountLinks(), c.pairs[size_t(i)]);
    }
  }
}

// One record whose own size word is 0 accounts for 4 + 12 + 0 = 16 bytes, so a list that claims 40
// is rejected.
TEST(HavokCollectionReading, TheListsSizeWordFollowsItsMembersSizeWords) {
  using reader_test::ReadBytes;
  const std::string records = Collection("RB", 1, kBodies + kPairs);
  ZR_ModelFile model;
  const auto result = ReadBytes(PhysicsModelBytes(1, records, 40), model);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error,
            "offset 72: *OBJECT_LIST: the size word says 40 payload bytes, its records declare 16 (4 + 12 and the "
            "size word of each)");

  // The first four bytes of the pair list, its type 51, are replaced by 50. The collection
  // announces one pair, so after its bodies the reader insists on a pair list and fails on the
  // type.
  const auto damaged =
      ReadBytes(PhysicsModelBytes(1, Collection("RB", 1, kBodies + I32(50) + kPairs.substr(4))), model);
  EXPECT_FALSE(damaged.ok);
  EXPECT_NE(damaged.error.find("expected *ZRID_HAVOK_DIS_COLLISION_PAIRS (type 51), found type 50"), std::string::npos)
      << damaged.error;
}
