/*
 * Exercises the options singleton from start to cleanup: what it reports for service command
 * lines, for a fresh machine, and for a machine with installed products and stored registry
 * values. Each case seeds the machine, then calls Start and Instance inside InChildProcess so the
 * singleton starts fresh. Assertions on the registry after the child exits show what the options
 * wrote back. The fresh-machine case also covers the small per-module value, string and feature
 * maps, Cleanup, and the free helpers that name install options and modules.
 */
#include "Installer/src/installer/options/OptionsImpl.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/machine/paths.h"

namespace ZundInstaller::Options {
using ZundInstaller::Main;
using ZundInstaller::Edit;
using ZundInstaller::Ocr;
using ZundInstaller::OcrTess;
namespace {

using Testing::BaseSettings;
using Testing::SignedText;

// This machine-wide key holds INSTALL_FOLDER. Options read it at start and write it back when they
// fall back to the default folder.
constexpr char16_t kInstallationKey[] = u"Software\\PDF Parvantel 9\\Installation";

std::u16string Package(const std::string& name) {
  return pv::platform::ToWindowsPath(pv::platform::testing::FixturePackagesDir() / name);
}

class OptionsTest : public Testing::OptionsMachineTest {};

TEST_F(OptionsTest, ServiceRunsKeepTheInitialValues) {
  // Each of these service switches leaves the options uninitialized, so every getter must return
  // its initial value.
  for (const std::u16string arguments : {u"/regserver", u"/unregserver", u"/call-rescan-plugins"}) {
    InChildProcess([&] {
      Start(arguments, SignedText(BaseSettings()));
      IOptions& options = Instance();
      EXPECT_FALSE(IsInitialized());
      EXPECT_EQ(options.GetModules(), 0u);
      // 105 is the initial required space, reported even though no module is chosen.
      EXPECT_EQ(options.GetRequiredSpaceMb(), 105);
      EXPECT_EQ(options.GetInstallFolder(), u"");
      EXPECT_TRUE(options.GetModuleProperties().empty());
    });
  }
}

TEST_F(OptionsTest, FreshMachineGetsTheDefaultFolderAndTheSettingsChoices) {
  InChildProcess([&] {
    // The mixed-case value checks that the command line lower-cases switch values before the
    // options store them.
    Start(u"/installlogmode=VOicewarmup", SignedText(BaseSettings()));
    IOptions& options = Instance();
    EXPECT_TRUE(IsInitialized());
    EXPECT_EQ(options.GetModules(), 7u);
    EXPECT_EQ(options.GetPreinstalledModules(), 0u);
    EXPECT_EQ(options.GetInstalledAppVersion(), Version{});
    EXPECT_EQ(options.GetInstallFolder(), u"C:\\Program Files\\PDF Parvantel 9");
    std::u16string stored;
    // On a fresh machine the default folder is also stored in the registry, not only returned.
    RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kInstallationKey, u"INSTALL_FOLDER", stored);
    EXPECT_EQ(stored, u"C:\\Program Files\\PDF Parvantel 9");
    EXPECT_EQ(options.GetInstallLogMode(), u"voicewarmup");  // the command line keeps values lower-cased
    EXPECT_TRUE(options.HasAdditionalModules());
    // The mask test shows that the settings turn on SetAsDefault, whatever other bits are set.
    EXPECT_EQ(options.GetInstallOptions() & SetAsDefault, static_cast<std::uint32_t>(SetAsDefault));

    // Small operations.
    EXPECT_EQ(options.GetModuleValue(u"edit"), -1);
    // An empty module mask sums to zero.
    EXPECT_EQ(options.SumModuleValues(0), 0);
    options.SetModuleValue(u"main", 40);
    options.SetModuleValue(u"ocr", 2);
    // The sum is 40 + 2 = 42. Edit is in the mask but unset, and its -1 from GetModuleValue is not
    // added, otherwise the result would be 41.
    EXPECT_EQ(options.SumModuleValues(Main | Edit | Ocr), 42);
    options.SetModuleFeatures({});
    EXPECT_EQ(options.GetMainModuleFeatures(), 0u);
    // Even after clearing the features, the feature map keeps an entry for main, with value zero.
    EXPECT_EQ(options.GetModuleFeatures().count(u"main"), 1u);
    auto& impl = static_cast<OptionsImpl&>(options);
    const auto before = impl.moduleProperties;
    // Moving the member into itself must leave it unchanged. The copy taken before the move is the
    // reference.
    impl.SetModuleProperties(std::move(impl.moduleProperties));
    EXPECT_EQ(impl.moduleProperties, before);
    options.SetStringValue(u"main", u"Downloading module main failed");
    EXPECT_EQ(options.GetStringValueCount(), 1u);
    // Erasing a key that was never set leaves the existing entry alone.
    options.EraseStringValue(u"edit");
    EXPECT_EQ(options.GetStringValue(u"main"), u"Downloading module main failed");
    options.ClearStringValues();
    // A missing key reads as the empty string.
    EXPECT_EQ(options.GetStringValue(u"main"), u"");
    // With nothing installed, even an older package is reported as not older.
    EXPECT_TRUE(options.IsPackageNotOlderThanInstalledApp(Package("pdf-parvantel9-startup-9.0.48.2990-x64.msi")));

    options.Cleanup();
    EXPECT_FALSE(IsInitialized());
    // A second Cleanup on uninitialized options is harmless.
    options.Cleanup();
    EXPECT_FALSE(IsInitialized());
    EXPECT_EQ(options.GetModules(), 7u);  // answers on after Cleanup
  });
  // 512 has a name of its own.
  EXPECT_EQ(GetInstallOptionName(512), "In App Tracking");
  // Values without a name, including 6, which combines two bits, give the empty string.
  EXPECT_EQ(GetInstallOptionName(1), "");
  EXPECT_EQ(GetInstallOptionName(6), "");
  // A mask with two modules yields both display names.
  EXPECT_EQ(GetModuleDisplayNames(Ocr | OcrTess), (std::set<std::u16string>{u"OCR Advanced", u"OCR Standard"}));
}

TEST_F(OptionsTest, InstalledModulesDecideVersionFolderAndFeatures) {
  auto main = pv::platform::testing::MainX64();
  // This is a tree of parent and child features. Excel is only advertised and the preview handler
  // is the x86 variant, so both contribute differently from the locally installed features.
  main.features = {{u"product_feature", u"", INSTALLSTATE_LOCAL},
                   {u"create_feature", u"product_feature", INSTALLSTATE_LOCAL},
                   {u"msoffice_feature", u"create_feature", INSTALLSTATE_LOCAL},
                   {u"word_feature", u"msoffice_feature", INSTALLSTATE_LOCAL},
                   {u"excel_feature", u"msoffice_feature", INSTALLSTATE_ADVERTISED},
                   {u"browsers_feature", u"product_feature", INSTALLSTATE_LOCAL},
                   {u"ie_feature", u"browsers_feature", INSTALLSTATE_LOCAL},
                   {u"viewer_preview_handler_feature_x86", u"product_feature", INSTALLSTATE_LOCAL}};
  // Seeding these products makes Main and Edit count as preinstalled. The settings add Ocr to the
  // module total.
  Seed({main, pv::platform::testing::EditX86()});
  // The stored folder is accepted only while it exists under the machine root's c directory.
  // Removing it later makes the options fall back to the default.
  std::filesystem::create_directories(MachineRoot() / "c" / "Apps" / "Parvantel");
  RegistryWrapper::SaveString(HKEY_LOCAL_MACHINE, kInstallationKey, u"INSTALL_FOLDER", u"C:\\Apps\\Parvantel");
  // The log mode is read from the current user's key when the command line gives none.
  RegistryWrapper::SaveString(HKEY_CURRENT_USER, u"Software\\PDF Parvantel 9", u"installlogmode", u"v*");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    IOptions& options = Instance();
    EXPECT_EQ(options.GetPreinstalledModules(), static_cast<std::uint32_t>(Main | Edit));
    EXPECT_EQ(options.GetModules(), static_cast<std::uint32_t>(Main | Edit | Ocr));
    EXPECT_EQ(options.GetInstalledAppVersion(), (Version{9, 1, 59, 3267}));  // the main module comes first
    // The returned folder gains a trailing backslash, while the stored value keeps its original
    // form.
    EXPECT_EQ(options.GetInstallFolder(), u"C:\\Apps\\Parvantel\\");
    EXPECT_EQ(options.GetInstallLogMode(), u"v*");
    EXPECT_EQ(options.GetMainModuleFeatures(), 0x6800000u | 0x1 | 0x1000000 | 0x20 | 0x80);
    // The installed features also decide the integration properties.
    const auto properties = options.GetModuleProperties()[u"main"];
    EXPECT_EQ(properties.at(u"ENABLE_IE_PREVIEW"), u"1");
    // No thumbnail feature is in the seeded tree, so the thumbnail property is off.
    EXPECT_EQ(properties.at(u"ENABLE_SHELL_THUMBNAIL"), u"0");
    EXPECT_TRUE(options.IsPackageNotOlderThanInstalledApp(Package("pdf-parvantel9-startup-9.1.59.3267-x64.msi")));
    // A package older than the installed 9.1.59.3267 is rejected, while an equal version passes.
    EXPECT_FALSE(options.IsPackageNotOlderThanInstalledApp(Package("pdf-parvantel9-startup-9.0.48.2990-x64.msi")));
  });
  std::u16string stored;
  RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kInstallationKey, u"INSTALL_FOLDER", stored);
  EXPECT_EQ(stored, u"C:\\Apps\\Parvantel");  // not rewritten

  // The stored folder is gone: the default is used and written back.
  std::filesystem::remove_all(MachineRoot() / "c" / "Apps");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    EXPECT_EQ(Instance().GetInstallFolder(), u"C:\\Program Files\\PDF Parvantel 9");
  });
  RegistryWrapper::LoadStringW(HKEY_LOCAL_MACHINE, kInstallationKey, u"INSTALL_FOLDER", stored);
  EXPECT_EQ(stored, u"C:\\Program Files\\PDF Parvantel 9");
}

}  // namespace
}  // namespace ZundInstaller::Options
