// The user's proxy configuration as the registry's Internet Settings give it.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/advapi32/registry_provision.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/winhttp.h"
#include "platform/machine/provision.h"
#include "tests/support/machine_root.h"

namespace {

// This is the same path the implementation reads, so values written here are the ones it sees.
constexpr const char16_t* kInternetSettings = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

struct Config {
  bool auto_detect;
  std::optional<std::u16string> auto_config_url;
  std::optional<std::u16string> proxy;
  std::optional<std::u16string> bypass;
};

// The copy is taken before GlobalFree; the expected nullptr return shows the pointer was
// GlobalAlloc memory that the caller owns.
std::optional<std::u16string> Take(LPWSTR text) {
  if (text == nullptr) return std::nullopt;
  std::u16string copy(text);
  EXPECT_EQ(GlobalFree(text), nullptr);  // the caller's memory
  return copy;
}

class ProxyConfig : public pv::testing::MachineRootTest {
 protected:
  void SetUp() override {
    pv::platform::ProvisionMachineFolders(MachineRoot());
    pv::platform::ProvisionRegistry(MachineRoot());
  }

  // RegCreateKeyExW opens the key or creates it; the caller must close the returned key.
  static HKEY Settings(const char16_t* sub_key = nullptr) {
    std::u16string path = kInternetSettings;
    if (sub_key != nullptr) path += std::u16string(u"\\") + sub_key;
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  static void SetText(const char16_t* name, const std::u16string& text) {
    HKEY key = Settings();
    // The size counts the terminator, which Key::Text later strips.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  static void SetDword(const char16_t* name, DWORD value) {
    HKEY key = Settings();
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // The connection settings blob with `flags` (PROXY_TYPE_*) at offset 8, or cut short.
  static void SetBlob(DWORD flags, std::size_t size = 56) {
    // The blob is built at full size so the flags land at offset 8. A smaller `size` then cuts
    // them off, so the blob is too short to be read.
    std::vector<BYTE> blob(56, 0);
    blob[0] = 0x46;
    std::memcpy(blob.data() + 8, &flags, sizeof flags);
    blob.resize(size);
    HKEY key = Settings(u"Connections");
    RegSetValueExW(key, u"DefaultConnectionSettings", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
    RegCloseKey(key);
  }
  static void DeleteBlob() {
    HKEY key = Settings(u"Connections");
    RegDeleteValueW(key, u"DefaultConnectionSettings");
    RegCloseKey(key);
  }

  // A failed call streams its last error into the expectation; each Take frees the string it
  // returns.
  static Config Read() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    EXPECT_TRUE(WinHttpGetIEProxyConfigForCurrentUser(&config)) << GetLastError();
    return {config.fAutoDetect != FALSE, Take(config.lpszAutoConfigUrl), Take(config.lpszProxy),
            Take(config.lpszProxyBypass)};
  }
};

TEST_F(ProxyConfig, FromTheInternetSettingsValues) {
  struct {
    const char* what;
    void (*setup)();
    Config expected;
  } const cases[] = {
      {"fresh profile: detection only", [] {}, {true, std::nullopt, std::nullopt, std::nullopt}},
      {"static proxy switched on",
       [] {
         // 0x03 lacks bit 0x08, so auto_detect is false; ProxyEnable 1 lets the server and
         // override through.
         SetBlob(0x03);  // direct | proxy
         SetDword(u"ProxyEnable", 1);
         SetText(u"ProxyServer", u"http=A:8080;https=B:8443");
         SetText(u"ProxyOverride", u"<local>");
       },
       {false, std::nullopt, u"http=A:8080;https=B:8443", u"<local>"}},
      {"static proxy switched off",
       [] {
         // ProxyEnable 0 hides the ProxyServer even though it is set.
         SetBlob(0x01);
         SetDword(u"ProxyEnable", 0);
         SetText(u"ProxyServer", u"C:3128");
       },
       {false, std::nullopt, std::nullopt, std::nullopt}},
      {"script and detection",
       [] {
         // 0x0D has bit 0x08, so auto_detect is true; AutoConfigURL is read even without
         // ProxyEnable.
         SetBlob(0x0D);  // direct | script | detect
         SetText(u"AutoConfigURL", u"http://config.example/proxy.pac");
       },
       {true, u"http://config.example/proxy.pac", std::nullopt, std::nullopt}},
      {"enabled but empty server",
       [] {
         SetDword(u"ProxyEnable", 1);
         // An empty ProxyServer reads as missing. No blob is written here, so auto_detect is the
         // same as in the fresh-profile case.
         SetText(u"ProxyServer", u"");
       },
       {true, std::nullopt, std::nullopt, std::nullopt}},
      {"never saved: no blob", [] { DeleteBlob(); }, {true, std::nullopt, std::nullopt, std::nullopt}},
      {"blob cut short", [] { SetBlob(0x01, 10); }, {true, std::nullopt, std::nullopt, std::nullopt}},
  };
  // Each case provisions its own root, so settings written by one case do not reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pv::testing::TempMachineRoot root;  // each case on a fresh machine
    pv::platform::ProvisionMachineFolders(root.Path());
    pv::platform::ProvisionRegistry(root.Path());
    c.setup();
    const Config got = Read();
    EXPECT_EQ(got.auto_detect, c.expected.auto_detect);
    EXPECT_EQ(got.auto_config_url, c.expected.auto_config_url);
    EXPECT_EQ(got.proxy, c.expected.proxy);
    EXPECT_EQ(got.bypass, c.expected.bypass);
  }
}

TEST_F(ProxyConfig, UnreadableSettingsFail) {
  HKEY settings = Settings();
  // Connections goes first, because RegDeleteKeyW removes only a key that has no subkeys.
  ASSERT_EQ(RegDeleteKeyW(settings, u"Connections"), ERROR_SUCCESS);
  RegCloseKey(settings);
  HKEY parent = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &parent),
      ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(parent, u"Internet Settings"), ERROR_SUCCESS);
  RegCloseKey(parent);

  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  // The non-null sentinel shows that the function clears the output even when it fails.
  config.lpszProxy = reinterpret_cast<LPWSTR>(1);
  EXPECT_FALSE(WinHttpGetIEProxyConfigForCurrentUser(&config));
  // The failed open of Internet Settings passes its code through.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(config.lpszProxy, nullptr);
  // A null config is refused before any registry access.
  EXPECT_FALSE(WinHttpGetIEProxyConfigForCurrentUser(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
