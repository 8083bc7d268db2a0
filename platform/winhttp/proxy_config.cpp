// The current user's Internet Explorer proxy configuration, read from the registry.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/include/winhttp.h"

namespace {

constexpr const char16_t* kInternetSettings = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr DWORD kProxyTypeAutoDetect = 0x08;  // flag of the connection settings blob
// The flags are the DWORD at bytes 8 to 11, so the blob needs at least 12 bytes to be read.
constexpr std::size_t kBlobFlagsOffset = 8;

class Key {
 public:
  Key(HKEY parent, const char16_t* path) : status_(RegOpenKeyExW(parent, path, 0, KEY_READ, &key_)) {}
  ~Key() {
    // The handle is closed only if the open succeeded. Copying is deleted so that each handle is
    // closed exactly once.
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  LSTATUS status() const { return status_; }

  std::optional<std::vector<BYTE>> Value(const char16_t* name, DWORD* type) const {
    DWORD size = 0;
    // The first call only asks for the size. The second call may report fewer bytes, so the buffer
    // is cut to the size it returns.
    if (RegQueryValueExW(key_, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key_, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return data;
  }

  // A REG_SZ value without its terminator; nullopt when missing, of another type or empty.
  std::optional<std::u16string> Text(const char16_t* name) const {
    DWORD type = 0;
    const auto data = Value(name, &type);
    if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // The byte count is halved, dropping an odd last byte. The length then stops at the first NUL,
    // which removes the terminator: the 16 bytes of "<local>\0" give 8 units and then 7.
    std::u16string text(data->size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data->data(), text.size() * sizeof(char16_t));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    if (text.empty()) return std::nullopt;
    return text;
  }

  std::optional<DWORD> Dword(const char16_t* name) const {
    DWORD type = 0;
    const auto data = Value(name, &type);
    // Anything other than exactly four bytes of REG_DWORD counts as missing.
    if (!data || type != REG_DWORD || data->size() != sizeof(DWORD)) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data->data(), sizeof value);
    return value;
  }

  HKEY get() const { return key_; }

 private:
  // key_ is declared before status_, so its nullptr default runs first and the handle that
  // RegOpenKeyExW writes into it is not overwritten afterwards.
  HKEY key_ = nullptr;
  LSTATUS status_;
};

// A copy in memory the caller frees with GlobalFree, as WinHTTP's callers do.
LPWSTR CallerCopy(const std::optional<std::u16string>& text) {
  if (!text) return nullptr;
  // GMEM_FIXED makes the returned value the memory itself; the size includes the terminator.
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GMEM_FIXED, (text->size() + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(char16_t));
  return copy;
}

}  // namespace

BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
  if (config == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The config is zeroed first, so every failing path leaves null pointers in it, whatever the
  // caller passed in.
  std::memset(config, 0, sizeof *config);
  const Key settings(HKEY_CURRENT_USER, kInternetSettings);
  if (settings.status() != ERROR_SUCCESS) {
    // The open's own code is passed on, for example ERROR_FILE_NOT_FOUND when the key is missing.
    SetLastError(static_cast<DWORD>(settings.status()));
    return FALSE;
  }

  // Automatic detection is on until the user saves settings without it.
  config->fAutoDetect = TRUE;
  const Key connections(settings.get(), u"Connections");
  if (connections.status() == ERROR_SUCCESS) {
    DWORD type = 0;
    const auto blob = connections.Value(u"DefaultConnectionSettings", &type);
    // A blob that is missing, of the wrong type or too short keeps the TRUE default. With flags
    // 0x0D, 0x0D & 0x08 is nonzero and gives TRUE; with 0x03 the result is FALSE.
    if (blob && type == REG_BINARY && blob->size() >= kBlobFlagsOffset + sizeof(DWORD)) {
      DWORD flags = 0;
      std::memcpy(&flags, blob->data() + kBlobFlagsOffset, sizeof flags);
      config->fAutoDetect = (flags & kProxyTypeAutoDetect) != 0 ? TRUE : FALSE;
    }
  }

  std::optional<std::u16string> proxy;
  std::optional<std::u16string> bypass;
  // ProxyServer and ProxyOverride count only while ProxyEnable is nonzero, and a missing
  // ProxyEnable counts as 0. AutoConfigURL is read either way.
  if (settings.Dword(u"ProxyEnable").value_or(0) != 0) {
    proxy = settings.Text(u"ProxyServer");
    bypass = settings.Text(u"ProxyOverride");
  }
  const auto auto_config_url = settings.Text(u"AutoConfigURL");

  config->lpszAutoConfigUrl = CallerCopy(auto_config_url);
  config->lpszProxy = CallerCopy(proxy);
  config->lpszProxyBypass = CallerCopy(bypass);
  // If any present text failed to copy, all three copies are released and the config is zeroed, so
  // the caller gets either everything or nothing.
  if ((auto_config_url && !config->lpszAutoConfigUrl) || (proxy && !config->lpszProxy) ||
      (bypass && !config->lpszProxyBypass)) {
    GlobalFree(config->lpszAutoConfigUrl);
    GlobalFree(config->lpszProxy);
    GlobalFree(config->lpszProxyBypass);
    std::memset(config, 0, sizeof *config);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The last error is cleared even on success.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
