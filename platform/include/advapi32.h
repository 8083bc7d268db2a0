#pragma once

// advapi32: the registry (and, later, tokens, services and CryptoAPI) of the emulated
// Windows machine. Registry functions return their Windows status code (ERROR_SUCCESS or
// a failure code) and also leave a failure code in the thread's last error.

#include "platform/include/win_types.h"
#include "platform/include/winerror.h"

// ---- registry
//
// One store for all hives under the machine root. Keys are case-insensitive and keep
// the case they were created in. A 32-bit process on a 64-bit OS sees HKLM\SOFTWARE in
// its 32-bit view (WOW6432Node) unless it asks for KEY_WOW64_64KEY; HKEY_CLASSES_ROOT
// merges HKCU\Software\Classes over HKLM\SOFTWARE\Classes. Without administrator rights
// (the profile's "elevated") nothing under HKLM or HKEY_USERS can be written.

using REGSAM = DWORD;
using LSTATUS = LONG;

// The predefined keys, sign-extended to pointer size as on 64-bit Windows.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000)));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000003)));

// Access rights of a key handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_DELETE = 0x00010000;     // the standard right DELETE
inline constexpr REGSAM KEY_READ_CONTROL = 0x00020000;  // the standard right READ_CONTROL
inline constexpr REGSAM KEY_READ = KEY_READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;  // 0x20019
inline constexpr REGSAM KEY_WRITE = KEY_READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;                     // 0x20006
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// RegCreateKeyExW options and dispositions. Only non-volatile keys exist here.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM desired, HKEY* result);
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR key_class, DWORD options, REGSAM desired,
                        LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);

// A null `data` with a size pointer asks for the size only; a buffer too small gives
// ERROR_MORE_DATA with the needed size in *data_size.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD data_size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD data_size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR value_name);

// Deletes a key without subkeys (a key that has some gives ERROR_ACCESS_DENIED), in the
// process's default view.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR sub_key);

// Subkeys come in case-insensitive name order, values in the order they were created.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved, LPWSTR key_class,
                      LPDWORD class_size, FILETIME* last_write_time);
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR value_name, LPDWORD value_name_size, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD data_size);

// ---- tokens and security
// Every process runs as the profile's user, elevated or not as the profile says.
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;
BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token);


// ---- services


// ---- CryptoAPI

