/*
 * Runs the MSI queries against a test machine root. SetUp provisions the machine folders and an
 * installer database, fixture packages supply files to read, and Seed registers installed
 * products. Each test therefore sets the install state it needs before querying. Covers package
 * facts, installed products and features by upgrade code, and version comparisons between file
 * names, packages and the installed product.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/msi/msi_database.h"
#include "Installer/src/installer/msi/msi_product.h"
#include "platform/machine/paths.h"
#include "platform/machine/provision.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/fixture_packages.h"
#include "platform/msi/tests/seeded_products.h"
#include "tests/support/machine_root.h"
#include "tests/support/source_tree.h"

namespace ZundInstaller {
namespace {

using pv::platform::testing::FixturePackagesDir;

// These are upgrade codes; the seeded main product's product code is a different GUID.
constexpr char16_t kMainX64[] = u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B}";
constexpr char16_t kMainX86[] = u"{5B32681B-8990-44C8-9FCA-3DE548A42135}";
constexpr char16_t kEditX86[] = u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}";

std::u16string Package(const std::string& name) {
  return pv::platform::ToWindowsPath(FixturePackagesDir() / name);
}

class MsiQueriesTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionInstallerDatabase(MachineRoot());
  }
  void Seed(const std::vector<pv::platform::ProductRecord>& products) {
    pv::platform::testing::Seed(MachineRoot(), products);
  }
};

TEST_F(MsiQueriesTest, PackageFacts) {
  const auto main64 = Package("pdf-parvantel9-startup-9.1.59.3267-x64.msi");
  EXPECT_EQ(GetMsiFileVersion(main64), u"9.1.59.3267");
  EXPECT_EQ(GetMsiFileVersion(Package("pdf-parvantel9-edit-module-9.0.48.2990-x86.msi")), u"9.0.48.2990");
  EXPECT_TRUE(IsMsiPackageValid(main64));

  const auto text = pv::platform::ToWindowsPath(pv::testing::SourceDir() / "tests/fixtures/packages/not-a-package.msi");
  // A file that exists but is no package fails at Open, giving an empty version and false; a
  // missing path fails at the existence check.
  EXPECT_EQ(GetMsiFileVersion(text), u"");
  EXPECT_FALSE(IsMsiPackageValid(text));
  EXPECT_FALSE(IsMsiPackageValid(u"C:\\missing.msi"));

  MsiDatabase database;
  std::string version = "unchanged";
  // Without Open, every query fails with ERROR_INVALID_HANDLE (6).
  EXPECT_FALSE(database.GetProductVersion(version));
  EXPECT_EQ(database.LastError(), 6u);
  EXPECT_FALSE(database.HasFeature(u"product_feature"));
  EXPECT_EQ(database.LastError(), 6u);

  ASSERT_TRUE(database.Open(main64));
  std::u16string upgradeCode;
  EXPECT_TRUE(database.GetUpgradeCode(upgradeCode));
  // GetUpgradeCode upper-cases, so it equals the constant as written.
  EXPECT_EQ(upgradeCode, kMainX64);
  EXPECT_TRUE(database.HasFeature(u"viewer_firefox_feature_x86"));
  // Feature names compare exactly, case included.
  EXPECT_FALSE(database.HasFeature(u"VIEWER_FIREFOX_FEATURE_X86"));
  EXPECT_FALSE(database.HasFeature(u"no_such_feature"));
  EXPECT_TRUE(database.Close());

  ASSERT_TRUE(database.Open(Package("pdf-parvantel9-startup-9.1.59.3267-x86.msi")));
  EXPECT_FALSE(database.HasFeature(u"feature_x86"));  // only the 64-bit package has it
}

TEST_F(MsiQueriesTest, InstalledProductsByUpgradeCode) {
  EXPECT_FALSE(IsProductInstalled(kMainX64));
  // With no product, the version number is the default 0.0.0.0.
  EXPECT_EQ(MsiProduct(kMainX64, true).GetVersionNumber(), Version{});

  // Seeds the 64-bit main product and the 32-bit edit module; the 32-bit main product stays
  // absent.
  Seed({pv::platform::testing::MainX64(), pv::platform::testing::EditX86()});
  const MsiProduct main(kMainX64, true);
  EXPECT_EQ(main.ProductCode(), u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D}");
  EXPECT_EQ(main.GetVersion(), u"9.1.59.3267");
  EXPECT_EQ(main.GetVersionNumber(), (Version{9, 1, 59, 3267}));
  // Only features installed locally count: not advertised, absent or run from source.
  EXPECT_TRUE(main.IsFeatureInstalled(u"product_feature"));
  EXPECT_TRUE(main.IsFeatureInstalled(u"convert_feature"));
  EXPECT_FALSE(main.IsFeatureInstalled(u"Convert_feature"));
  EXPECT_FALSE(main.IsFeatureInstalled(u"create_feature"));
  EXPECT_FALSE(main.IsFeatureInstalled(u"browsers_feature"));
  EXPECT_FALSE(main.IsFeatureInstalled(u"viewer_ie_feature"));
  // Built without features, the product records none, so even an installed feature reads false.
  EXPECT_FALSE(MsiProduct(kMainX64, false).IsFeatureInstalled(u"product_feature"));

  EXPECT_TRUE(IsProductInstalled(kMainX64));
  EXPECT_FALSE(IsProductInstalled(kMainX86));
  EXPECT_EQ(GetProductVersionString(main.ProductCode()), u"9.1.59.3267");
  EXPECT_EQ(GetProductVersionString(u""), u"");
  EXPECT_EQ(GetProductNameByUpgradeCode(kEditX86), u"PDF Parvantel 9 Edit");
  const auto unknown = GetProductNameByUpgradeCode(kMainX86);
  EXPECT_FALSE(unknown.empty());
  // No product has this code, so the name is the tick count: nonempty and digits only.
  EXPECT_EQ(unknown.find_first_not_of(u"0123456789"), std::u16string::npos);
}

TEST_F(MsiQueriesTest, VersionsAgainstTheInstalledProduct) {
  struct Case {
    std::u16string path;
    bool found;
    Version version;
  };
  const std::vector<Case> cases = {
      {u"C:\\dl\\pdf-parvantel9-startup-9.2.0.0-x64.msi", true, {9, 2, 0, 0}},
      {u"9_1_60_1.msi", true, {9, 1, 60, 1}},
      {u"C:\\9.9.9.9\\package.msi", false, {}},
      {u"x64/module/main-10.0.1.7", true, {10, 0, 1, 7}},
      {u"9.1.59", false, {}},
  };
  for (const auto& c : cases) {
    Version version{1, 1, 1, 1};
    EXPECT_EQ(ParseVersion(c.path, version), c.found);
    EXPECT_EQ(version, (c.found ? c.version : Version{1, 1, 1, 1}));
  }

  EXPECT_FALSE(IsNewerThanInstalled(u"9.2.0.0", kMainX64));  // nothing installed
  Seed({pv::platform::testing::MainX64()});
  EXPECT_FALSE(IsNewerThanInstalled(u"9.1.59.3267", kMainX64));
  // One build above the seeded 9.1.59.3267 is newer, and the text may be a file name.
  EXPECT_TRUE(IsNewerThanInstalled(u"main-9.1.59.3268.msi", kMainX64));
  EXPECT_FALSE(IsNewerThanInstalled(u"no version", kMainX64));

  // On 64-bit Windows the 64-bit product decides.
  EXPECT_TRUE(IsSameOrHigherVersionInstalled(1, Package("pdf-parvantel9-startup-9.1.59.3267-x64.msi")));
  // The installed 9.1.59.3267 is above the 9.0.48.2990 package, so same-or-higher holds.
  EXPECT_TRUE(IsSameOrHigherVersionInstalled(1, Package("pdf-parvantel9-startup-9.0.48.2990-x64.msi")));
  // Only the 32-bit edit module is seeded, so the module's 64-bit product is missing and the
  // result is false.
  EXPECT_FALSE(IsSameOrHigherVersionInstalled(2, Package("pdf-parvantel9-edit-module-9.0.48.2990-x64.msi")));
  // An unreadable package gives an empty version and false.
  EXPECT_FALSE(IsSameOrHigherVersionInstalled(1, u"C:\\missing.msi"));
}

}  // namespace
}  // namespace ZundInstaller
