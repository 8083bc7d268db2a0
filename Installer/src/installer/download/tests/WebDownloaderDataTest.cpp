/*
 * Tests WebDownloaderDataImpl against a provisioned machine. The first run builds the origin set
 * and stores it signed in the installer registry's "Common data" value, and a later run reads it
 * back. Stored bytes that fail to parse or verify are dropped. The "Links" key overrides both
 * stored and resource values. params is rewritten for the config and installation ids, and lookups
 * fall back from origin to current. Each test begins with nothing stored, as the first assertions
 * check.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/download/InstallerRegistry.h"
#include "Installer/src/installer/download/WebDownloaderDataImpl.h"
#include "Installer/src/installer/download/tests/DownloadTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "tests/support/log_counter.h"

namespace ZundInstaller::Testing {
namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;
// Copying into a vector keeps the iteration order, so comparisons check order as well as content.
Entries EntriesOf(const DownloadArguments& arguments) { return Entries(arguments.begin(), arguments.end()); }

// Gives "" when the value is absent; the load's result is not checked.
std::string CommonData() {
  std::string bytes;
  LoadInstallerRegistryBinary(u"Common data", bytes);
  return bytes;
}

// The "Links" key lies in the native (64-bit) view, where the installer reads it.
void SetLink(const std::u16string& name, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PDF Parvantel 9\\Links", 0, nullptr, 0,
                            KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            0);
  // The size counts the terminating null as well as the characters.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes), 0);
  RegCloseKey(key);
}

// Construction alone stores nothing. The origin set gains contact_email and country_iso2, with
// "DE" from the location service. params gains "mkey2=I-1" from the installation id, and the
// statistics step runs once. Saving writes compact JSON: the six entries plus a trailing
// "signature", seven members in all.
TEST_F(DownloadParamsTest, FirstRunStoresTheOriginSetThatTheNextRunReadsBack) {
  WebDownloaderDataImpl first(Services());
  const Entries expected = {{u"contact_email", u"support@tarnwick.example"},
                            {u"country_iso2", u"DE"},
                            {u"DOWNLOAD_LINK", u"files.example/"},
                            {u"params", u"uid=17&wid=42&mkey2=I-1"},
                            {u"redirector_link", u"https://go.example/redirect/"},
                            {u"uid", u"17"}};
  EXPECT_EQ(EntriesOf(first.OriginDownloadParams()), expected);
  EXPECT_EQ(first.CurrentDownloadParams().at(u"params"), u"uid=17&wid=42&mkey2=I-1");
  EXPECT_EQ(statParamsSteps, 1);
  EXPECT_EQ(CommonData(), "");

  first.SaveOriginDownloaderParams();
  const std::string stored = CommonData();
  const auto document = nlohmann::ordered_json::parse(stored);
  EXPECT_EQ(stored, document.dump());  // compact
  EXPECT_EQ(document.size(), 7u);
  EXPECT_EQ(std::prev(document.end()).key(), "signature");
  EXPECT_EQ(document["DOWNLOAD_LINK"], "files.example/");

  // Another installer on the machine: the stored values count, its own download base too.
  DownloadArguments other = {{u"download_link", u"mirror.example/"}, {u"params", u"uid=99"}, {u"uid", u"99"}};
  // With no location known, the second run's "DE" can only come from the stored data.
  location.reset();
  WebDownloaderDataImpl second(Services(other));
  const DownloadArguments origin = second.OriginDownloadParams();
  EXPECT_EQ(origin.at(u"uid"), u"17");
  EXPECT_EQ(origin.at(u"country_iso2"), u"DE");
  // The key keeps its stored spelling, while the value is the running installer's own download
  // base; either spelling finds it.
  EXPECT_EQ(origin.find(u"download_link")->first, u"DOWNLOAD_LINK");
  EXPECT_EQ(origin.at(u"download_link"), u"mirror.example/");
  EXPECT_EQ(second.GetValueByParamName(u"DOWNLOAD_LINK"), u"mirror.example/");
  second.SaveOriginDownloaderParams();
  EXPECT_EQ(nlohmann::json::parse(CommonData())["DOWNLOAD_LINK"], "mirror.example/");

  // Same base: nothing new to store.
  WebDownloaderDataImpl third(Services(other));
  // The base is unchanged, so saving leaves the stored bytes as they were.
  const std::string before = CommonData();
  third.SaveOriginDownloaderParams();
  EXPECT_EQ(CommonData(), before);
}

TEST_F(DownloadParamsTest, BadStoredValuesGiveNothingAndNoCrash) {
  std::string tampered;
  {
    WebDownloaderDataImpl first(Services());
    first.SaveOriginDownloaderParams();
    tampered = CommonData();
  }
  // Changing a signed value breaks the signature without breaking the JSON.
  tampered.replace(tampered.find("uid=17"), 6, "uid=18");
  std::string truncatedSignature = tampered;
  truncatedSignature.erase(truncatedSignature.rfind("==\""), 2);
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t errors;
  };
  // Signature and shape failures are dropped without an error log. Unparsable JSON and nesting 600
  // deep each log one error.
  const std::vector<Case> cases = {
      {"changed after signing", tampered, 0},
      {"truncated Base64", truncatedSignature, 0},
      {"not an object", "[\"uid\",\"17\"]", 0},
      {"a number member", R"({"uid":17,"signature":"x"})", 0},
      {"no JSON", "{\"uid\":", 1},
      {"nested too deep", std::string(600, '[') + std::string(600, ']'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveInstallerRegistryBinary(u"Common data", c.bytes));
    pv::testing::LogCounter::Instance().Reset();
    DownloadArguments resource = {{u"uid", u"5"}};
    WebDownloaderDataImpl store(Services(resource));
    // Nothing stored was taken: the origin set is the running installer's.
    EXPECT_EQ(store.OriginDownloadParams().at(u"uid"), u"5");
    EXPECT_EQ(pv::testing::LogCounter::Instance().Errors(), c.errors);
  }
}

// Links values win over the resource: "b" from the key, 3, replaces the 2 parsed from its params.
// Keys the Links key lacks still come from the resource.
TEST_F(DownloadParamsTest, LinksOverrideStoredAndResourceValues) {
  SetLink(u"params", u"a=1&b=2");
  SetLink(u"b", u"3");
  SetLink(u"redirector_link", u"https://links.example/r/");
  WebDownloaderDataImpl store(Services());
  const DownloadArguments origin = store.OriginDownloadParams();
  EXPECT_EQ(origin.at(u"params"), u"a=1&b=2&mkey2=I-1");
  EXPECT_EQ(origin.at(u"a"), u"1");
  EXPECT_EQ(origin.at(u"b"), u"3");
  EXPECT_EQ(origin.at(u"redirector_link"), u"https://links.example/r/");
  EXPECT_EQ(origin.at(u"DOWNLOAD_LINK"), u"files.example/");  // from the resource
}

// A configId pair is removed from params. An empty installation id drops an old mkey2 and adds
// none. A non-empty one replaces it with a fresh pair at the end.
TEST_F(DownloadParamsTest, ParamsRewrittenForConfigAndInstallationIds) {
  configId = u"abc";
  WebDownloaderDataImpl dropped(Services({{u"params", u"configId=ABC"}, {u"uid", u"1"}}));
  EXPECT_EQ(dropped.CurrentDownloadParams().at(u"params"), u"mkey2=I-1");

  installationId = u"";
  WebDownloaderDataImpl noId(Services({{u"params", u"uid=1&mkey2=old"}}));
  EXPECT_EQ(noId.CurrentDownloadParams().at(u"params"), u"uid=1");

  installationId = u"N";
  WebDownloaderDataImpl withId(Services({{u"params", u"uid=1&mkey2=old&wid=2"}}));
  EXPECT_EQ(withId.CurrentDownloadParams().at(u"params"), u"uid=1&wid=2&mkey2=N");
}

// A name held only in the Links key is found regardless of case, and one held only in the resource
// is found through the current set. A name found nowhere gives "" and one warning.
TEST_F(DownloadParamsTest, LookupsFallBackFromOriginToCurrent) {
  SetLink(u"only_links", u"L");
  WebDownloaderDataImpl store(Services({{u"extra", u"E"}, {u"contact_email", u"c@example"}}));
  EXPECT_EQ(store.GetValueByParamName(u"ONLY_LINKS"), u"L");
  EXPECT_EQ(store.GetValueByParamName(u"extra"), u"E");
  pv::testing::ExpectLog oneWarning(1, 0);
  EXPECT_EQ(store.GetValueByParamName(u"missing"), u"");
}

// A null service makes construction throw before anything is stored.
TEST_F(DownloadParamsTest, AnUnwiredServiceFailsLoudly) {
  WebDownloaderServices services = Services();
  services.location = nullptr;
  EXPECT_THROW(WebDownloaderDataImpl store(services), std::logic_error);
  EXPECT_EQ(CommonData(), "");
}

}  // namespace
}  // namespace ZundInstaller::Testing
