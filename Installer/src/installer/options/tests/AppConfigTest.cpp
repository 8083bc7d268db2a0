/*
 * Tests how the installer saves the app config file and reads it back. Each run happens in a child
 * process started with command-line switches and signed embedded settings. Before a run calls
 * SaveAppConfig or SaveAppConfigOnUpdate, the test replaces service hooks such as statistics,
 * origin download parameters and service restarts, and those hooks shape what gets saved. The
 * fixture parses the saved file and lists an object's keys, so the tests check member order as
 * well as values. A later child process starts against the file the earlier one left, which shows
 * whether the saved choices merge back.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/IOptions.h"
#include "Installer/src/installer/options/InstallerSettingsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/guid_generation.h"
#include "platform/machine/text.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

using Testing::BaseSettings;
using Testing::Json;
using Testing::SignedText;

class AppConfigTest : public Testing::OptionsMachineTest {
 protected:
  // Parses the file as it is on disk now, so each call sees the result of the most recent save.
  Json ReadAppConfig() { return Json::parse(ReadFile(AppConfigFile())); }

  // Keys come out in the object's own iteration order, so comparing them with a literal vector
  // checks member order, not just membership.
  static std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
  }
};

TEST_F(AppConfigTest, SavedFileCarriesTheChoicesAndASignatureAndIsReadBack) {
  const Json embedded = BaseSettings();
  // The singletons start fresh in the child process, so the file on disk is the only state the
  // checks after this block can see.
  InChildProcess([&] {
    // These three switches are what give miniMessenger 1, notificationSystem 0 and
    // hibernateOnClose 0 in the checks below.
    Start(u"/install_messenger=yes /disable_notification_system /hibernate_on_close=0", SignedText(embedded));
    // The empty uid is left out of the saved downloadParams, and the non-ASCII country checks that
    // text is written as raw UTF-8.
    Services().originDownloadParams = [] {
      return std::map<std::u16string, std::u16string>{{u"download_link", u"https://dl.example/"}, {u"uid", u""},
                                                      {u"country", u"Côte"}};
    };
    {
      // The scope limits the expected log counts to the save alone.
      pv::testing::ExpectLog expect(3, 0);  // no statistics, no stored identifier: generated
      InstallerSettingsImpl::Instance().SaveAppConfig(false);
    }
    // Generated once: the links of this run carry the identifier that was saved.
    const std::string saved = ReadAppConfig()["applicationSettings"]["mutable"]["installationID"];
    // Asking after the save returns the identifier that was written, not a second new one.
    EXPECT_EQ(pv::platform::ToUtf8(InstallerSettingsImpl::Instance().GetOrGenerateInstallationID()), saved);
  });

  const std::string text = ReadFile(AppConfigFile());
  // rfind with position 0 is a prefix test: the file starts with tab indentation, and immutable is
  // the first member of applicationSettings.
  EXPECT_EQ(text.rfind("{\n\t\"applicationSettings\": {\n\t\t\"immutable\": {", 0), 0u) << text;
  EXPECT_NE(text.find("\"country\": \"Côte\""), std::string::npos);  // no escaping
  EXPECT_NE(text.back(), '\n');

  const Json saved = ReadAppConfig();
  // Only applicationSettings is written at the top level.
  EXPECT_EQ(Keys(saved), std::vector<std::string>{"applicationSettings"});
  const Json& application = saved["applicationSettings"];
  Json immutable = application["immutable"];
  JsonSettingsManager manager;
  // The immutable part keeps the embedded signature unchanged, and without it the part equals the
  // embedded section exactly.
  EXPECT_TRUE(manager.Verify(immutable, Base64Decode(Keys::SettingsImmutableKey)));  // as embedded
  immutable.erase("signature");
  EXPECT_EQ(immutable, embedded["applicationSettings"]["immutable"]);
  const Json& changed = application["mutable"];
  // The signature is written last, after every member it covers.
  EXPECT_EQ(Keys(changed), (std::vector<std::string>{"miniMessenger", "appTrack", "hibernateOnClose",
                                                     "notificationSystem", "updates", "downloadParams",
                                                     "installationID", "signature"}));
  EXPECT_EQ(changed["miniMessenger"], 1);
  EXPECT_EQ(changed["appTrack"], 1);
  EXPECT_EQ(changed["hibernateOnClose"], 0);
  EXPECT_EQ(changed["notificationSystem"], 0);
  EXPECT_EQ(changed["updates"], (Json{{"auto", 1}, {"notification", 1}, {"check", 1}}));
  EXPECT_EQ(changed["downloadParams"], (Json{{"country", "Côte"}, {"download_link", "https://dl.example/"}}));
  // A new identifier: a GUID whose last group starts with this Windows installation's date.
  const std::string id = changed["installationID"];
  // 36 is the length of a hyphenated GUID (8-4-4-4-12), and the last group starts at
  // 8+1+4+1+4+1+4+1 = 24, which the next check relies on.
  ASSERT_EQ(id.size(), 36u) << id;
  EXPECT_EQ(id.substr(24, GetWindowsFolderCreationTimeText().size()),
            pv::platform::ToUtf8(GetWindowsFolderCreationTimeText()));
  // The identifier differs from another freshly generated GUID, so it is not a fixed value.
  EXPECT_NE(id, pv::platform::ToUtf8(GenerateGuid(true)));
  // The mutable part is signed with the document key, not the immutable one.
  EXPECT_TRUE(manager.Verify(changed, Base64Decode(Keys::SettingsDocumentKey)));

  // The next run merges it back.
  InChildProcess([&] {
    Start(u"", SignedText(embedded));
    auto& settings = static_cast<InstallerSettingsImpl&>(InstallerSettingsImpl::Instance());
    // The stored file has the same configuration, so reading it back does not count as a changed
    // configuration.
    EXPECT_FALSE(settings.IsConfigChanged());
    const Json& merged = settings.Document()["applicationSettings"]["mutable"];
    EXPECT_EQ(merged["installationID"], changed["installationID"]);
    EXPECT_EQ(merged["miniMessenger"], 1);
    EXPECT_EQ(merged["downloadParams"], changed["downloadParams"]);
    pv::testing::ExpectLog expect(1, 0);  // the identifier now comes from the settings
    EXPECT_EQ(pv::platform::ToUtf8(settings.GetOrGenerateInstallationID()), id);
  });
}

// Without force, a save leaves downloadParams null even when the embedded settings allow it; a
// forced save writes them and also rereads the module properties.
TEST_F(AppConfigTest, DownloadParametersStayUntilASaveIsForced) {
  Json embedded = BaseSettings();
  embedded["applicationSettings"]["mutable"]["signature"] = "old";  // moves to the end when re-signed
  embedded["applicationSettings"]["mutable"]["updates"]["check"] = 0;
  InChildProcess([&] {
    Start(u"", SignedText(embedded));
    // Once statistics report being initialized, their installation identifier is saved instead of
    // a generated one.
    Services().statistics.isInitialized = [] { return true; };
    Services().statistics.installationId = [] { return std::u16string(u"stat-id"); };
    pv::testing::ExpectLog expect(0, 0);
    auto& settings = InstallerSettingsImpl::Instance();
    settings.SaveAppConfig(false);
    Json changed = ReadAppConfig()["applicationSettings"]["mutable"];
    EXPECT_TRUE(changed["downloadParams"].is_null());
    EXPECT_EQ(changed["installationID"], "stat-id");
    EXPECT_EQ(changed["updates"]["check"], 0);  // ENABLE_CHECK_UPDATES "0" follows the settings
    // Re-signing replaces the embedded "old" signature and appends the new one after the other
    // members.
    EXPECT_EQ(Keys(changed).back(), "signature");
    EXPECT_NE(changed["signature"], "old");

    Services().originDownloadParams = [] {
      return std::map<std::u16string, std::u16string>{{u"uid", u"42"}};
    };
    auto properties = Options::Instance().GetModuleProperties();
    properties[u"main"][u"ENABLE_CHECK_UPDATES"] = u"";  // anything but "0" is on
    Options::Instance().SetModuleProperties(std::move(properties));
    // The forced save picks up both the new download parameters and the changed
    // ENABLE_CHECK_UPDATES property.
    settings.SaveAppConfig(true);
    changed = ReadAppConfig()["applicationSettings"]["mutable"];
    EXPECT_EQ(changed["downloadParams"], (Json{{"uid", "42"}}));
    EXPECT_EQ(changed["updates"]["check"], 1);
  });
}

// SaveAppConfigOnUpdate writes nothing in extra modes ExtraNone, 1 and 7; in Update mode it writes
// the file and restarts three services.
TEST_F(AppConfigTest, UpdateSavesOncePerProcessAndRestartsServices) {
  const Json embedded = BaseSettings();
  for (const auto mode : {ExtraNone, static_cast<ExtraMode_t>(1), static_cast<ExtraMode_t>(7)}) {
    InChildProcess([&] {
      Start(u"", SignedText(embedded));
      Options::Instance().SetExtraMode(mode);
      InstallerSettingsImpl::Instance().SaveAppConfigOnUpdate(false);
      EXPECT_FALSE(std::filesystem::exists(AppConfigFile()));
    });
  }
  InChildProcess([&] {
    Start(u"", SignedText(embedded));
    std::vector<std::u16string> restarted;
    Services().restartServiceIfRunning = [&](const std::u16string& name) {
      restarted.push_back(name);
      // A throw for the first service shows that one failed restart does not stop the others,
      // since all three names are still recorded.
      if (name == u"PDF Parvantel 9") throw std::runtime_error("not installed");
    };
    Options::Instance().SetExtraMode(Update);
    InstallerSettingsImpl::Instance().SaveAppConfigOnUpdate(false);
    EXPECT_TRUE(std::filesystem::exists(AppConfigFile()));
    // After the file is deleted, a second call in the same process does not write it again,
    // because the save happens once per process.
    std::filesystem::remove(AppConfigFile());
    InstallerSettingsImpl::Instance().SaveAppConfigOnUpdate(false);
    EXPECT_FALSE(std::filesystem::exists(AppConfigFile()));
    EXPECT_EQ(restarted, (std::vector<std::u16string>{u"PDF Parvantel 9", u"PDF Parvantel 9 Update Service",
                                                      u"PDF Parvantel 9 Vivizir"}));
  });
}

}  // namespace
}  // namespace ZundInstaller
