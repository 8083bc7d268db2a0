/*
 * Exercises ProductDatabase, the store of registered products kept in the machine root, directly
 * rather than through the Msi API. Seed registers whole records, throwing ProductDatabaseError on
 * bad ones; Find returns one record by product code, ProductCodeAt walks codes in registration
 * order, and Begin opens a transaction whose Register, Unregister and SetFeatureState take effect
 * only on Commit. The tests show that re-registering replaces a record in place, that broken
 * records are refused without partial writes, and that a second writer blocks until the first
 * transaction commits.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/machine/provision.h"
#include "platform/msi/product_database.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/seeded_products.h"
#include "tests/support/machine_root.h"

namespace {

using pv::platform::ProductDatabase;
using pv::platform::ProductDatabaseError;
using pv::platform::ProductRecord;
using namespace pv::platform::testing;

class ProductDatabaseTest : public pv::testing::MachineRootTest {
 protected:
  // The database is provisioned before each test; opening a root without it throws, as a test
  // below shows.
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionInstallerDatabase(MachineRoot());
  }
};

TEST_F(ProductDatabaseTest, ARegisteredProductIsReadBackWhole) {
  Seed(MachineRoot(), {MainX64(), EditX86()});
  ProductDatabase database(MachineRoot());
  auto expected = MainX64();
  // Properties come back ordered by name.
  EXPECT_EQ(database.Find(u"{620ae64f-b4c3-46ea-877d-7f710eb7f15d}"), expected);
  EXPECT_EQ(database.Find(EditX86().product_code), EditX86());
  // An unknown code and a malformed one both give nullopt rather than throwing.
  EXPECT_EQ(database.Find(u"{00000000-0000-0000-0000-000000000000}"), std::nullopt);
  EXPECT_EQ(database.Find(u"not a code"), std::nullopt);
}

TEST_F(ProductDatabaseTest, ReRegisteringReplacesFeaturesAndKeepsThePlaceInTheOrder) {
  Seed(MachineRoot(), {MainX64(), EditX86()});
  auto repaired = MainX64();
  repaired.features = {{u"product_feature", u"", INSTALLSTATE_LOCAL}};
  repaired.properties = {{u"INSTALL_FOLDER", u"D:\\Apps\\"}};
  // Seeding the same product code again replaces its features and properties whole.
  Seed(MachineRoot(), {repaired});

  ProductDatabase database(MachineRoot());
  EXPECT_EQ(database.Find(repaired.product_code), repaired);
  // The replaced product keeps index 0 instead of moving behind EditX86.
  EXPECT_EQ(database.ProductCodeAt(0), repaired.product_code);
  EXPECT_EQ(database.ProductCodeAt(1), EditX86().product_code);
  EXPECT_EQ(database.ProductCodeAt(2), std::nullopt);
}

TEST_F(ProductDatabaseTest, FeatureStatesChangeAndProductsGoWithTheirFeatures) {
  Seed(MachineRoot(), {MainX64(), EditX86()});
  ProductDatabase database(MachineRoot());
  {
    auto transaction = database.Begin();
    // create_feature belongs to the product, so its state can change; word_feature is not one of
    // its features, so that call throws.
    transaction.SetFeatureState(MainX64().product_code, u"create_feature", INSTALLSTATE_LOCAL);
    EXPECT_THROW(transaction.SetFeatureState(MainX64().product_code, u"word_feature", INSTALLSTATE_LOCAL),
                 ProductDatabaseError);
    transaction.Unregister(EditX86().product_code);
    transaction.Unregister(u"{00000000-0000-0000-0000-000000000000}");  // not registered: nothing
    transaction.Commit();
  }
  // features[2] is create_feature, third in the product's feature list.
  EXPECT_EQ(database.Find(MainX64().product_code)->features[2].state, INSTALLSTATE_LOCAL);
  EXPECT_EQ(database.Find(EditX86().product_code), std::nullopt);
  // Removing EditX86 leaves one product, so index 1 is now past the end.
  EXPECT_EQ(database.ProductCodeAt(1), std::nullopt);

  // A product registered again after removal has no features left over from before.
  auto bare = EditX86();
  bare.features.clear();
  // Registering after Unregister must not bring back the old feature rows.
  Seed(MachineRoot(), {bare});
  EXPECT_TRUE(database.Find(bare.product_code)->features.empty());
}

TEST_F(ProductDatabaseTest, AnUncommittedTransactionChangesNothing) {
  Seed(MachineRoot(), {MainX64()});
  ProductDatabase database(MachineRoot());
  {
    // The transaction is destroyed at the end of the block without Commit, which discards its
    // changes.
    auto transaction = database.Begin();
    transaction.Register(EditX86());
    transaction.Unregister(MainX64().product_code);
    // Inside the transaction its own changes are seen.
    EXPECT_EQ(database.Find(MainX64().product_code), std::nullopt);
  }
  EXPECT_EQ(database.Find(MainX64().product_code), MainX64());
  EXPECT_EQ(database.Find(EditX86().product_code), std::nullopt);
}

TEST_F(ProductDatabaseTest, RecordsThatBreakTheRulesAreRefused) {
  auto bad_code = MainX64();
  bad_code.product_code = u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D";
  auto bad_upgrade_code = MainX64();
  bad_upgrade_code.upgrade_code = u"main";
  auto long_feature = MainX64();
  long_feature.features.push_back({u"a_feature_name_longer_than_the_38_allowed", u"", INSTALLSTATE_LOCAL});
  auto long_parent = MainX64();
  long_parent.features.push_back({u"child_feature", u"a_feature_name_longer_than_the_38_allowed", INSTALLSTATE_LOCAL});
  auto bad_state = MainX64();
  bad_state.features.push_back({u"broken_feature", u"", INSTALLSTATE_UNKNOWN});
  // Each record breaks one rule: a code missing its closing brace, an upgrade code that is not a
  // code, a feature or parent name over 38 characters, or the state INSTALLSTATE_UNKNOWN.
  for (const auto& product : {bad_code, bad_upgrade_code, long_feature, long_parent, bad_state}) {
    EXPECT_THROW(Seed(MachineRoot(), {product}), ProductDatabaseError);
  }
  // No refused record left rows behind, so the database is still empty.
  EXPECT_EQ(ProductDatabase(MachineRoot()).ProductCodeAt(0), std::nullopt);
}

TEST_F(ProductDatabaseTest, ProvisioningKeepsAnExistingDatabase) {
  Seed(MachineRoot(), {MainX64()});
  // Provisioning again must leave the registered products in place.
  pv::platform::ProvisionInstallerDatabase(MachineRoot());
  EXPECT_EQ(ProductDatabase(MachineRoot()).Find(MainX64().product_code), MainX64());
}

TEST_F(ProductDatabaseTest, AnUnprovisionedRootIsAnErrorThatNamesTheRootVariable) {
  // FileIn gives the database file's path within a root.
  std::filesystem::remove(ProductDatabase::FileIn(MachineRoot()));
  try {
    ProductDatabase database(MachineRoot());
    FAIL() << "opened an unprovisioned database";
  } catch (const ProductDatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("PV_MACHINE_ROOT"), std::string::npos) << error.what();
  }
  // The failed open must not create the file.
  EXPECT_FALSE(std::filesystem::exists(ProductDatabase::FileIn(MachineRoot())));
}

// Installs in two processes write one database: the second writer waits for the first
// one's transaction instead of failing.
TEST_F(ProductDatabaseTest, ASecondWriterWaitsForTheFirst) {
  ProductDatabase first(MachineRoot());
  auto transaction = first.Begin();
  transaction.Register(MainX64());

  // A separate ProductDatabase on another thread plays the second writer.
  std::thread second_writer([root = MachineRoot()] {
    ProductDatabase second(root);
    auto other = second.Begin();  // waits here
    // After waiting, it sees the product committed by the first writer.
    EXPECT_TRUE(second.Find(MainX64().product_code).has_value());
    other.Register(EditX86());
    other.Commit();
  });
  // The pause makes it likely the second writer is already blocked in Begin when Commit runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  transaction.Commit();
  second_writer.join();

  // Registration order follows commit order, so the first writer's product sits at index 0.
  EXPECT_EQ(first.ProductCodeAt(0), MainX64().product_code);
  EXPECT_EQ(first.ProductCodeAt(1), EditX86().product_code);
}

}  // namespace
