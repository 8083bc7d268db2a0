/*
 * Collects proxy servers for a URL through WinHTTP and parses them into a ProxyList.
 * GetProxyListForURL reads the user's configuration, then tries auto-detection, then the
 * configured auto-config script, swallowing WinException from either, and finally the static proxy
 * string. ResolveAutoProxyForURL opens a WinHTTP session on first use and keeps it in session_;
 * CloseSession releases it, and the destructor calls CloseSession. Both kinds of proxy string go
 * through AddFromProxyString, which hands each piece to AddServer. Strings WinHTTP returns are
 * freed with FreeText on both the normal and the exception path.
 */
#include "win-common/src/internet_settings.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/include/kernel32.h"
#include "win-common/src/throw_win_error.h"
#include "win-common/src/win_exception.h"

namespace WinCommon {
namespace {

constexpr std::u16string_view kSchemeMark = u"://";
constexpr std::u16string_view kSeparators = u"; \t\r\n";

// The standard string-to-int reading: leading white space, optional sign, digits up to the
// first other character; -1 when nothing can be read or the number leaves 32 bits.
int ReadPort(std::u16string_view text) {
  std::string narrow;
  // Non-ASCII characters become 0x7f, which strtoll cannot read as a digit, so reading stops
  // there.
  for (char16_t c : text) narrow += (c < 0x80) ? static_cast<char>(c) : '\x7f';
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(narrow.c_str(), &end, 10);
  // An end pointer at the start means no digits were read; "99999999999" fits in long long but not
  // in int, so it gives -1, as does "x".
  if (end == narrow.c_str() || errno == ERANGE || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    return -1;
  }
  return static_cast<int>(value);
}

void FreeText(LPWSTR text) {
  if (text != nullptr) GlobalFree(text);
}

}  // namespace

void ProxyList::AddFromProxyString(const std::u16string& scheme, const std::u16string& text) {
  std::u16string_view rest = text;
  while (true) {
    // With scheme "https", "http=a:80;https=b:443" splits into "http=a:80", which is skipped, and
    // "https=b:443", which adds b:443.
    const std::size_t end = rest.find_first_of(kSeparators);
    const std::u16string_view piece = rest.substr(0, end);
    const std::size_t equals = piece.find(u'=');
    if (equals == std::u16string_view::npos) {
      AddServer(std::u16string(piece));
    } else if (piece.substr(0, equals) == scheme) {
      AddServer(std::u16string(piece.substr(equals + 1)));
    }
    if (end == std::u16string_view::npos) break;
    // Skips a whole run of separators, so "a:1; b:2" yields two pieces.
    const std::size_t next = rest.find_first_not_of(kSeparators, end);
    // Trailing separators still end in one empty piece.
    rest = next == std::u16string_view::npos ? std::u16string_view() : rest.substr(next);
  }
}

void ProxyList::AddServer(const std::u16string& text) {
  std::u16string_view server = text;
  if (const std::size_t mark = server.find(kSchemeMark); mark != std::u16string_view::npos) {
    server.remove_prefix(mark + kSchemeMark.size());
  }
  ProxyServer entry;
  // The first colon splits host from port; a port that does not read leaves -1 while the host is
  // kept.
  const std::size_t colon = server.find(u':');
  if (colon == std::u16string_view::npos) {
    // A bare host name: keep it, so that the caller still has a server to use.
    entry.host = std::u16string(server);
  } else {
    entry.host = std::u16string(server.substr(0, colon));
    entry.port = ReadPort(server.substr(colon + 1));
  }
  push_back(std::move(entry));
}

InternetSettings::~InternetSettings() { CloseSession(); }

void InternetSettings::CloseSession() {
  if (session_ != nullptr) {
    WinHttpCloseHandle(session_);
    session_ = nullptr;
  }
}

std::u16string InternetSettings::GetScheme(const std::u16string& url) {
  const std::size_t mark = url.find(kSchemeMark);
  return mark == std::u16string::npos ? u"http" : url.substr(0, mark);
}

void InternetSettings::GetProxyListForURL(const std::u16string& url, ProxyList* list) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  // The configuration strings exist only after this call succeeds, so nothing needs freeing here.
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) WINCOMMON_THROW_WIN_ERROR(GetLastError());
  try {
    if (config.fAutoDetect) {
      try {
        ResolveAutoProxyForURL(url.c_str(), true, nullptr, list);
      } catch (const WinException&) {
        // Nothing discoverable: the other sources still count.
      }
    }
    if (config.lpszAutoConfigUrl != nullptr) {
      try {
        ResolveAutoProxyForURL(url.c_str(), false, config.lpszAutoConfigUrl, list);
      } catch (const WinException&) {
      }
    }
    if (config.lpszProxy != nullptr) list->AddFromProxyString(GetScheme(url), config.lpszProxy);
  } catch (...) {
    FreeText(config.lpszAutoConfigUrl);
    FreeText(config.lpszProxy);
    FreeText(config.lpszProxyBypass);
    throw;
  }
  FreeText(config.lpszAutoConfigUrl);
  FreeText(config.lpszProxy);
  FreeText(config.lpszProxyBypass);
}

void InternetSettings::ResolveAutoProxyForURL(const char16_t* url, bool autoDetect, const char16_t* pacUrl,
                                              ProxyList* list) {
  if (session_ == nullptr) {
    session_ = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session_ == nullptr) WINCOMMON_THROW_WIN_ERROR(GetLastError());
    // Timeouts in milliseconds: name resolution and connect 10 s each, send and receive 5 s each.
    WinHttpSetTimeouts(session_, 10000, 10000, 5000, 5000);
  }

  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (autoDetect) {
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (pacUrl != nullptr) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = pacUrl;
  }
  options.fAutoLogonIfChallenged = FALSE;

  WINHTTP_PROXY_INFO result{};
  BOOL found = WinHttpGetProxyForUrl(session_, url, &options, &result);
  // Discovery is first tried without automatic logon and retried with it only after a login
  // failure.
  if (!found && GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE) {
    options.fAutoLogonIfChallenged = TRUE;
    found = WinHttpGetProxyForUrl(session_, url, &options, &result);
  }
  if (!found) {
    const DWORD error = GetLastError();
    // These two errors close the session so the next call opens a fresh one; other errors keep it
    // open.
    if (error == ERROR_WINHTTP_TIMEOUT || error == ERROR_WINHTTP_AUTODETECTION_FAILED) CloseSession();
    WINCOMMON_THROW_WIN_ERROR(error);
  }
  try {
    // Only a named-proxy answer adds servers; a direct answer adds nothing.
    if (result.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && result.lpszProxy != nullptr) {
      list->AddFromProxyString(GetScheme(url), result.lpszProxy);
    }
  } catch (...) {
    FreeText(result.lpszProxy);
    FreeText(result.lpszProxyBypass);
    throw;
  }
  FreeText(result.lpszProxy);
  FreeText(result.lpszProxyBypass);
}

}  // namespace WinCommon
