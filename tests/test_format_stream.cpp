/*
 * Checks that ZR_TypeName names type 53 and answers "*NULL" for 0 and 54.
 */
#include <gtest/gtest.h>

#include "format/object.h"

TEST(TypeTable, NamesAtBothEnds) {
  EXPECT_STREQ(ZR_TypeName(0), "*NULL");
  EXPECT_STREQ(ZR_TypeName(53), "*ZRID_HAVOK_POINTTOPOINT");
  EXPECT_STREQ(ZR_TypeName(54), "*NULL");
}
