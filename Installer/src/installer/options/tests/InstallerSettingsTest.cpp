/*
 * Tests how InstallerSettingsImpl loads the signed embedded settings, checks them with a validator
 * and answers questions from them. It also tests how an app config file stored by an earlier
 * installation is merged into the mutable part. The fixture writes that stored file signed the
 * same way the installer signs it, and can change a member after signing. Each test writes its
 * files first and then starts a fresh child process, so the singleton reads them when it is first
 * used.
 */
#include "Installer/src/installer/options/InstallerSettingsImpl.h"

#include <atomic>

#include <gtest/gtest.h>

#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller {
namespace {

using Testing::BaseSettings;
using Testing::Json;
using Testing::SignedText;

class InstallerSettingsTest : public Testing::OptionsMachineTest {
 protected:
  // An app-config.json as an earlier installation left it: the embedded application
  // settings with `mutableChanges`, signed as the installer signs it.
  void StoreAppConfig(const Json& immutable, Json mutablePart, bool tamper = false) {
    JsonSettingsManager manager;
    Json signedImmutable = immutable;
    // The two parts are signed with different keys, the same pairing the installer checks when it
    // reads the file back.
    manager.Sign(signedImmutable, Testing::PublicKeyOf(Keys::SettingsImmutableKey));
    manager.Sign(mutablePart, Base64Decode(Keys::InstallerPublicKey));
    // The change comes after signing, so the stored signature no longer matches the mutable part.
    if (tamper) mutablePart["appTrack"] = 7;
    Json stored = {{"applicationSettings", {{"immutable", signedImmutable}, {"mutable", mutablePart}}}};
    // Tab indentation at depth one, the layout the installer itself writes.
    WriteFile(AppConfigFile(), stored.dump(1, '\t'));
  }
};

TEST_F(InstallerSettingsTest, ServiceRunsReadNoSettings) {
  // Under these service switches the settings resource is never read, as the zero read count
  // shows, so every query returns its default.
  for (const std::u16string arguments : {u"-build", u"/regserver", u"/unregserver"}) {
    InChildProcess([&] {
      Start(arguments, SignedText(BaseSettings()));
      std::atomic<int> reads{0};
      Services().settingsResource = [&](int) {
        ++reads;
        return std::string();
      };
      auto& settings = InstallerSettingsImpl::Instance();
      EXPECT_FALSE(settings.IsValid());
      EXPECT_EQ(settings.GetShowFlags(), 0u);
      EXPECT_FALSE(settings.IsBusinessModelB2B());
      EXPECT_TRUE(static_cast<InstallerSettingsImpl&>(settings).Document().is_null());
      EXPECT_EQ(reads.load(), 0);
    });
  }
}

TEST_F(InstallerSettingsTest, VerifiedSettingsAnswerTheirQuestions) {
  InChildProcess([&] {
    Json document = BaseSettings();
    // terminalServer, emailCollection and sourcePriorityForMSIs are set on top of BaseSettings so
    // each query has a non-default answer.
    document["applicationSettings"]["immutable"]["terminalServer"] = 1;
    document["installerSettings"]["show"]["window"]["emailCollection"] = 1;
    document["installerSettings"]["updates"]["sourcePriorityForMSIs"] = "fileSystem";
    Start(u"/quiet", SignedText(document));
    auto& settings = InstallerSettingsImpl::Instance();
    EXPECT_TRUE(settings.IsValid());
    EXPECT_EQ(settings.GetConfigId(), u"B2C-STANDARD-0001");
    EXPECT_EQ(settings.GetProductName(), u"PDF Parvantel 9");
    EXPECT_FALSE(settings.IsBusinessModelB2B());
    EXPECT_TRUE(settings.IsTerminalServer());
    // /quiet drops the thank-you page only.
    EXPECT_EQ(settings.GetShowFlags(), static_cast<std::uint32_t>(InstallCompletePopup | EmailCollectionWindow));
    EXPECT_EQ(settings.GetSourcePriorityForMSIs(), static_cast<std::uint32_t>(FileSystem));
    EXPECT_TRUE(settings.IsUpdateOnStartUp());
    EXPECT_TRUE(settings.IsInstallViewCancelHidden());
    EXPECT_FALSE(settings.IsConfigChanged());
  });
}

// A flag is on only when its value is the integer 1: true and "1" leave everything off. Cancel
// counts as hidden only when it is listed for installView, not otherView.
TEST_F(InstallerSettingsTest, FlagsAreTheIntegerOneOnly) {
  InChildProcess([&] {
    Json document = BaseSettings();
    auto& installer = document["installerSettings"];
    installer["show"]["popup"]["installComplete"] = true;
    installer["show"]["page"]["thankYou"] = "1";
    installer["updates"]["triggers"]["installer"]["onStartUp"] = true;
    installer["ui"]["hide"]["buttons"] = Json::array({{{"name", "next"}, {"view", "installView"}},
                                                      {{"name", "cancel"}, {"view", "otherView"}}});
    document["applicationSettings"]["immutable"]["businessModel"] = "B2B";
    Start(u"", SignedText(document));
    auto& settings = InstallerSettingsImpl::Instance();
    EXPECT_TRUE(settings.IsValid());
    EXPECT_EQ(settings.GetShowFlags(), 0u);
    EXPECT_FALSE(settings.IsUpdateOnStartUp());
    EXPECT_FALSE(settings.IsInstallViewCancelHidden());
    EXPECT_FALSE(settings.IsBusinessModelB2B());  // exact comparison
  });
}

TEST_F(InstallerSettingsTest, DamagedEmbeddedSettingsAreNotValid) {
  struct Case {
    const char* name;
    std::string text;
    std::string validator;
    std::size_t errors;
  };
  Json tampered = Json::parse(SignedText(BaseSettings()));
  tampered["installerSettings"]["runApplication"] = 0;
  Json schemaBreaking = BaseSettings();
  schemaBreaking["installerSettings"]["downloadMode"] = "sideways";
  const std::string fixtureValidator =
      Testing::SourceText("Installer/src/installer/settings/tests/fixtures/validator.json");
  // Tampering after signing, a missing signature, a schema violation and a missing validator all
  // make the settings invalid without logging; only text that fails to parse logs errors.
  const std::vector<Case> cases = {
      {"tampered", tampered.dump(), Testing::kAcceptingValidator, 0},
      {"unsigned", BaseSettings().dump(), Testing::kAcceptingValidator, 0},
      {"schema", SignedText(schemaBreaking), fixtureValidator, 0},
      {"no validator", SignedText(BaseSettings()), "", 0},
      {"not json", "{\"applicationSettings\": ", Testing::kAcceptingValidator, 1},
  };
  for (const auto& c : cases) {
    InChildProcess([&] {
      Start(u"", c.text, c.validator);
      pv::testing::ExpectLog expect(c.errors, c.errors);  // a parse failure also hides the configId
      auto& settings = InstallerSettingsImpl::Instance();
      EXPECT_FALSE(settings.IsValid()) << c.name;
      EXPECT_EQ(settings.GetShowFlags(), 0u) << c.name;
    });
  }
}

// configId is compared ignoring letter case. Stored values override the embedded ones, unknown
// members and the signature are dropped, and the embedded configId is kept.
TEST_F(InstallerSettingsTest, StoredAppConfigOfTheSameConfigurationIsMerged) {
  const Json embedded = BaseSettings();
  Json immutable = embedded["applicationSettings"]["immutable"];
  immutable["configId"] = "b2c-standard-0001";  // letter case does not matter
  Json stored = embedded["applicationSettings"]["mutable"];
  stored["appTrack"] = 0;
  stored["installationID"] = "11111111-2222-3333-4444-555555555555";
  stored["downloadParams"] = {{"uid", "abc"}};
  stored["unknownMember"] = 1;
  StoreAppConfig(immutable, stored);
  InChildProcess([&] {
    Start(u"", SignedText(embedded));
    auto& settings = static_cast<InstallerSettingsImpl&>(InstallerSettingsImpl::Instance());
    const Json& merged = settings.Document()["applicationSettings"]["mutable"];
    EXPECT_FALSE(settings.IsConfigChanged());
    EXPECT_EQ(merged["appTrack"], 0);
    EXPECT_EQ(merged["installationID"], "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(merged["downloadParams"]["uid"], "abc");
    EXPECT_FALSE(merged.contains("unknownMember"));
    EXPECT_FALSE(merged.contains("signature"));
    EXPECT_EQ(settings.Document()["applicationSettings"]["immutable"]["configId"], "B2C-STANDARD-0001");
  });
}

// With a different configId, only the stored installationID is taken over; appTrack keeps its
// embedded value, and the configuration counts as changed.
TEST_F(InstallerSettingsTest, StoredAppConfigOfAnotherConfigurationGivesOnlyItsIdentity) {
  const Json embedded = BaseSettings();
  Json immutable = embedded["applicationSettings"]["immutable"];
  immutable["configId"] = "B2B-OTHER-0002";
  Json stored = embedded["applicationSettings"]["mutable"];
  stored["appTrack"] = 0;
  stored["installationID"] = "11111111-2222-3333-4444-555555555555";
  StoreAppConfig(immutable, stored);
  InChildProcess([&] {
    Start(u"", SignedText(embedded));
    auto& settings = static_cast<InstallerSettingsImpl&>(InstallerSettingsImpl::Instance());
    const Json& merged = settings.Document()["applicationSettings"]["mutable"];
    EXPECT_TRUE(settings.IsConfigChanged());
    EXPECT_EQ(merged["appTrack"], 1);
    EXPECT_EQ(merged["installationID"], "11111111-2222-3333-4444-555555555555");
  });
}

// A stored file whose signature fails is ignored without an error. Each malformed file is ignored
// with exactly one logged error, and the embedded settings stay valid either way.
TEST_F(InstallerSettingsTest, TamperedOrMalformedAppConfigContributesNothing) {
  const Json embedded = BaseSettings();
  Json stored = embedded["applicationSettings"]["mutable"];
  stored["appTrack"] = 0;
  stored["installationID"] = "11111111-2222-3333-4444-555555555555";
  StoreAppConfig(embedded["applicationSettings"]["immutable"], stored, /*tamper=*/true);
  const auto check = [&](std::size_t errors) {
    InChildProcess([&] {
      Start(u"", SignedText(embedded));
      pv::testing::ExpectLog expect(0, errors);
      auto& settings = static_cast<InstallerSettingsImpl&>(InstallerSettingsImpl::Instance());
      EXPECT_TRUE(settings.IsValid());
      const Json& merged = settings.Document()["applicationSettings"]["mutable"];
      EXPECT_EQ(merged["appTrack"], 1);
      EXPECT_FALSE(merged.contains("installationID"));
    });
  };
  check(0);
  const std::vector<std::string> malformed = {"{\"applicationSettings\": {", "[1, 2]",
                                              "{\"applicationSettings\": \"x\"}",
                                              std::string(100000, '[') + std::string(100000, ']')};
  for (const auto& text : malformed) {
    WriteFile(AppConfigFile(), text);
    check(1);
  }
}

}  // namespace
}  // namespace ZundInstaller
