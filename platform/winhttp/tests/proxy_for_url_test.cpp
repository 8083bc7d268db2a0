// Proxy discovery for a URL on a machine without WPAD or a PAC host.

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/include/winhttp.h"

namespace {

class ProxyForUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Direct access with no proxy name and no flags is a combination WinHttpOpen accepts.
    session_ = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    ASSERT_NE(session_, nullptr);
    // A session that sets its timeouts proves its handle is found.
    ASSERT_TRUE(WinHttpSetTimeouts(session_, 10000, 10000, 5000, 5000));
  }
  // Closing in TearDown checks that the handle stayed valid through every call in the test.
  void TearDown() override { EXPECT_TRUE(WinHttpCloseHandle(session_)); }

  // Detection kinds are filled in whenever the detect flag is set, because zero kinds would be
  // refused before discovery runs. The call must fail, and the returned last error is what each
  // test checks.
  DWORD Discover(const char16_t* url, DWORD flags, const char16_t* script = nullptr) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = flags;
    if ((flags & WINHTTP_AUTOPROXY_AUTO_DETECT) != 0) {
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.lpszAutoConfigUrl = script;
    WINHTTP_PROXY_INFO info{};
    // Never dereferenced; it is compared afterwards to show the function did not write to it.
    info.lpszProxy = reinterpret_cast<LPWSTR>(1);  // untouched on failure
    const BOOL found = WinHttpGetProxyForUrl(session_, url, &options, &info);
    const DWORD error = GetLastError();
    EXPECT_FALSE(found);
    EXPECT_EQ(info.lpszProxy, reinterpret_cast<LPWSTR>(1));
    return error;
  }

  HINTERNET session_ = nullptr;
};

TEST_F(ProxyForUrl, DiscoveryFailsAsOnAMachineWithoutWpad) {
  const char16_t* url = u"https://updates.example.com/api/v1/products/info";
  // With no script to fall back on, detection failing ends the call.
  EXPECT_EQ(Discover(url, WINHTTP_AUTOPROXY_AUTO_DETECT), ERROR_WINHTTP_AUTODETECTION_FAILED);
  // A valid script URL gets as far as running the script, which is not supported.
  EXPECT_EQ(Discover(url, WINHTTP_AUTOPROXY_CONFIG_URL, u"http://config.example/proxy.pac"), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(
      Discover(url, WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL, u"http://config.example/proxy.pac"),
      ERROR_NOT_SUPPORTED);  // detection fails, the script is next
  // "proxy.pac" has no "://", so the script URL is refused as undownloadable.
  EXPECT_EQ(Discover(url, WINHTTP_AUTOPROXY_CONFIG_URL, u"proxy.pac"), ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT);
  // The session outlives a failed detection.
  EXPECT_EQ(Discover(url, WINHTTP_AUTOPROXY_AUTO_DETECT), ERROR_WINHTTP_AUTODETECTION_FAILED);
}

TEST_F(ProxyForUrl, Refusals) {
  struct {
    const char16_t* url;
    DWORD flags;
    const char16_t* script;
    DWORD error;
  } const cases[] = {
      {u"ftp://files.example/", WINHTTP_AUTOPROXY_AUTO_DETECT, nullptr, ERROR_WINHTTP_UNRECOGNIZED_SCHEME},
      {u"updates.example.com", WINHTTP_AUTOPROXY_AUTO_DETECT, nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"http://", WINHTTP_AUTOPROXY_AUTO_DETECT, nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"http://a.example/", 0, nullptr, ERROR_INVALID_PARAMETER},
      {u"http://a.example/", 0x100, nullptr, ERROR_INVALID_PARAMETER},
      {u"http://a.example/", WINHTTP_AUTOPROXY_CONFIG_URL, nullptr, ERROR_INVALID_PARAMETER},
  };
  // The scheme and URL cases fail at CheckUrl; flags 0 and 0x100, and CONFIG_URL with no script,
  // fail the option checks before the URL is looked at.
  for (const auto& c : cases) EXPECT_EQ(Discover(c.url, c.flags, c.script), c.error);

  // Built by hand, because Discover would fill in the detection kinds that this case leaves out.
  WINHTTP_AUTOPROXY_OPTIONS no_detection_kind{};
  no_detection_kind.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
  WINHTTP_PROXY_INFO info{};
  EXPECT_FALSE(WinHttpGetProxyForUrl(session_, u"http://a.example/", &no_detection_kind, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(
      WinHttpGetProxyForUrl(reinterpret_cast<HINTERNET>(0x1234), u"http://a.example/", &no_detection_kind, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // -2 is below the lowest allowed timeout, -1.
  EXPECT_FALSE(WinHttpSetTimeouts(session_, -2, 0, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinHttpSessions, OpenAndClose) {
  // A named proxy with no name is refused.
  EXPECT_EQ(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Any nonzero flag is refused, the async flag included.
  EXPECT_EQ(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0x10000000 /* async */), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  HINTERNET named = WinHttpOpen(u"agent", WINHTTP_ACCESS_TYPE_NAMED_PROXY, u"proxy:8080", nullptr, 0);
  ASSERT_NE(named, nullptr);
  EXPECT_TRUE(WinHttpCloseHandle(named));
  // The first close erased the handle, so the second close finds nothing.
  EXPECT_FALSE(WinHttpCloseHandle(named));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A closed handle is unknown to every call, not only to close.
  EXPECT_FALSE(WinHttpSetTimeouts(named, 1, 1, 1, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
