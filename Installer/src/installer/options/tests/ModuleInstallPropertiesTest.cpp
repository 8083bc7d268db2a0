/*
 * Checks the MSI property map the options build for one module and its package. For the main
 * module that map holds an ADDLOCAL feature list, taken from the package's features, the machine's
 * bitness and the Office and Firefox found on it, plus the properties from the settings; any other
 * module gets only the install folder and ARPSYSTEMCOMPONENT. Each case first shapes the machine
 * by changing the profile, calling Provision, or seeding products and registry values.
 * PropertiesOf then builds the map in a child process and reads it back from result.json under the
 * machine root.
 */
#include <gtest/gtest.h>

#include "Installer/src/installer/options/OptionsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"

namespace ZundInstaller::Options {
namespace {

using Testing::BaseSettings;
using Testing::Json;
using Testing::SignedText;

// Resolves a fixture MSI by file name to the Windows-form path that the options code takes as its
// package argument.
std::u16string Package(const std::string& name) {
  return pv::platform::ToWindowsPath(pv::platform::testing::FixturePackagesDir() / name);
}

class ModuleInstallPropertiesTest : public Testing::OptionsMachineTest {
 protected:
  // Start has to run before Instance in the child, so the singleton reads the fake command line
  // and the signed settings. Mode and settings default to ExtraNone and the unchanged fixture
  // document.
  PropertyMap PropertiesOf(const std::u16string& module, const std::u16string& package, ExtraMode_t mode = ExtraNone,
                           const Json& settings = BaseSettings()) {
    PropertyMap result;
    InChildProcess([&] {
      Start(u"", SignedText(settings));
      Instance().SetExtraMode(mode);
      result = Instance().GetMsiProperties(module, package);
      // Handed back to the parent through a file: the child's memory goes with it.
      Json saved = Json::object();
      // Names and values are converted to UTF-8 because the JSON keys and strings are std::string,
      // and they are converted back to UTF-16 below.
      for (const auto& [name, value] : result) saved[pv::platform::ToUtf8(name)] = pv::platform::ToUtf8(value);
      WriteFile(MachineRoot() / "result.json", saved.dump());
    });
    // Clearing makes the returned map hold only what the file holds. If the child stopped before
    // writing, ReadFile yields an empty string and Json::parse throws, which fails the test.
    result.clear();
    const Json saved = Json::parse(ReadFile(MachineRoot() / "result.json"));
    for (const auto& [name, value] : saved.items()) {
      result[pv::platform::ToUtf16(name)] = pv::platform::ToUtf16(value.get<std::string>());
    }
    return result;
  }
};

TEST_F(ModuleInstallPropertiesTest, MainModuleOn64BitWindowsWithoutOffice) {
  // This uses the default profile, which the 32-bit case below has to override explicitly, with no
  // products seeded, so no Office or Firefox features are added.
  const auto properties = PropertiesOf(u"main", Package("pdf-parvantel9-startup-9.1.59.3267-x64.msi"));
  EXPECT_EQ(properties.at(u"ADDLOCAL"),
            u"viewer_ie_feature_x86,viewer_preview_handler_feature,context_menu_feature,"
            u"viewer_thumbnail_handler_feature,convert_feature,create_feature,product_feature,msoffice_feature,"
            u"browsers_feature,ie_feature,msoffice_feature,feature_x86,msoffice_feature_x86,browsers_feature_x86,"
            u"ie_feature_x86,plugin_feature");
  EXPECT_EQ(properties.at(u"SET_AS_DEFAULT_APPLICATION"), u"1");
  // ENABLE_BUSINESS appears only with the b2b business model, as the next test shows.
  EXPECT_EQ(properties.count(u"ENABLE_BUSINESS"), 0u);
  EXPECT_EQ(properties.at(u"INSTALL_FOLDER"), u"C:\\Program Files\\PDF Parvantel 9");
  EXPECT_EQ(properties.at(u"ARPSYSTEMCOMPONENT"), u"1");
  EXPECT_EQ(properties.at(u"INSTALLLEVEL"), u"2");
  // The expected count reads as the two common properties (see the edit-module case), the nineteen
  // settings properties counted in SettingsSwitchesTest, and two more: 2 + 19 + 2 = 23.
  EXPECT_EQ(properties.size(), 2u + 19u + 2u);
}

TEST_F(ModuleInstallPropertiesTest, MainModuleOn32BitWindowsWithOfficeAndFirefox) {
  // The profile change has no effect until Provision rebuilds the machine from it.
  profile_.os_64bit = false;
  Provision();
  Seed({pv::platform::testing::Office2010()});
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Mozilla\\Mozilla Firefox", u"CurrentVersion",
                              u"115.0 (x86 en-US)");
  Json b2b = BaseSettings();
  b2b["applicationSettings"]["immutable"]["businessModel"] = "b2b";
  const auto properties =
      PropertiesOf(u"main", Package("pdf-parvantel9-startup-9.1.59.3267-x86.msi"), Update, b2b);
  EXPECT_EQ(properties.at(u"ADDLOCAL"),
            u"viewer_ie_feature,viewer_firefox_feature,viewer_preview_handler_feature,context_menu_feature,"
            u"viewer_thumbnail_handler_feature,convert_feature,create_feature,product_feature,msoffice_feature,"
            u"word_feature,outlook_feature,browsers_feature,ie_feature,firefox_feature,plugin_feature");
  EXPECT_EQ(properties.count(u"SET_AS_DEFAULT_APPLICATION"), 0u);  // never in an application update
  EXPECT_EQ(properties.at(u"ENABLE_BUSINESS"), u"1");
}

TEST_F(ModuleInstallPropertiesTest, PackageWithoutFeaturesStillGetsTheFixedPieces) {
  // This path comes from the source tree rather than the fixture package folder.
  const auto notPackage = pv::platform::ToWindowsPath(pv::testing::SourceDir() / "tests/fixtures/packages/not-a-package.msi");
  // A file with no readable features still receives the fixed features. On 64-bit Windows these
  // include the x86 twins feature_x86 and browsers_feature_x86.
  EXPECT_EQ(PropertiesOf(u"main", notPackage).at(u"ADDLOCAL"),
            u"product_feature,browsers_feature,feature_x86,browsers_feature_x86,plugin_feature");
  profile_.os_64bit = false;
  Provision();
  // On 32-bit Windows the two x86 features drop out, leaving product, browsers and plugin.
  EXPECT_EQ(PropertiesOf(u"main", notPackage).at(u"ADDLOCAL"), u"product_feature,browsers_feature,plugin_feature");
}

TEST_F(ModuleInstallPropertiesTest, OtherModulesGetOnlyTheCommonProperties) {
  const auto properties = PropertiesOf(u"edit", Package("pdf-parvantel9-edit-module-9.1.59.3267-x64.msi"));
  // The edit module's map is compared whole, so any extra property fails the test.
  EXPECT_EQ(properties, (PropertyMap{{u"ARPSYSTEMCOMPONENT", u"1"},
                                     {u"INSTALL_FOLDER", u"C:\\Program Files\\PDF Parvantel 9"}}));
}

}  // namespace
}  // namespace ZundInstaller::Options
