/*
 * Tests how the options store the proxy record in app_options.json under the roaming application
 * data of the machine's user, and how they read it back. It also tests how they handle partial,
 * mistyped or unreadable files, and what the HTTP settings object built by the options answers.
 * Each run goes through Start and Instance in a child process, and the parent inspects the file
 * afterwards. The HTTP settings are checked against the Verify Peer registry value, the
 * proxiesForUrl service and the proxy record that is current at the time of each call.
 */
#include <gtest/gtest.h>

#include "Installer/src/installer/options/AppOptionsFile.h"
#include "Installer/src/installer/options/OptionsImpl.h"
#include "Installer/src/installer/options/tests/OptionsTestSupport.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "tests/support/log_counter.h"
#include "win-common/src/win_exception.h"

namespace ZundInstaller::Options {
namespace {

using Testing::BaseSettings;
using Testing::SignedText;

class ProxyAndHttpTest : public Testing::OptionsMachineTest {
 protected:
  // This is the file that both GetProxyInfo and SaveProxy use for the default user on this
  // machine.
  std::filesystem::path OptionsFile() {
    return MachineRoot() / "c" / "Users" / "User" / "AppData" / "Roaming" / "PDF Parvantel 9" / "settings" /
           "app_options.json";
  }
};

TEST_F(ProxyAndHttpTest, ProxyIsSavedToTheApplicationOptionsAndReadBack) {
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    IOptions& options = Instance();
    const auto record = options.GetProxyInfo();
    EXPECT_EQ(record->server, "");
    EXPECT_FALSE(record->useProxy);
    EXPECT_FALSE(record->requiresAuthentication);
    *record = ProxyInfo{"proxy.example", "3128", "jürgen", "pässwörd", true, true};
    // The record is edited through the returned pointer, and SaveProxy then writes that same
    // record to disk.
    options.SaveProxy();
  });
  const std::string text = ReadFile(OptionsFile());
  // The file is written with CRLF line ends and four-space indentation, with keys in alphabetical
  // order and non-ASCII text stored as UTF-8 as is.
  EXPECT_EQ(text,
            "{\r\n    \"Proxy\": {\r\n        \"Proxy Server Requires Authentification\": true,\r\n"
            "        \"Use Proxy Server\": true,\r\n        \"ip\": \"proxy.example\",\r\n"
            "        \"pass\": \"pässwörd\",\r\n        \"port\": \"3128\",\r\n        \"user\": \"jürgen\"\r\n    }\r\n}");
  InChildProcess([&] {
    Start(u"/update", SignedText(BaseSettings()));  // the profile's own APPDATA: the same folder here
    const auto record = Instance().GetProxyInfo();
    EXPECT_EQ(record->server, "proxy.example");
    EXPECT_EQ(record->password, "pässwörd");
    EXPECT_TRUE(record->useProxy);
    EXPECT_TRUE(record->requiresAuthentication);
  });
}

TEST_F(ProxyAndHttpTest, PartialOrDamagedProxyRecords) {
  // Unrelated members and a Proxy record holding only an address check that reading tolerates
  // missing fields and that removal touches only one key.
  WriteFile(OptionsFile(), R"({"General": {"Application previous version": "9.0", "Keep": 1},
                             "Other": [1, 2], "Proxy": {"ip": "10.0.0.1"}})");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    IOptions& options = Instance();
    const auto record = options.GetProxyInfo();
    EXPECT_EQ(record->server, "10.0.0.1");
    // Missing fields keep their initial values: an empty port and useProxy false.
    EXPECT_EQ(record->port, "");
    EXPECT_FALSE(record->useProxy);
    options.RemovePreviousVersionFromAppSettings();
  });
  const auto document = nlohmann::json::parse(ReadFile(OptionsFile()));
  // Only "Application previous version" is removed. The rest of General and the other members are
  // kept.
  EXPECT_EQ(document, nlohmann::json::parse(R"({"General": {"Keep": 1}, "Other": [1, 2], "Proxy": {"ip": "10.0.0.1"}})"));

  // A string where a boolean is expected makes the whole record unreadable, not just that field.
  WriteFile(OptionsFile(), R"({"Proxy": {"Use Proxy Server": "true", "ip": "10.0.0.2"}})");
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    pv::testing::ExpectLog expect(0, 1);
    // The mistyped record yields an empty server and exactly the one log entry the counter
    // expects.
    EXPECT_EQ(Instance().GetProxyInfo()->server, "");
  });

  // Not JSON: nothing is read, RemovePreviousVersion writes nothing, SaveProxy writes
  // only the proxy.
  WriteFile(OptionsFile(), "{not json");
  // With a file that is not JSON, two log entries are expected across the read and the removal.
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    pv::testing::ExpectLog expect(0, 2);
    IOptions& options = Instance();
    options.RemovePreviousVersionFromAppSettings();
    // The removal does not rewrite a file it could not parse.
    EXPECT_EQ(ReadFile(OptionsFile()), "{not json");
    options.SaveProxy();
  });
  // SaveProxy replaces the unreadable file with a document that holds only the Proxy member.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(OptionsFile())).size(), 1u);
}

TEST_F(ProxyAndHttpTest, HttpSettingsAnswerFromTheOptionsRegistryAndSystem) {
  InChildProcess([&] {
    Start(u"", SignedText(BaseSettings()));
    IOptions& options = Instance();
    const auto settings = options.GetHttpSettings();
    // Each call builds a new settings object, so the two pointers differ.
    EXPECT_NE(settings, options.GetHttpSettings());
    EXPECT_EQ(settings->GetUserAgent(), "PDF Parvantel 9 Installer 9.1.59.3267");
    EXPECT_EQ(settings->GetHttpExtraString(), "");

    EXPECT_TRUE(settings->IsVerifyPeer());  // no value
    // The registry value is read on every call. Zero and -1 turn verification off, and 5 turns it
    // on.
    for (const auto& [value, verify] : std::vector<std::pair<int, bool>>{{0, false}, {5, true}, {-1, false}}) {
      RegistryWrapper::SaveIntEx(u"Software\\PDF Parvantel 9\\settings", u"Verify Peer", value,
                                 WinCommon::Registry::View64);
      EXPECT_EQ(settings->IsVerifyPeer(), verify) << value;
    }

    // Without a proxiesForUrl service, no proxies are returned.
    EXPECT_TRUE(settings->GetProxiesForUrl("https://x.example/").empty());  // no system lookup
    Services().proxiesForUrl = [](const std::u16string& url, std::vector<std::pair<std::u16string, std::uint32_t>>& out) {
      EXPECT_EQ(url, u"https://x.example/ä");
      out.emplace_back(u"proxy-ä.example", 8080);
      // The URL reaches the service as UTF-16. The entry added before the exception is still
      // returned, converted to a port and a UTF-8 host.
      throw WinCommon::Exception();  // what was found before the failure is used
    };
    EXPECT_EQ(settings->GetProxiesForUrl("https://x.example/ä"),
              (std::vector<http::ProxyEntry>{{8080, "proxy-ä.example"}}));

    *options.GetProxyInfo() = ProxyInfo{"ignored", "1", "user", "secret", false, false};
    // Credentials come from the current proxy record even though useProxy is false.
    EXPECT_EQ(settings->GetProxyCredentials({}), (http::ProxyCredentials{"user", "secret"}));
    options.SetProxyInfo(nullptr);
    // With the proxy record reset to nullptr, the credentials are empty.
    EXPECT_EQ(settings->GetProxyCredentials({}), (http::ProxyCredentials{}));
  });
}

}  // namespace
}  // namespace ZundInstaller::Options
