// WinHTTP sessions and proxy discovery for a URL.

#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/include/kernel32.h"
#include "platform/include/winhttp.h"

namespace {

// These defaults hold until WinHttpSetTimeouts replaces all four timeouts.
struct Session {
  DWORD access_type = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
  int resolve_timeout = 0;
  int connect_timeout = 60000;
  int send_timeout = 30000;
  int receive_timeout = 30000;
};

// HINTERNETs are their own handles: CloseHandle does not take them.
struct Sessions {
  // Guards both `next` and `open`.
  std::mutex mutex;
  // Each open adds 8 before the handle is used, so handles are nonzero, increasing and not reused
  // while the program runs.
  std::uintptr_t next = 0xCC0000;
  // Find hands out shared_ptrs, so a session in use by a call stays alive even if another thread
  // closes its handle meanwhile.
  std::map<std::uintptr_t, std::shared_ptr<Session>> open;
};

Sessions& OpenSessions() {
  // Built on first use; a function-local static is initialized once even when threads race to
  // reach it.
  static Sessions sessions;
  return sessions;
}

std::shared_ptr<Session> Find(HINTERNET handle) {
  auto& sessions = OpenSessions();
  std::lock_guard lock(sessions.mutex);
  const auto it = sessions.open.find(reinterpret_cast<std::uintptr_t>(handle));
  // The lock ends on return, so callers work on the session without holding it.
  return it == sessions.open.end() ? nullptr : it->second;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// An absolute http or https URL with a host: "scheme://host...".
DWORD CheckUrl(std::u16string_view url) {
  const auto separator = url.find(u"://");
  // A position of 0 rejects "://host"; "updates.example.com" has no "://" and fails the same way.
  if (separator == std::u16string_view::npos || separator == 0) return ERROR_WINHTTP_INVALID_URL;
  std::u16string scheme(url.substr(0, separator));
  for (auto& c : scheme) {
    // Only ASCII letters are lowered, so "HTTPS" passes as https.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if (scheme != u"http" && scheme != u"https") return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  const auto host = url.substr(separator + 3);
  if (host.empty() || host[0] == u'/' || host[0] == u':' || host[0] == u'?') return ERROR_WINHTTP_INVALID_URL;
  return ERROR_SUCCESS;
}

}  // namespace

HINTERNET WinHttpOpen(LPCWSTR, DWORD access_type, LPCWSTR proxy_name, LPCWSTR, DWORD flags) {
  const bool named = access_type == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  if (access_type != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY && access_type != WINHTTP_ACCESS_TYPE_NO_PROXY &&
      access_type != WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY && !named) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A named proxy needs a nonempty name, and every other type must have none: NAMED with nullptr
  // fails, and so does NO_PROXY with a name.
  if (named != (proxy_name != nullptr && proxy_name[0] != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Asynchronous sessions would need status callbacks nothing here delivers.
  if (flags != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  // Only the access type is recorded; the proxy name is checked but not kept.
  session->access_type = access_type;
  auto& sessions = OpenSessions();
  std::lock_guard lock(sessions.mutex);
  // The counter is advanced before it is stored and returned, so the value returned is the key in
  // `open`.
  sessions.next += 8;
  sessions.open[sessions.next] = session;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HINTERNET>(sessions.next);
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve_timeout, int connect_timeout, int send_timeout,
                        int receive_timeout) {
  const auto session = Find(handle);
  if (!session) return Fail(ERROR_INVALID_HANDLE);
  // -1 is the lowest value allowed, so -2 is refused. All four are checked before any is stored,
  // so a refused call leaves the session unchanged.
  if (resolve_timeout < -1 || connect_timeout < -1 || send_timeout < -1 || receive_timeout < -1) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  session->resolve_timeout = resolve_timeout;
  session->connect_timeout = connect_timeout;
  session->send_timeout = send_timeout;
  session->receive_timeout = receive_timeout;
  return TRUE;
}

BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* proxy_info) {
  // The handle is checked before the arguments, so an unknown handle reports ERROR_INVALID_HANDLE
  // even when the arguments are null.
  if (!Find(session)) return Fail(ERROR_INVALID_HANDLE);
  if (url == nullptr || options == nullptr || proxy_info == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  constexpr DWORD kKnown = WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL;
  const DWORD flags = options->dwFlags;
  // At least one known flag must be set and no other bit may be: 0 fails, and so does 0x100. The
  // reserved fields must be empty.
  if ((flags & kKnown) == 0 || (flags & ~kKnown) != 0 || options->lpvReserved != nullptr || options->dwReserved != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const bool detect = (flags & WINHTTP_AUTOPROXY_AUTO_DETECT) != 0;
  const bool script = (flags & WINHTTP_AUTOPROXY_CONFIG_URL) != 0;
  if (detect && options->dwAutoDetectFlags == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (script && (options->lpszAutoConfigUrl == nullptr || options->lpszAutoConfigUrl[0] == 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // The target URL is checked before any discovery, and its own error code is passed on.
  if (const DWORD bad_url = CheckUrl(url); bad_url != ERROR_SUCCESS) return Fail(bad_url);

  // Detection looks for a WPAD server (DHCP option 252, the host "wpad" in DNS); this
  // machine has none, so it fails at once. With a script URL as well, the script is next.
  if (!script) return Fail(ERROR_WINHTTP_AUTODETECTION_FAILED);
  // A script URL that is not absolute http(s), such as "proxy.pac", reports a failed download
  // rather than a URL error. No path writes proxy_info.
  if (const DWORD bad_script = CheckUrl(options->lpszAutoConfigUrl); bad_script != ERROR_SUCCESS) {
    return Fail(ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT);
  }
  // Running a proxy auto-config script needs a JavaScript host with the PAC functions,
  // which this port does not have.
  return Fail(ERROR_NOT_SUPPORTED);
}

BOOL WinHttpCloseHandle(HINTERNET handle) {
  auto& sessions = OpenSessions();
  std::lock_guard lock(sessions.mutex);
  // The entry is erased under the lock, so a second close of the same handle fails; a caller still
  // holding the session keeps it alive.
  if (sessions.open.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
