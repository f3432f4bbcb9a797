// The table of the record types (model/record_types.h): one row per type, each row's record
// is of its type, and the scene record and the lists have none.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "model/record_types.h"

TEST(RecordTypes, OneRowPerTypeAndKind) {
  std::set<int32_t> types;
  std::set<std::string> kinds;
  for (const RecordType& row : RecordTypes()) {
    EXPECT_TRUE(types.insert(row.type).second) << row.type;
    EXPECT_TRUE(kinds.insert(row.kind).second) << row.kind;
    EXPECT_EQ(FindRecordType(row.type), &row);
  }
  // The object list's members: 5 node records, the world, collections, solvers, 4 constraints
  // and 2 dashpots.
  EXPECT_EQ(types.size(), 14u);
}

TEST(RecordTypes, EachRowMakesARecordOfItsType) {
  for (const RecordType& row : RecordTypes()) {
    SCOPED_TRACE(row.kind);
    if (!row.make) {
      // Only a solver's constraints are read by their owner.
      EXPECT_EQ(row.info, InfoKind::Joint);
      continue;
    }
    const std::unique_ptr<ZR_Object> record(row.make());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, row.type);
  }
}

TEST(RecordTypes, TheSceneAndTheListsHaveNoRow) {
  for (int32_t type : std::initializer_list<int32_t>{ZRID_NULL, ZRID_SCENE, ZRID_MATERIAL, ZRID_MATERIAL_LIST,
                                                     ZRID_OBJECT_LIST, ZRID_TEXTURE, ZRID_COUNT, -1})
    EXPECT_EQ(FindRecordType(type), nullptr) << type;
}
