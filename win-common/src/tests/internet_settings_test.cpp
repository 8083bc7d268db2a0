/*
 * Tests InternetSettings' proxy lookup on a provisioned machine. Each case writes a ProxyEnable
 * flag and a ProxyServer string under the user's Internet Settings key, then builds a fresh
 * InternetSettings and compares the host and port list it picks for a URL. An unconfigured machine
 * yields an empty list, and a failed automatic detection raises every time. GetScheme takes the
 * text before "://" or falls back to http.
 */
#include "win-common/src/internet_settings.h"

#include <string>
#include <vector>

#include "win-common/src/tests/machine_fixture.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

constexpr char16_t kInternetSettings[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Only host and port are kept, so whole lists compare with == in one expectation.
struct Entry {
  std::u16string host;
  int port;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const ProxyList& list) {
  std::vector<Entry> entries;
  for (const ProxyServer& server : list) entries.push_back({server.host, server.port});
  return entries;
}

class InternetSettingsTest : public Testing::MachineTest {
 protected:
  // The ProxyServer size is in bytes and includes the terminating NUL, so "C:3128" stores 7 units,
  // or 14 bytes.
  void ConfigureStaticProxy(const std::u16string& proxy) {
    const DWORD enable = 1;
    Testing::WriteRaw(HKEY_CURRENT_USER, kInternetSettings, u"ProxyEnable", REG_DWORD, &enable, sizeof enable);
    Testing::WriteRaw(HKEY_CURRENT_USER, kInternetSettings, u"ProxyServer", REG_SZ, proxy.c_str(),
                      static_cast<DWORD>((proxy.size() + 1) * sizeof(char16_t)));
  }
};

// The user never saved settings, so automatic detection is on as well: it finds nothing on
// this machine and only the static proxies remain.
TEST_F(InternetSettingsTest, StaticProxiesForTheSchemeOfTheUrl) {
  struct Case {
    const char16_t* proxy;
    const char16_t* url;
    std::vector<Entry> expected;
  };
  // -1 appears where the port is absent or unparsable, as with "proxyhost", "F:abc" and the
  // overlong "G:123456789012", while "H:-5x" keeps its leading -5. An empty entry after a trailing
  // ";" stays in the list, but an empty one between ";;" does not.
  const Case cases[] = {
      {u"http=A:8080;https=B:8443", u"https://example.test/x", {{u"B", 8443}}},
      {u"http=A:8080;https=B:8443", u"example.test/x", {{u"A", 8080}}},
      {u"C:3128", u"https://example.test/", {{u"C", 3128}}},
      {u"HTTP=A:80", u"http://example.test/", {}},
      {u"A:80;", u"http://example.test/", {{u"A", 80}, {u"", -1}}},
      {u"A:80;;B:81", u"http://example.test/", {{u"A", 80}, {u"B", 81}}},
      {u"socks=D:1080 https=B:1", u"http://example.test/", {}},
      {u"http=http://E:8080\tF:abc", u"http://example.test/", {{u"E", 8080}, {u"F", -1}}},
      {u"G:123456789012", u"http://example.test/", {{u"G", -1}}},
      {u"H:-5x", u"http://example.test/", {{u"H", -5}}},
      {u"proxyhost", u"http://example.test/", {{u"proxyhost", -1}}},
  };
  for (const Case& c : cases) {
    ConfigureStaticProxy(c.proxy);
    InternetSettings settings;
    ProxyList list;
    settings.GetProxyListForURL(c.url, &list);
    EXPECT_EQ(Entries(list), c.expected) << std::string(c.proxy, c.proxy + std::char_traits<char16_t>::length(c.proxy));
  }
}

TEST_F(InternetSettingsTest, NoProxyConfiguredGivesAnEmptyList) {
  InternetSettings settings;
  ProxyList list;
  settings.GetProxyListForURL(u"https://example.test/", &list);
  EXPECT_TRUE(list.empty());
}

TEST_F(InternetSettingsTest, FailedDetectionRaisesOnEveryAttempt) {
  InternetSettings settings;
  ProxyList list;
  // Two rounds: the failure must repeat on the second attempt, not happen only once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(settings.ResolveAutoProxyForURL(u"http://example.test/", true, nullptr, &list), WinException);
  }
  EXPECT_TRUE(list.empty());
}

TEST(ProxyScheme, IsWhatComesBeforeTheSchemeMark) {
  EXPECT_EQ(InternetSettings::GetScheme(u"HTTPS://x"), u"HTTPS");
  // Without "://" the scheme is http.
  EXPECT_EQ(InternetSettings::GetScheme(u"x/y"), u"http");
  EXPECT_EQ(InternetSettings::GetScheme(u"ftp://a://b"), u"ftp");
}

}  // namespace
}  // namespace WinCommon
