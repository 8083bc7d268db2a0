/*
 * Tests InstallerSettingsImpl directly: how the signed settings document and the command-line
 * switches combine into application option bits, show flags, the module mask, main-module feature
 * bits and the main module's MSI properties. It also checks how drive choices are saved to the
 * registry and later override those properties. Each case changes a copy of the fixture document
 * through Changed and runs WithSettings in a child process with its own command line. The Get
 * methods give the values from the settings, and the Apply methods then layer the switches over
 * them, so the order of calls matters.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "platform/include/advapi32.h"
#include "platform/machine/text.h"

namespace ZundInstaller {
namespace {

using namespace FeatureBits;
using Testing::BaseSettings;
using Testing::Json;

// These feature bits are expected in every case that does not switch them off explicitly.
constexpr std::uint32_t kAlways = Convert | Thumbnails | ContextMenu | ExplorerPreview | Create;
// These are the Office bits, which the group switch and the add-in settings turn on or off
// together.
constexpr std::uint32_t kOffice = OfficeAddIns | OfficeApplications;

// A settings document changed for one case.
Json Changed(const std::function<void(Json&)>& change) {
  // Each call parses the fixture again, so changes never leak between cases.
  Json document = BaseSettings();
  change(document);
  return document;
}

// Removing these three members tests the defaults used when the settings do not choose add-ins.
// The defaults differ between the b2c and b2b business models.
void NoAddInSettings(Json& document) {
  auto& features = document["installerSettings"]["installComponents"]["features"];
  for (const char* name : {"internetBrowsersAddOns", "msOfficeAddIns", "winExplorerPreviewPlugin"}) {
    features.erase(name);
  }
}

class SettingsSwitchesTest : public Testing::OptionsMachineTest {
 protected:
  // In a child process: the settings of `document` with the command line `arguments`.
  void WithSettings(const Json& document, const std::u16string& arguments,
                    const std::function<void(InstallerSettingsImpl&)>& check) {
    InChildProcess([&] {
      Start(arguments, Testing::SignedText(document));
      // The test casts to InstallerSettingsImpl to reach the Apply and Save methods. IsValid must
      // hold, or the signed document or the validator was rejected.
      auto& settings = static_cast<InstallerSettingsImpl&>(InstallerSettingsImpl::Instance());
      ASSERT_TRUE(settings.IsValid());
      check(settings);
    });
  }
};

TEST_F(SettingsSwitchesTest, ApplicationOptionsAndModules) {
  struct Case {
    std::u16string arguments;
    std::uint32_t options;
    std::uint32_t showFlags;
  };
  // From the settings: default application, desktop shortcut, update notifications, run,
  // usage info and update checks.
  const std::uint32_t fromSettings = 2 | 4 | 16 | 32 | 512 | 1024;
  // fromSettings is 1590. The second case drops the desktop shortcut (4) and adds 8 and 64: 1590 -
  // 4 + 8 + 64 = 1658, and show_thank_you=no turns show flags 3 into 1. The third case adds 256
  // and drops usage info (512), giving 1334, and run_application=maybe leaves bit 32 unchanged.
  const std::vector<Case> cases = {
      {u"", fromSettings, 3},
      {u"/desktop_shortcut=no /quick_launch_shortcut /install_messenger=1 /show_thank_you=no",
       fromSettings - 4 + 8 + 64, 1},
      {u"/disable_notification_system=yes /send_usage_info=0 /run_application=maybe", (fromSettings | 256) - 512, 3},
  };
  for (const auto& c : cases) {
    WithSettings(BaseSettings(), c.arguments, [&](InstallerSettingsImpl& settings) {
      std::uint32_t options = settings.GetApplicationOptions();
      ModuleProperties unused;
      settings.ApplyOptionSwitches(options, unused);
      EXPECT_EQ(options, c.options);
      EXPECT_EQ(settings.GetShowFlags(), c.showFlags);
      // The module mask comes from the settings alone. No switch in these cases changes it.
      EXPECT_EQ(settings.GetModules(), static_cast<std::uint32_t>(Main | Edit | Ocr));
    });
  }
  // Without the mutable and shortcut members, only bits 2 and 32 remain: 34.
  WithSettings(Changed([](Json& d) {
                 d["applicationSettings"]["mutable"]["notificationSystem"] = 0;
                 d["installerSettings"].erase("shortcut");
                 d["applicationSettings"].erase("mutable");
               }),
               u"", [](InstallerSettingsImpl& settings) { EXPECT_EQ(settings.GetApplicationOptions(), 2u | 32u); });
}

TEST_F(SettingsSwitchesTest, FeatureBitsFromSettingsAndSwitches) {
  struct Case {
    const char* name;
    Json document;
    std::u16string arguments;
    std::uint32_t features;
  };
  // The cases cover add-in settings, b2b defaults and switches. Without add-in settings, b2c still
  // gets the browser and Office bits but not BrowserAddIns, while b2b keeps only kAlways. The
  // group switches override the defaults as a whole: browsers on restores BrowserAddIns, and
  // msoffice off clears kOffice.
  const std::vector<Case> cases = {
      {"every add-in chosen", BaseSettings(), u"", kAlways | InternetExplorer | Firefox | BrowserAddIns | kOffice},
      {"no add-in settings", Changed(NoAddInSettings), u"", kAlways | InternetExplorer | Firefox | kOffice},
      {"b2b without add-in settings", Changed([](Json& d) {
         NoAddInSettings(d);
         d["applicationSettings"]["immutable"]["businessModel"] = "b2b";
       }),
       u"", kAlways},
      {"browsers off, office on", Changed([](Json& d) {
         d["installerSettings"]["installComponents"]["features"]["internetBrowsersAddOns"] = 0;
         d["installerSettings"]["installComponents"]["features"]["winExplorerPreviewPlugin"] = 0;
       }),
       u"", (kAlways & ~ExplorerPreview) | kOffice},
      {"preview and creator switches", BaseSettings(),
       u"/ie_preview_integration=1 /ie_creator_integration=0 /shell_thumbnail_integration=no /ms_word_creator_integration=0",
       (kAlways & ~Thumbnails) | Firefox | BrowserAddIns | (kOffice & ~WordAddIn)},
      {"group switches", Changed(NoAddInSettings), u"/enable_browsers_features=1 /enable_msoffice_features=0",
       kAlways | InternetExplorer | Firefox | BrowserAddIns},
      {"browsers off", BaseSettings(), u"/enable_browsers_features=no", kAlways | kOffice},
  };
  for (const auto& c : cases) {
    WithSettings(c.document, c.arguments, [&](InstallerSettingsImpl& settings) {
      ModuleFeatures features = settings.GetModuleFeatures();
      ASSERT_EQ(features.size(), 1u);
      settings.ApplyIntegrationSwitches(features);
      // The feature map always holds main alone, as asserted above, so the comparison reads only
      // that entry. On failure the bits are printed in hex.
      EXPECT_EQ(features[u"main"], c.features) << c.name << std::hex << " 0x" << features[u"main"];
    });
  }
}

TEST_F(SettingsSwitchesTest, MsiPropertiesFromSettingsAndDriveSwitches) {
  struct Case {
    const char* name;
    Json document;
    std::u16string arguments;
    PropertyMap expected;  // only these properties are compared
  };
  // drivesOn is three drive properties all set to 1.
  const PropertyMap drivesOn = {{u"ENABLE_DRIVES", u"1"}, {u"ENABLE_ONE_DRIVE", u"1"}, {u"ENABLE_BOX_DRIVE", u"1"}};
  // The cases show that the drives member off clears the individual drive properties but leaves
  // ENABLE_DRIVES at 1, and that b2b turns IE preview and update checks off even when
  // updates.check is true. A switch with no value counts as on. The group switch wins over a
  // member switch that comes later on the command line. Connects off clears SharePoint, Evernote,
  // Send File and OneNote but keeps Email File and OneDrive.
  const std::vector<Case> cases = {
      {"fixture", BaseSettings(), u"",
       {{u"ENABLE_SHAREPOINT_DRIVE", u"0"}, {u"ENABLE_IE_PREVIEW", u"1"}, {u"ENABLE_CHECK_UPDATES", u"1"},
        {u"INSTALLLEVEL", u"2"}, {u"ENABLE_FIREFOX_PREVIEW", u"0"}, {u"ENABLE_EVERNOTE", u"1"}}},
      {"drives member off", Changed([](Json& d) {
         d["installerSettings"]["installComponents"]["features"]["drives"] = 0;
       }),
       u"", {{u"ENABLE_DRIVES", u"1"}, {u"ENABLE_ONE_DRIVE", u"0"}, {u"ENABLE_GOOGLE_DRIVE", u"0"}}},
      {"b2b", Changed([](Json& d) {
         NoAddInSettings(d);
         d["applicationSettings"]["immutable"]["businessModel"] = "b2b";
         d["applicationSettings"]["mutable"]["updates"]["check"] = true;
       }),
       u"", {{u"ENABLE_IE_PREVIEW", u"0"}, {u"ENABLE_CHECK_UPDATES", u"0"}, {u"ENABLE_SHELL_PREVIEW", u"1"}}},
      {"updates not an object", Changed([](Json& d) { d["applicationSettings"]["mutable"]["updates"] = "x"; }), u"",
       {{u"ENABLE_CHECK_UPDATES", u"1"}}},
      {"switch without value", BaseSettings(), u"/enable_one_drive /enable_box_drive=no", {{u"ENABLE_ONE_DRIVE", u"1"},
                                                                                         {u"ENABLE_BOX_DRIVE", u"0"}}},
      {"group after members", BaseSettings(), u"/enable_drives=0 /enable_one_drive=1",
       {{u"ENABLE_DRIVES", u"0"}, {u"ENABLE_ONE_DRIVE", u"0"}, {u"ENABLE_DROPBOX_DRIVE", u"0"}}},
      {"connects off", BaseSettings(), u"/enable_connects=no",
       {{u"ENABLE_SHAREPOINT_DRIVE", u"0"}, {u"ENABLE_EVERNOTE", u"0"}, {u"ENABLE_SEND_FILE", u"0"},
        {u"ENABLE_ONE_NOTE", u"0"}, {u"ENABLE_EMAIL_FILE", u"1"}, {u"ENABLE_ONE_DRIVE", u"1"}}},
  };
  for (const auto& c : cases) {
    WithSettings(c.document, c.arguments, [&](InstallerSettingsImpl& settings) {
      ModuleProperties properties{{u"main", settings.GetMsiProperties()}};
      // Every case yields nineteen properties from the settings, and the message-center property
      // is never among them.
      EXPECT_EQ(properties[u"main"].size(), 19u) << c.name;
      EXPECT_EQ(properties[u"main"].count(u"ENABLE_MESSAGE_CENTER"), 0u);
      // Drive switches are applied to the main entry of the map after the settings values.
      settings.ApplyDriveSwitches(properties);
      for (const auto& [name, value] : c.expected) {
        // Only the expected properties are compared, so each case states just the properties it
        // changes.
        EXPECT_EQ(properties[u"main"][name], value) << c.name << " " << pv::platform::ToUtf8(name);
      }
    });
  }
}

TEST_F(SettingsSwitchesTest, DriveChoicesSurviveInTheRegistry) {
  WithSettings(BaseSettings(), u"/enable_dropbox_drive=0", [](InstallerSettingsImpl& settings) {
    // Only the main module's drive choices are saved.
    settings.SaveDriveSettings(u"edit");  // not the main module: nothing
    settings.SaveDriveSettings(u"main");
  });
  const auto value = [](const char16_t* name) {
    int data = -1;
    RegistryWrapper::LoadIntEx(HKEY_LOCAL_MACHINE, u"Software\\PDF Parvantel 9\\Drives", name, data,
                               WinCommon::Registry::View64);
    return data;
  };
  // Dropbox is 0 from the switch and SharePoint 0 from the fixture settings, while OneDrive and
  // Email stay 1.
  EXPECT_EQ(value(u"dropbox"), 0);
  EXPECT_EQ(value(u"sharepoint"), 0);
  EXPECT_EQ(value(u"onedrive"), 1);
  EXPECT_EQ(value(u"email"), 1);

  // Not installed: the registry is not consulted.
  WithSettings(BaseSettings(), u"", [](InstallerSettingsImpl& settings) {
    PropertyMap properties{{u"ENABLE_DROPBOX_DRIVE", u"1"}};
    // Nothing is installed and no feature bits are given, so the map is left exactly as passed in.
    settings.SetIntegrationProperties(properties, 0);
    EXPECT_EQ(properties, (PropertyMap{{u"ENABLE_DROPBOX_DRIVE", u"1"}}));
  });
  // Once the main product is installed, the saved drive values are read back into the properties.
  Seed({pv::platform::testing::MainX64()});
  WithSettings(BaseSettings(), u"", [](InstallerSettingsImpl& settings) {
    PropertyMap properties{{u"ENABLE_DROPBOX_DRIVE", u"1"}, {u"ENABLE_MESSAGE_CENTER", u"1"}};
    // Only the IE, Firefox viewer and thumbnail bits are set, so the other integration properties
    // are turned off.
    settings.SetIntegrationProperties(properties, InternetExplorer | FirefoxViewer | Thumbnails);
    // The saved registry value overrides the 1 that was passed in.
    EXPECT_EQ(properties[u"ENABLE_DROPBOX_DRIVE"], u"0");
    EXPECT_EQ(properties[u"ENABLE_SHAREPOINT_DRIVE"], u"0");
    EXPECT_EQ(properties[u"ENABLE_ONE_DRIVE"], u"1");
    EXPECT_EQ(properties[u"ENABLE_IE_PREVIEW"], u"1");
    EXPECT_EQ(properties[u"ENABLE_FIREFOX_PREVIEW"], u"1");
    EXPECT_EQ(properties[u"ENABLE_SHELL_PREVIEW"], u"0");
    EXPECT_EQ(properties[u"ENABLE_CONTEXT_MENU_EXTENSION"], u"0");
    EXPECT_EQ(properties[u"ENABLE_SHELL_THUMBNAIL"], u"1");
    // The message-center property is removed rather than set.
    EXPECT_EQ(properties.count(u"ENABLE_MESSAGE_CENTER"), 0u);
  });
}

}  // namespace
}  // namespace ZundInstaller
