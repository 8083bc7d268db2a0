#pragma once

// winhttp: the current user's proxy settings and proxy discovery for a URL. Sessions are
// only a place for time-outs here; no requests are made through WinHTTP.

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

inline constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY = 4;
inline constexpr LPCWSTR WINHTTP_NO_PROXY_NAME = nullptr;
inline constexpr LPCWSTR WINHTTP_NO_PROXY_BYPASS = nullptr;

inline constexpr DWORD WINHTTP_AUTOPROXY_AUTO_DETECT = 0x00000001;
inline constexpr DWORD WINHTTP_AUTOPROXY_CONFIG_URL = 0x00000002;
inline constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DHCP = 0x00000001;
inline constexpr DWORD WINHTTP_AUTO_DETECT_TYPE_DNS_A = 0x00000002;

// The strings are the caller's, released with GlobalFree (null when not set).
struct WINHTTP_CURRENT_USER_IE_PROXY_CONFIG {
  BOOL fAutoDetect;
  LPWSTR lpszAutoConfigUrl;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
};

struct WINHTTP_AUTOPROXY_OPTIONS {
  DWORD dwFlags;
  DWORD dwAutoDetectFlags;
  LPCWSTR lpszAutoConfigUrl;
  LPVOID lpvReserved;
  DWORD dwReserved;
  BOOL fAutoLogonIfChallenged;
};

struct WINHTTP_PROXY_INFO {
  DWORD dwAccessType;
  LPWSTR lpszProxy;
  LPWSTR lpszProxyBypass;
};

// From the user's Internet Settings in the registry
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings): the auto-detect
// flag of the Connections key's "DefaultConnectionSettings" (on when the user never saved
// settings), "AutoConfigURL", and "ProxyServer" / "ProxyOverride" while "ProxyEnable" is
// not 0. Fails with the
// registry's error when the Internet Settings cannot be read.
BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config);

// Synchronous sessions only (flags 0).
HINTERNET WinHttpOpen(LPCWSTR agent, DWORD access_type, LPCWSTR proxy_name, LPCWSTR proxy_bypass, DWORD flags);
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve_timeout, int connect_timeout, int send_timeout,
                        int receive_timeout);
// Proxy discovery for an http or https URL. This machine has no WPAD service, so automatic
// detection fails with ERROR_WINHTTP_AUTODETECTION_FAILED; proxy auto-config scripts are
// not run here (ERROR_NOT_SUPPORTED).
BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* proxy_info);
BOOL WinHttpCloseHandle(HINTERNET handle);
