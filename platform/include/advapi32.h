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
//
// The Service Control Manager over the machine root's service table (services.json). A
// service moves STOPPED -> START_PENDING -> RUNNING and RUNNING -> STOP_PENDING -> STOPPED
// on the machine clock, raising its check point while pending. Without administrator
// rights (the profile's "elevated") the manager and services open for querying only.

using SC_HANDLE = struct SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
inline constexpr DWORD SC_MANAGER_QUERY_LOCK_STATUS = 0x0010;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;

inline constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_INTERROGATE = 0x0080;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr DWORD SERVICE_WIN32_SHARE_PROCESS = 0x20;

inline constexpr DWORD SERVICE_AUTO_START = 2;
inline constexpr DWORD SERVICE_DEMAND_START = 3;
inline constexpr DWORD SERVICE_DISABLED = 4;
inline constexpr DWORD SERVICE_NO_CHANGE = 0xFFFFFFFF;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_PAUSED = 7;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 1;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

struct SERVICE_STATUS_PROCESS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
  DWORD dwProcessId;
  DWORD dwServiceFlags;
};
static_assert(sizeof(SERVICE_STATUS_PROCESS) == 36, "Windows record size");

enum SC_STATUS_TYPE { SC_STATUS_PROCESS_INFO = 0 };

// Only this machine's manager (a null or empty machine name, else RPC_S_SERVER_UNAVAILABLE)
// and its active database.
SC_HANDLE OpenSCManagerW(LPCWSTR machine_name, LPCWSTR database_name, DWORD desired_access);
// ERROR_SERVICE_DOES_NOT_EXIST for a name (case-insensitive) the machine has no service of.
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR service_name, DWORD desired_access);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE info_level, LPBYTE buffer, DWORD buffer_size,
                          LPDWORD bytes_needed);
// Only SERVICE_CONTROL_STOP: ERROR_SERVICE_NOT_ACTIVE for a stopped service,
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL while it is starting or stopping.
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
// Arguments are not passed on (there is no service program): `argc` must be 0.
// ERROR_SERVICE_ALREADY_RUNNING unless the service is stopped.
BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR* argv);
// Only the start type can change; every other setting must be SERVICE_NO_CHANGE or null.
BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD service_type, DWORD start_type, DWORD error_control,
                          LPCWSTR binary_path_name, LPCWSTR load_order_group, LPDWORD tag_id,
                          LPCWSTR dependencies, LPCWSTR service_start_name, LPCWSTR password,
                          LPCWSTR display_name);
BOOL CloseServiceHandle(SC_HANDLE handle);


// ---- CryptoAPI
//
// Hashes of a verify-only context (no key containers): MD5, computed by OpenSSL. Failures
// leave NTE_* codes (HRESULT values) as the last error, as Windows does.

using HCRYPTPROV = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using ALG_ID = UINT;

inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;
inline constexpr DWORD CRYPT_SILENT = 0x00000040;
inline constexpr ALG_ID CALG_MD5 = 0x00008003;
inline constexpr DWORD HP_HASHVAL = 0x0002;

// Only the default provider (null name) of type PROV_RSA_FULL with CRYPT_VERIFYCONTEXT.
BOOL CryptAcquireContextW(HCRYPTPROV* provider, LPCWSTR container, LPCWSTR provider_name, DWORD provider_type,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
// Only CALG_MD5, without a key (NTE_BAD_ALGID otherwise).
BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
// NTE_BAD_HASH_STATE once the value has been read.
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
// HP_HASHVAL: the 16-byte digest; a null `data` asks for the size, a short buffer gives
// ERROR_MORE_DATA with the size.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD parameter, BYTE* data, DWORD* length, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

