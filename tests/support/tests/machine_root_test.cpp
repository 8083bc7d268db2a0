/*
 * Checks that a temporary machine root is fresh and named by the variable, that it is removed with
 * nested contents, that an inner root restores the outer one, and that each fixture test gets its
 * own.
 */
#include "tests/support/machine_root.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace pv::testing {
namespace {

TEST(TempMachineRoot, NamesAFreshFolderAndRemovesItWithItsContents) {
  std::filesystem::path kept;
  {
    TempMachineRoot root;
    kept = root.Path();
    // ASSERT, so the rest does not run against another root.
    ASSERT_STREQ(std::getenv(kMachineRootVariable), root.Path().c_str());
    EXPECT_TRUE(std::filesystem::is_directory(root.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(root.Path()));
    std::filesystem::create_directories(root.Path() / "c" / "Windows");
    std::ofstream(root.Path() / "c" / "Windows" / "file.txt") << "x";
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  // Expects the variable to be unset once the root is gone, so the test relies on it being unset
  // beforehand.
  EXPECT_EQ(std::getenv(kMachineRootVariable), nullptr);
}

TEST(TempMachineRoot, NestedRootsRestoreTheOuterOne) {
  TempMachineRoot outer;
  {
    TempMachineRoot inner;
    EXPECT_NE(inner.Path(), outer.Path());
    EXPECT_STREQ(std::getenv(kMachineRootVariable), inner.Path().c_str());
  }
  // The inner root's destructor has restored the outer value.
  EXPECT_STREQ(std::getenv(kMachineRootVariable), outer.Path().c_str());
}

class MachineRootFixture : public MachineRootTest {};

TEST_F(MachineRootFixture, EachTestHasItsOwnRoot) {
  EXPECT_STREQ(std::getenv(kMachineRootVariable), MachineRoot().c_str());
  EXPECT_TRUE(std::filesystem::is_directory(MachineRoot()));
}

}  // namespace
}  // namespace pv::testing
