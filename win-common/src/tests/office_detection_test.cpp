#include "win-common/src/office_detection.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/advapi32.h"
#include "platform/machine/text.h"
#include "platform/msi/product_database.h"
#include "platform/msi/tests/seeded_products.h"
#include "platform/provision/testing/provisioned_machine.h"
#include "win-common/src/tests/machine_fixture.h"

namespace {

using pv::platform::FeatureRecord;
using pv::platform::ProductRecord;
using O = OfficeDetection;

// Codes laid out as Office lays them out: version at 3, product id at 10, platform digit
// at 20, "000000FF1CE" at 26 (generations 1-4); generation 0 has its id at 3.
constexpr char16_t kSuite2010x86[] = u"{90140000-0011-0000-0000-0000000FF1CE}";
constexpr char16_t kWord2010x64[] = u"{90140000-001B-0000-1000-0000000FF1CE}";
constexpr char16_t kWord2003[] = u"{901B0409-6000-11D3-8CFE-0150048383C9}";
constexpr char16_t kSuite2007[] = u"{90120000-0030-0000-0000-0000000FF1CE}";
constexpr char16_t kSuite2007Only2010[] = u"{90140000-0030-0000-0000-0000000FF1CE}";
constexpr char16_t kExcel2016Removed[] = u"{90160000-0016-0000-1000-0000000FF1CE}";

ProductRecord OfficeProduct(const std::u16string& code, std::vector<FeatureRecord> features) {
  ProductRecord product;
  product.product_code = code;
  product.version = u"14.0.4763.1000";
  product.name = u"Microsoft Office";
  product.local_package = u"C:\\Windows\\Installer\\0ff1ce.msi";
  product.features = std::move(features);
  return product;
}

class OfficeDetectionTest : public pv::testing::ProvisionedMachineTest {
 protected:
  // A Click-to-Run entry of `version` naming C:\Office\<file>, in the process's own view
  // or the 64-bit one; the file is created when `exists`.
  void AddClickToRun(const std::u16string& version, const char16_t* name, const std::string& file, bool view64,
                     bool exists) {
    const std::u16string key = u"SOFTWARE\\Microsoft\\Office\\" + version + u"\\ClickToRunStore\\Applications";
    const std::u16string path = u"C:\\Office\\" + pv::platform::ToUtf16(file);
    WinCommon::Testing::WriteRaw(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, path.c_str(),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(char16_t)),
                                 view64 ? KEY_WOW64_64KEY : 0);
    if (!exists) return;
    const auto linux = MachineRoot() / "c" / "Office" / file;
    std::filesystem::create_directories(linux.parent_path());
    std::ofstream(linux) << "MZ";
  }
};

TEST_F(OfficeDetectionTest, InstalledProductsComeBeforeClickToRun) {
  pv::platform::testing::Seed(
      MachineRoot(),
      {OfficeProduct(kSuite2010x86, {{u"WORDFiles", u"", INSTALLSTATE_LOCAL},
                                     {u"EXCELFiles", u"", INSTALLSTATE_ADVERTISED},
                                     {u"OUTLOOKFiles", u"", INSTALLSTATE_SOURCE}}),
       // Never reached for Word 2010: the suite before it decides.
       OfficeProduct(kWord2010x64, {{u"WORDFiles", u"", INSTALLSTATE_LOCAL}}),
       OfficeProduct(kWord2003, {{u"WORDFiles", u"", INSTALLSTATE_LOCAL}})});
  AddClickToRun(u"14.0", u"Word", "word64.exe", true, true);
  AddClickToRun(u"14.0", u"Excel", "excel.exe", false, true);
  AddClickToRun(u"14.0", u"PowerPoint", "gone.exe", false, false);
  AddClickToRun(u"15.0", u"Publisher", "publisher15.exe", false, true);
  AddClickToRun(u"16.0", u"Publisher", "publisher64.exe", true, true);

  struct Case {
    int application, generation, bitness;
    bool installed;
  };
  const std::vector<Case> cases = {
      {O::Word, O::Office2010, O::Bits32, true},         // suite with Word installed locally
      {O::Word, O::Office2010, O::Bits64, false},        // the 32-bit suite decides: no Click-to-Run, no later product
      {O::Outlook, O::Office2010, O::Bits32, true},      // run from the source counts
      {O::Outlook, O::Office2010, O::Bits64, false},
      {O::Excel, O::Office2010, O::Bits32, true},        // only advertised: Click-to-Run decides
      {O::Excel, O::Office2010, O::Bits64, false},       // its entry is in the 32-bit view only
      {O::PowerPoint, O::Office2010, O::Bits32, false},  // the entry's file is gone
      {O::Word, O::Office2003, O::Bits32, true},
      {O::Word, O::Office2003, O::Bits64, false},        // generation 0 has no bitness and no Click-to-Run
      {O::Excel, O::Office2003, O::Bits32, false},
      {O::Word, O::Office2007, O::Bits32, false},
      {O::Word, O::Office2013, O::Bits32, false},
      {O::Publisher, O::Office2013, O::Bits32, false},   // Publisher 2013 is never looked for in Click-to-Run
      {O::Publisher, O::Office2016, O::Bits64, true},
      {O::Publisher, O::Office2016, O::Bits32, false},
      {O::Word, 5, O::Bits32, false},
      {O::Word, -1, O::Bits32, false},
      {O::Word, O::Office2010, 2, false},
      {O::Excel, O::Office2010, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(O::IsAppInstalled(c.application, c.generation, c.bitness), c.installed)
        << "application " << c.application << ", generation " << c.generation << ", bitness " << c.bitness;
  }
  EXPECT_THROW(O::IsAppInstalled(5, O::Office2010, O::Bits32), std::out_of_range);
  EXPECT_THROW(O::IsAppInstalled(-1, O::Office2003, O::Bits32), std::out_of_range);
}

TEST_F(OfficeDetectionTest, ProductCodesAndFeatures) {
  pv::platform::testing::Seed(
      MachineRoot(), {OfficeProduct(kSuite2007, {{u"EXCELFiles", u"", INSTALLSTATE_LOCAL}}),
                      OfficeProduct(kSuite2007Only2010, {{u"EXCELFiles", u"", INSTALLSTATE_LOCAL}}),
                      OfficeProduct(kWord2010x64, {{u"WORDFiles", u"", INSTALLSTATE_LOCAL}}),
                      OfficeProduct(kExcel2016Removed, {{u"EXCELFiles", u"", INSTALLSTATE_ABSENT}})});
  struct Case {
    const char16_t* code;
    int generation, application;
    bool hasApp;
  };
  const std::vector<Case> cases = {
      {kSuite2007, O::Office2007, O::Excel, true},
      {kSuite2007, O::Office2010, O::Excel, false},  // version 12 is no 2010 code
      {kSuite2007, O::Office2007, O::Word, false},   // the suite lacks Word's feature
      {kSuite2007Only2010, O::Office2010, O::Excel, false},  // "0030" bundles only in 2007
      {kWord2010x64, O::Office2010, O::Word, true},
      {kWord2010x64, O::Office2010, O::Excel, false},
      {kExcel2016Removed, O::Office2016, O::Excel, false},  // own product, feature removed
      {kWord2003, O::Office2003, O::Word, false},  // not registered: no feature state
      {u"{90140000-001b-0000-1000-0000000ff1ce}", O::Office2010, O::Word, false},  // letter case counts
      {u"{9014}", O::Office2010, O::Word, false},
      {u"", O::Office2003, O::Word, false},
      {kWord2010x64, 7, O::Word, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(O::ProductHasApp(c.generation, c.application, c.code), c.hasApp)
        << pv::platform::ToUtf8(c.code) << ", generation " << c.generation << ", application " << c.application;
  }
  // The own id is looked for where the caller says.
  EXPECT_TRUE(O::MatchesAppProduct(kWord2010x64, O::Word, O::Office2010, 10));
  EXPECT_FALSE(O::MatchesAppProduct(kWord2010x64, O::Word, O::Office2010, 3));
  EXPECT_FALSE(O::MatchesAppProduct(kWord2010x64, O::Word, 9, 10));

  struct Bits {
    int bitness;
    const char16_t* code;
    bool matches;
  };
  for (const Bits& b : std::vector<Bits>{{O::Bits32, kSuite2010x86, true},
                                         {O::Bits64, kSuite2010x86, false},
                                         {O::Bits64, kWord2010x64, true},
                                         {O::Bits32, kWord2010x64, false},
                                         {2, kWord2010x64, false},
                                         {O::Bits32, u"{9014}", false}}) {
    EXPECT_EQ(O::MatchesBitness(b.bitness, b.code), b.matches) << pv::platform::ToUtf8(b.code) << " " << b.bitness;
  }
}

TEST_F(OfficeDetectionTest, ClickToRunEntries) {
  AddClickToRun(u"16.0", u"Word", "word.exe", false, true);
  AddClickToRun(u"16.0", u"Excel", "excel64.exe", true, true);
  AddClickToRun(u"16.0", u"Outlook", "missing\\outlook.exe", false, false);
  std::filesystem::create_directories(MachineRoot() / "c" / "Office" / "Publisher");
  AddClickToRun(u"16.0", u"Publisher", "Publisher", false, false);  // a folder counts too
  EXPECT_TRUE(O::IsClickToRunAppPresent(u"Word", u"16.0", O::Bits32));
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"Word", u"16.0", O::Bits64));
  EXPECT_TRUE(O::IsClickToRunAppPresent(u"Excel", u"16.0", O::Bits64));
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"Excel", u"16.0", O::Bits32));
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"Outlook", u"16.0", O::Bits32));
  EXPECT_TRUE(O::IsClickToRunAppPresent(u"Publisher", u"16.0", O::Bits32));
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"PowerPoint", u"16.0", O::Bits32));  // no such value
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"Word", u"15.0", O::Bits32));        // no such key
  EXPECT_FALSE(O::IsClickToRunAppPresent(u"Word", u"16.0", 2));
}

TEST_F(OfficeDetectionTest, UnusableInstallerConfigurationEndsTheProductWalk) {
  // Without its products database the Windows Installer fails every index with 1610 and
  // never reports the end of the list.
  std::filesystem::remove(pv::platform::ProductDatabase::FileIn(MachineRoot()));
  ASSERT_EQ(MsiEnumProductsW(1000, std::vector<char16_t>(39).data()), ERROR_BAD_CONFIGURATION);
  AddClickToRun(u"16.0", u"Word", "word.exe", false, true);

  testing::internal::CaptureStderr();
  const bool word2016 = O::IsAppInstalled(O::Word, O::Office2016, O::Bits32);
  const bool word2007 = O::IsAppInstalled(O::Word, O::Office2007, O::Bits32);
  const std::string reports = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(word2016);  // the walk ends and Click-to-Run still answers
  EXPECT_FALSE(word2007);
  // Each walk gives up after 16 failures in a row.
  std::size_t calls = 0;
  for (auto at = reports.find("MsiEnumProductsW"); at != std::string::npos; at = reports.find("MsiEnumProductsW", at + 1)) {
    ++calls;
  }
  EXPECT_EQ(calls, 2u * 16u);
}

}  // namespace
