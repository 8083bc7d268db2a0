// The setup program's configuration resources, as an executable built with them reads
// them: this test executable carries them itself, and so does the resource tool.

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/settings/Base64.h"
#include "Installer/src/installer/settings/InstallerKeys.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/ResourceReader.h"
#include "Installer/src/installer/settings/tests/embedded/EmbeddedTestSupport.h"
#include "platform/include/kernel32.h"
#include "platform/machine/text.h"

namespace ZundInstaller::Testing {
namespace {

using ::testing::ElementsAre;

// GetModuleHandleW with a null name returns the handle of the running executable's own image,
// which is where the build placed these resources.
HMODULE Self() { return GetModuleHandleW(nullptr); }

// Each packed document must equal, byte for byte, the file the build wrote, so any change made
// while packing fails here.
TEST(EmbeddedResources, TheRunningExecutableCarriesTheBuiltDocuments) {
  const std::string settings = GetSettingsResource(Self());
  // ASSERT stops the test when the settings resource is missing, because the comparisons that
  // follow would then only be comparing empty text.
  ASSERT_FALSE(settings.empty());
  EXPECT_EQ(settings, SignedSettingsText());
  EXPECT_EQ(ReadResourceText(Self(), SettingsValidatorResourceId, SettingsResourceType),
            ReadFile(BuiltResource("settings/validator.json")));
  EXPECT_EQ(GetFeatureModulesResource(Self()), ReadFile(BuiltResource("settings/feature-modules.json")));
  EXPECT_EQ(ReadResourceText(Self(), DownloadParamsResourceId, DownloadResourceType),
            ReadFile(BuiltResource("download/download-params.json")));
  // The resource table spells the types in upper case; lookups ignore case.
  EXPECT_EQ(ReadResourceText(Self(), SettingsDocumentResourceId, u"SETTINGS"), settings);
  // A null module also reads from the running executable, and the mixed-case type "Settings" still
  // finds the same document.
  EXPECT_EQ(ReadResourceText(nullptr, SettingsDocumentResourceId, u"Settings"), settings);
}

// A failed lookup returns empty text instead of an error: here 4242 has no settings resource.
TEST(EmbeddedResources, MissingResourcesReadAsEmptyText) {
  EXPECT_EQ(ReadResourceText(Self(), 4242, SettingsResourceType), "");
  // A type that does not exist gives empty text.
  EXPECT_EQ(ReadResourceText(Self(), SettingsDocumentResourceId, u"NO-SUCH-TYPE"), "");
  // The settings document's id exists only under the settings type, so looking it up under the
  // download type finds nothing: an id is matched together with its type.
  EXPECT_EQ(ReadResourceText(Self(), SettingsDocumentResourceId, DownloadResourceType), "");
}

TEST(EmbeddedResources, ShippedSettingsAreSignedAtBuildAndPassTheShippedValidator) {
  const auto document = nlohmann::json::parse(GetSettingsResource(Self()));
  JsonSettingsManagerImpl store;
  // Both keys are decoded from Base64 before use: the first checks the immutable part and the
  // second checks the whole document.
  EXPECT_TRUE(store.VerifyAll(document, Base64Decode(Keys::SettingsImmutableKey), Base64Decode(Keys::SettingsDocumentKey)));
  // An empty error list shows that both signature checks passed without recording any message.
  EXPECT_THAT(store.m_errors, ElementsAre());
  // The immutable part carries its own signature string, separate from the document's top-level
  // one.
  EXPECT_TRUE(document["applicationSettings"]["immutable"]["signature"].is_string());

  // The default store validates against settings 10007 of this executable.
  EXPECT_TRUE(store.ValidateInstallerSettings(document));
  // Validation succeeds but still records warnings, one for each shipped member the validator does
  // not describe. ElementsAre requires exactly these six, in this order.
  EXPECT_THAT(store.m_errors,
              ElementsAre("Warning. Unknown value \"installerSettings.embedded\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.drives\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.send\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.sharepoint\" ",
                          "Warning. Unknown value \"installerSettings.show.window.chrome_offer\" ",
                          "Warning. Unknown value \"installerSettings.show.window.chrome_offer_partner_id\" "));
}

TEST(EmbeddedResources, ShippedSettingsCarryTheMembersTheInstallerReads) {
  const auto document = nlohmann::json::parse(GetSettingsResource(Self()));
  const auto& immutable = document.at("applicationSettings").at("immutable");
  EXPECT_TRUE(immutable.at("configId").is_string());
  EXPECT_TRUE(immutable.at("businessModel").is_string());
  const auto& mutablePart = document.at("applicationSettings").at("mutable");
  // is_number_integer is false for JSON true and false, so these flags must be stored as numbers
  // such as 0 or 1.
  for (const char* flag : {"miniMessenger", "appTrack", "hibernateOnClose", "notificationSystem"}) {
    EXPECT_TRUE(mutablePart.at(flag).is_number_integer()) << flag;
  }
  // The member must be present, because at() throws on a missing key, and its value must be null.
  EXPECT_TRUE(mutablePart.at("downloadParams").is_null());
  EXPECT_TRUE(document.at("config").is_object());
  EXPECT_TRUE(document.at("signature").is_string());
}

TEST(EmbeddedResources, ShippedDownloadParametersHaveTheirFourStrings) {
  const DownloadArguments arguments = GetDownloadArguments(Self());
  ASSERT_EQ(arguments.size(), 4u);
  // The lower-case key finds the entry stored as DOWNLOAD_LINK because the map compares keys
  // without ASCII case. begin() shows the stored spelling, which also sorts first.
  const std::u16string base = arguments.at(u"download_link");  // spelled DOWNLOAD_LINK
  EXPECT_EQ(arguments.begin()->first, u"DOWNLOAD_LINK");
  EXPECT_EQ(base.back(), u'/');
  // The base link is a host and path with no scheme. For example, "files.example/" passes both
  // checks.
  EXPECT_EQ(base.find(u"://"), std::u16string::npos);
  const std::u16string redirector = arguments.at(u"redirector_link");
  EXPECT_EQ(redirector.rfind(u"https://", 0), 0u);
  EXPECT_TRUE(redirector.ends_with(u"/redirect/"));
  // params is built from uid. For a uid of "5", params must be "uid=5&wid=42".
  EXPECT_EQ(arguments.at(u"params"), u"uid=" + arguments.at(u"uid") + u"&wid=42");
}

TEST(EmbeddedResources, FeatureTableNamesModulesOfTheCatalogue) {
  const auto table = nlohmann::json::parse(GetFeatureModulesResource(Self()));
  const nlohmann::json expected = {{"forms", "edit"},   {"insert", "edit"}, {"review", "edit"},
                                   {"secure", "edit"},  {"create", "main"}, {"convert", "main"}};
  // json objects compare by content, so the written order of the members in the table does not
  // matter.
  EXPECT_EQ(table, expected);
  for (const auto& [feature, module] : table.items()) {
    // Each module name, converted to UTF-16, must have a nonzero flag in the catalogue. A feature
    // that names an unknown module fails, and the feature's name is printed.
    EXPECT_NE(GetModuleFlagById(pv::platform::ToUtf16(module.get<std::string>())), 0u) << feature;
  }
}

TEST(EmbeddedResources, ProductVersionOfTheBuiltExecutable) {
  // Built with file version 9.1.0.7 and product version 9.1.59.3267: the product one counts.
  std::u16string path(MAX_PATH, u'\0');
  // GetModuleFileNameW returns the number of characters it copied, so resizing to that count drops
  // the unused null padding.
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  EXPECT_EQ(GetFileProductVersion(path), (Version{9, 1, 59, 3267}));
}

class EmbeddedResourcesInProgram : public EmbeddedSettingsTest {};

TEST_F(EmbeddedResourcesInProgram, AnotherBuiltProgramReadsTheSameResources) {
  // The resource tool, copied into the machine root as setup.exe, prints its resources as JSON
  // when run with --print. Its output is shown if the exit code is not 0.
  const ProgramRun run = RunProgram(InstallTool(), {"--print"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto printed = nlohmann::json::parse(run.output);
  EXPECT_EQ(printed["settings"], SignedSettingsText());
  EXPECT_EQ(printed["validator"], ReadFile(BuiltResource("settings/validator.json")));
  EXPECT_EQ(printed["features"], ReadFile(BuiltResource("settings/feature-modules.json")));
  // The download values are printed as [name, value] pairs in map order, so the first pair's name
  // is DOWNLOAD_LINK.
  EXPECT_EQ(printed["download"].size(), 4u);
  EXPECT_EQ(printed["download"][0][0], "DOWNLOAD_LINK");
}

}  // namespace
}  // namespace ZundInstaller::Testing
