// The host's catalogue of classes (host/scene/catalogue.h), which every loader makes its
// objects from: each helper kind has one row, a new helper carries its class, the lights'
// class names, and the temporary folders of loads and exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/scene/catalogue.h"

using namespace host;

TEST(HostCatalogue, OneRowPerHelperKind) {
  std::set<std::string> names;
  for (const HelperClass& h : HelperClasses()) {
    EXPECT_EQ(&HelperClassOf(h.kind), &h);
    EXPECT_EQ(HelperClassOf(h.cid), &h);
    EXPECT_TRUE(names.insert(h.className).second) << h.className;
  }
  EXPECT_EQ(HelperClassOf(Class_ID(DUMMY_CLASS_ID, 0))->kind, HelperKind::Dummy);
  EXPECT_EQ(HelperClassOf(Class_ID(1, 2)), nullptr);
  // Only the physics collections take disabled pairs.
  EXPECT_TRUE(HelperClassOf(HelperKind::RigidBodyCollection).collection);
  EXPECT_FALSE(HelperClassOf(HelperKind::ConstraintSolver).collection);
}

TEST(HostCatalogue, ANewHelperCarriesItsClass) {
  const auto helper = NewHelper(HelperKind::DataTag);
  EXPECT_EQ(helper->ClassID(), DATATAG_CLASS_ID);
  EXPECT_EQ(helper->SuperClassID(), HELPER_CLASS_ID);
  EXPECT_EQ(helper->extras.className, "DataTag");
}

TEST(HostCatalogue, LightClassNamesByType) {
  EXPECT_STREQ(LightClassName(OMNI_LGT), "Omni");
  EXPECT_STREQ(LightClassName(SPOT_LGT), "Target Spot");
  EXPECT_STREQ(LightClassName(DIRECT_LGT), "Directional");
  EXPECT_STREQ(LightClassName(AMBIENT_LGT), "Ambient");
  EXPECT_STREQ(LightClassName(4), "");
  EXPECT_STREQ(LightClassName(-1), "");
}

TEST(HostCatalogue, ATemporaryFolderIsNewAbsoluteAndGoesWithWhatItHolds) {
  std::string first;
  {
    const TemporaryFolder a("tarvold-test-"), b("tarvold-test-");
    first = a.Path();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, b.Path());
    EXPECT_TRUE(std::filesystem::path(first).is_absolute());
    EXPECT_TRUE(std::filesystem::path(first).filename().string().starts_with("tarvold-test-"));
    EXPECT_TRUE(std::filesystem::is_empty(first));
    std::filesystem::create_directory(first + "/inner");
  }
  EXPECT_FALSE(std::filesystem::exists(first));
}
