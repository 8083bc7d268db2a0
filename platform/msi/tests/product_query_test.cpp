/*
 * Checks the product-query part of the Msi API, namely product, related-product and feature
 * enumeration, feature state and product info, against products Seed registers in the
 * installed-products database. Every call reads that database from the machine root, so a
 * provisioned but empty root enumerates nothing and a root without the database makes every call
 * report a bad configuration. Each test seeds records first and then calls with the buffer sizes
 * and index loops the installer uses. Product codes match regardless of letter case, while feature
 * and property names must match exactly.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/msi.h"
#include "platform/machine/provision.h"
#include "platform/msi/provision.h"
#include "platform/msi/tests/seeded_products.h"
#include "tests/support/machine_root.h"

namespace {

using namespace pv::platform::testing;

// Upper-case spelling of the main product's code; the lower-case form is accepted too.
const std::u16string kMainX64Code = u"{620AE64F-B4C3-46EA-877D-7F710EB7F15D}";
const std::u16string kMainUpgradeX64 = u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B}";

class ProductQueryTest : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionInstallerDatabase(MachineRoot());
  }
};

// Enumerates until the first failure and expects it to be the end of the list, not an error.
std::vector<std::u16string> AllProducts() {
  std::vector<std::u16string> codes;
  // 39 units fit a braced 38-character code and its terminator.
  WCHAR buffer[39];
  DWORD index = 0;
  UINT result;
  while ((result = MsiEnumProductsW(index++, buffer)) == ERROR_SUCCESS) codes.emplace_back(buffer);
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  return codes;
}

TEST_F(ProductQueryTest, ProductsAreEnumeratedInRegistrationOrder) {
  // A provisioned but empty database enumerates nothing.
  EXPECT_TRUE(AllProducts().empty());
  Seed(MachineRoot(), {Office2000(), MainX64(), Office2010(), EditX86()});
  EXPECT_EQ(AllProducts(), (std::vector<std::u16string>{Office2000().product_code, MainX64().product_code,
                                                         Office2010().product_code, EditX86().product_code}));
  // The codes keep the layout that Office detection reads position by position.
  const auto office = AllProducts()[2];
  // Fixed substrings at offsets 3, 10, 20 and 26 of the third code are checked, so the code must
  // come back exactly as registered, without reformatting.
  EXPECT_EQ(office.substr(3, 2), u"14");
  EXPECT_EQ(office.substr(10, 4), u"0011");
  EXPECT_EQ(office.substr(20, 1), u"0");
  EXPECT_EQ(office.substr(26, 11), u"000000FF1CE");
  // A null output buffer is refused.
  EXPECT_EQ(MsiEnumProductsW(0, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(ProductQueryTest, RelatedProductsAreFoundByUpgradeCode) {
  // A second product with the same upgrade code, so that upgrade code has matches at two indexes.
  auto newer = MainX64();
  newer.product_code = u"{11111111-2222-3333-4444-555555555555}";
  newer.version = u"9.2.0.1";
  Seed(MachineRoot(), {EditX86(), MainX64(), newer});

  struct Case {
    std::u16string upgrade_code;
    DWORD index;
    UINT result;
    std::u16string product;
  };
  // Matches come back in registration order: the main product at index 0, newer at 1, and index 2
  // past the end. Codes without braces, with a non-hex digit, or empty are parameter errors.
  const std::vector<Case> cases = {
      {kMainUpgradeX64, 0, ERROR_SUCCESS, kMainX64Code},
      {kMainUpgradeX64, 1, ERROR_SUCCESS, u"{11111111-2222-3333-4444-555555555555}"},
      {kMainUpgradeX64, 2, ERROR_NO_MORE_ITEMS, u""},
      {u"{a41a5ae1-ebca-47a7-91c6-bfb1a1bfa12b}", 0, ERROR_SUCCESS, kMainX64Code},  // packed: case is lost
      {u"{5B32681B-8990-44C8-9FCA-3DE548A42135}", 0, ERROR_NO_MORE_ITEMS, u""},     // main x86: not installed
      {u"{1D69582B-E7EA-492C-BD5D-5D1CC3B230E7}", 0, ERROR_SUCCESS, EditX86().product_code},
      {u"A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12B", 0, ERROR_INVALID_PARAMETER, u""},
      {u"{A41A5AE1-EBCA-47A7-91C6-BFB1A1BFA12X}", 0, ERROR_INVALID_PARAMETER, u""},
      {u"", 0, ERROR_INVALID_PARAMETER, u""},
  };
  for (const auto& c : cases) {
    WCHAR buffer[39] = {};
    // The second argument is passed as 0 here; the call below with 1 is refused.
    EXPECT_EQ(MsiEnumRelatedProductsW(c.upgrade_code.c_str(), 0, c.index, buffer), c.result)
        << std::string(c.upgrade_code.begin(), c.upgrade_code.end()) << " #" << c.index;
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(buffer), c.product);
    }
  }
  WCHAR buffer[39];
  EXPECT_EQ(MsiEnumRelatedProductsW(kMainUpgradeX64.c_str(), 1, 0, buffer), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MsiEnumRelatedProductsW(nullptr, 0, 0, buffer), ERROR_INVALID_PARAMETER);
}

TEST_F(ProductQueryTest, FeaturesAreEnumeratedInPackageOrderWithParents) {
  Seed(MachineRoot(), {MainX64()});
  std::vector<std::pair<std::u16string, std::u16string>> features;
  // Buffers as the installer passes them: 256 characters, zeroed before each call.
  DWORD index = 0;
  UINT result;
  // Buffers are fresh and zeroed each pass; the loop stops at the first non-success and keeps that
  // result for the check below.
  for (;;) {
    WCHAR feature[256] = {};
    WCHAR parent[256] = {};
    if ((result = MsiEnumFeaturesW(kMainX64Code.c_str(), index++, feature, parent)) != ERROR_SUCCESS) break;
    features.emplace_back(feature, parent);
  }
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  // Features come in package order, and the top feature's parent comes back as an empty string.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"product_feature", u""},
      {u"convert_feature", u"product_feature"},
      {u"create_feature", u"product_feature"},
      {u"browsers_feature", u"product_feature"},
      {u"viewer_ie_feature", u"browsers_feature"}};
  EXPECT_EQ(features, expected);

  WCHAR feature[39];
  // A null parent buffer is accepted; only the feature name is written.
  EXPECT_EQ(MsiEnumFeaturesW(kMainX64Code.c_str(), 1, feature, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(feature), u"convert_feature");
  // A well-formed code that is not registered gives ERROR_UNKNOWN_PRODUCT, unlike a malformed
  // code, which gives ERROR_INVALID_PARAMETER.
  EXPECT_EQ(MsiEnumFeaturesW(EditX86().product_code.c_str(), 0, feature, nullptr), ERROR_UNKNOWN_PRODUCT);
  EXPECT_EQ(MsiEnumFeaturesW(u"{nope}", 0, feature, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MsiEnumFeaturesW(kMainX64Code.c_str(), 0, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(ProductQueryTest, FeatureStatesAreThoseRecorded) {
  Seed(MachineRoot(), {MainX64(), Office2010()});
  struct Case {
    std::u16string product;
    const char16_t* feature;
    INSTALLSTATE state;
  };
  // Recorded states are returned as stored; a wrong-case or unknown feature and an unregistered
  // product give INSTALLSTATE_UNKNOWN, while a code without braces or an empty or null feature
  // give INSTALLSTATE_INVALIDARG.
  const std::vector<Case> cases = {
      {kMainX64Code, u"convert_feature", INSTALLSTATE_LOCAL},
      {kMainX64Code, u"create_feature", INSTALLSTATE_ABSENT},
      {kMainX64Code, u"browsers_feature", INSTALLSTATE_ADVERTISED},
      {kMainX64Code, u"viewer_ie_feature", INSTALLSTATE_SOURCE},
      {kMainX64Code, u"Convert_Feature", INSTALLSTATE_UNKNOWN},  // names are exact
      {kMainX64Code, u"word_feature", INSTALLSTATE_UNKNOWN},
      {u"{620ae64f-b4c3-46ea-877d-7f710eb7f15d}", u"convert_feature", INSTALLSTATE_LOCAL},
      {Office2010().product_code, u"WORDFiles", INSTALLSTATE_LOCAL},
      {Office2010().product_code, u"EXCELFiles", INSTALLSTATE_ADVERTISED},
      {Office2010().product_code, u"OUTLOOKFiles", INSTALLSTATE_SOURCE},
      {EditX86().product_code, u"product_feature", INSTALLSTATE_UNKNOWN},  // not installed
      {u"620AE64F-B4C3-46EA-877D-7F710EB7F15D", u"convert_feature", INSTALLSTATE_INVALIDARG},
      {kMainX64Code, u"", INSTALLSTATE_INVALIDARG},
      {kMainX64Code, nullptr, INSTALLSTATE_INVALIDARG},
  };
  for (const auto& c : cases) {
    // The failure message narrows each UTF-16 unit of the feature to one char, which is enough for
    // these ASCII names.
    EXPECT_EQ(MsiQueryFeatureStateW(c.product.c_str(), c.feature), c.state)
        << std::string(c.product.begin(), c.product.end()) << " "
        << (c.feature ? std::string(c.feature, c.feature + std::char_traits<char16_t>::length(c.feature)) : "null");
  }
}

TEST_F(ProductQueryTest, ProductInfoIsReadWithASizeProbe) {
  Seed(MachineRoot(), {MainX64()});
  // Length first, then a buffer of length + 1, as the installer reads the version.
  DWORD size = 0;
  // With a null buffer the length 11 of "9.1.59.3267" is returned, without the terminator.
  ASSERT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), INSTALLPROPERTY_VERSIONSTRING, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 11u);
  std::u16string version(size + 1, u'\0');
  // 11 + 1 = 12 units fit the text and its terminator; on success capacity is set back to 11.
  DWORD capacity = size + 1;
  ASSERT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), INSTALLPROPERTY_VERSIONSTRING, version.data(), &capacity),
            ERROR_SUCCESS);
  EXPECT_EQ(capacity, 11u);
  EXPECT_EQ(version.c_str(), std::u16string(u"9.1.59.3267"));

  WCHAR name[520];
  size = 520;
  // The property name may be given as literal text as well as through the INSTALLPROPERTY
  // constants.
  ASSERT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), u"ProductName", name, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"PDF Parvantel 9");

  WCHAR small[4];
  // Room for 3 characters and the terminator: the name is cut to its first 3, the call fails with
  // ERROR_MORE_DATA and size returns 15, the full length without the terminator.
  size = 4;
  EXPECT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), INSTALLPROPERTY_PRODUCTNAME, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(std::u16string(small), u"PDF");

  struct Case {
    std::u16string product;
    const char16_t* property;
    UINT result;
  };
  // Property names are exact, so lower-case versionstring is unknown; a malformed code or a null
  // property is a parameter error.
  const std::vector<Case> cases = {
      {EditX86().product_code, INSTALLPROPERTY_VERSIONSTRING, ERROR_UNKNOWN_PRODUCT},
      {kMainX64Code, u"NoSuchProperty", ERROR_UNKNOWN_PROPERTY},
      {kMainX64Code, u"versionstring", ERROR_UNKNOWN_PROPERTY},
      {u"{bad}", INSTALLPROPERTY_VERSIONSTRING, ERROR_INVALID_PARAMETER},
      {kMainX64Code, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // size is reset each pass because a call may overwrite it.
    size = 520;
    EXPECT_EQ(MsiGetProductInfoW(c.product.c_str(), c.property, name, &size), c.result);
  }
  EXPECT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), INSTALLPROPERTY_PRODUCTNAME, name, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(ProductQueryTest, AnUnusableMachineRootIsABadConfiguration) {
  // A root whose installed-products database was never provisioned.
  std::filesystem::remove(MachineRoot() / "installer-products.db");
  WCHAR buffer[256];
  DWORD size = 256;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MsiEnumProductsW(0, buffer), ERROR_BAD_CONFIGURATION);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("PV_MACHINE_ROOT"), std::string::npos);
  EXPECT_EQ(MsiEnumRelatedProductsW(kMainUpgradeX64.c_str(), 0, 0, buffer), ERROR_BAD_CONFIGURATION);
  EXPECT_EQ(MsiEnumFeaturesW(kMainX64Code.c_str(), 0, buffer, nullptr), ERROR_BAD_CONFIGURATION);
  EXPECT_EQ(MsiQueryFeatureStateW(kMainX64Code.c_str(), u"convert_feature"), INSTALLSTATE_BADCONFIG);
  EXPECT_EQ(MsiGetProductInfoW(kMainX64Code.c_str(), INSTALLPROPERTY_PRODUCTNAME, buffer, &size),
            ERROR_BAD_CONFIGURATION);

  // No machine root at all.
  unsetenv("PV_MACHINE_ROOT");
  // With the variable unset there is no root at all, which also counts as a bad configuration.
  EXPECT_EQ(MsiEnumProductsW(0, buffer), ERROR_BAD_CONFIGURATION);
}

}  // namespace
