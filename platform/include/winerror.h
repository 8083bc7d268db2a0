/*
 * Defines the Windows error codes that the emulated calls store as the last error and the HRESULTs
 * they return, as compile-time constants with the values real Windows uses, so callers can compare
 * them the way they would on Windows. DWORD codes and HRESULTs are kept apart because they are
 * different kinds of value: an HRESULT is signed, and its sign alone says whether it failed.
 * SUCCEEDED and FAILED test that sign. HRESULT_FROM_WIN32 carries a DWORD code into the failing
 * HRESULT range, so one HRESULT check can cover both kinds.
 */
#pragma once

// Windows error codes (GetLastError values) and HRESULTs, with their Windows values.
// Add a code here when a call starts returning it.

#include "platform/include/win_types.h"

// ERROR_SUCCESS is the only DWORD here that means no error at all, and HRESULT_FROM_WIN32 maps it
// to S_OK rather than to a failure.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
inline constexpr DWORD ERROR_INVALID_DRIVE = 15;
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_BAD_LENGTH = 24;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_LOCK_VIOLATION = 33;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_BAD_NETPATH = 53;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_OPEN_FAILED = 110;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_NOT_LOCKED = 158;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_MORE_DATA = 234;
// WAIT_TIMEOUT is kept with the error codes because its value, 258, is both a wait result and a
// last-error value on Windows.
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_NOT_OWNER = 288;
inline constexpr DWORD ERROR_PARTIAL_COPY = 299;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_NOACCESS = 998;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr DWORD ERROR_SERVICE_DISABLED = 1058;
inline constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
inline constexpr DWORD ERROR_ONLY_IF_CONNECTED = 1251;
// The Windows Installer results sit in one block from 1601 to 1639, and callers compare them as
// plain DWORDs.
inline constexpr DWORD ERROR_INSTALL_SERVICE_FAILURE = 1601;
inline constexpr DWORD ERROR_INSTALL_USEREXIT = 1602;
inline constexpr DWORD ERROR_INSTALL_FAILURE = 1603;
inline constexpr DWORD ERROR_UNKNOWN_PRODUCT = 1605;
inline constexpr DWORD ERROR_UNKNOWN_FEATURE = 1606;
inline constexpr DWORD ERROR_UNKNOWN_PROPERTY = 1608;
inline constexpr DWORD ERROR_BAD_CONFIGURATION = 1610;
inline constexpr DWORD ERROR_BAD_QUERY_SYNTAX = 1615;
inline constexpr DWORD ERROR_INSTALL_ALREADY_RUNNING = 1618;
inline constexpr DWORD ERROR_INSTALL_PACKAGE_OPEN_FAILED = 1619;
inline constexpr DWORD ERROR_INSTALL_LOG_FAILURE = 1622;
inline constexpr DWORD ERROR_FUNCTION_FAILED = 1627;
inline constexpr DWORD ERROR_CREATE_FAILED = 1631;
inline constexpr DWORD ERROR_INSTALL_PLATFORM_UNSUPPORTED = 1633;
inline constexpr DWORD ERROR_INVALID_COMMAND_LINE = 1639;
inline constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
inline constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
// ERROR_SUCCESS_REBOOT_REQUIRED is a successful outcome, but its value is 3010 and not 0, so a
// check against ERROR_SUCCESS alone counts it as a failure.
inline constexpr DWORD ERROR_SUCCESS_REBOOT_REQUIRED = 3010;
// The WinHTTP codes sit in the 12000 range. winhttp.h documents ERROR_WINHTTP_AUTODETECTION_FAILED
// as the result of automatic proxy detection on this machine.
inline constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
inline constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
inline constexpr DWORD ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_WINHTTP_LOGIN_FAILURE = 12015;
inline constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT = 12166;
inline constexpr DWORD ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT = 12167;
inline constexpr DWORD ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR = 12178;
inline constexpr DWORD ERROR_WINHTTP_AUTODETECTION_FAILED = 12180;

// WinHTTP's own codes.

inline constexpr HRESULT S_OK = 0;
// S_FALSE is 1 and so passes SUCCEEDED; a caller that has to tell it apart from S_OK must compare
// against S_OK directly.
inline constexpr HRESULT S_FALSE = 1;
// The failure values are written as unsigned hex and cast to the signed HRESULT, which makes them
// negative, and that is how FAILED recognises them.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
inline constexpr HRESULT RPC_E_TOO_LATE = static_cast<HRESULT>(0x80010119);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
// WMI.
inline constexpr HRESULT WBEM_E_FAILED = static_cast<HRESULT>(0x80041001);
inline constexpr HRESULT WBEM_E_NOT_FOUND = static_cast<HRESULT>(0x80041002);
inline constexpr HRESULT WBEM_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80041008);
inline constexpr HRESULT WBEM_E_INVALID_NAMESPACE = static_cast<HRESULT>(0x8004100E);
inline constexpr HRESULT WBEM_E_INVALID_CLASS = static_cast<HRESULT>(0x80041010);
inline constexpr HRESULT WBEM_E_INVALID_QUERY = static_cast<HRESULT>(0x80041017);
inline constexpr HRESULT WBEM_E_INVALID_QUERY_TYPE = static_cast<HRESULT>(0x80041018);
inline constexpr HRESULT SCHED_E_SERVICE_NOT_RUNNING = static_cast<HRESULT>(0x80041315);
inline constexpr HRESULT SCHED_E_INVALIDVALUE = static_cast<HRESULT>(0x80041318);
inline constexpr HRESULT SCHED_E_MISSINGNODE = static_cast<HRESULT>(0x80041319);
// These three are HRESULT_FROM_WIN32 of the DWORD codes above: 0x80070000 combined with
// ERROR_ACCESS_DENIED (5), ERROR_OUTOFMEMORY (14 = 0xE) or ERROR_INVALID_PARAMETER (87 = 0x57)
// gives 0x80070005, 0x8007000E and 0x80070057.
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
// Signature checks (WinVerifyTrust and the own-signature check).
inline constexpr HRESULT CRYPT_E_FILE_ERROR = static_cast<HRESULT>(0x80092003);
// According to wintrust.h, WinVerifyTrust returns these trust results as a LONG and also stores
// the same value as the last error.
inline constexpr HRESULT TRUST_E_CERT_SIGNATURE = static_cast<HRESULT>(0x80096004);
inline constexpr HRESULT TRUST_E_BAD_DIGEST = static_cast<HRESULT>(0x80096010);
inline constexpr HRESULT TRUST_E_PROVIDER_UNKNOWN = static_cast<HRESULT>(0x800B0001);
inline constexpr HRESULT TRUST_E_SUBJECT_FORM_UNKNOWN = static_cast<HRESULT>(0x800B0003);
inline constexpr HRESULT TRUST_E_NOSIGNATURE = static_cast<HRESULT>(0x800B0100);
inline constexpr HRESULT CERT_E_EXPIRED = static_cast<HRESULT>(0x800B0101);
inline constexpr HRESULT CERT_E_UNTRUSTEDROOT = static_cast<HRESULT>(0x800B0109);
inline constexpr HRESULT CERT_E_CHAINING = static_cast<HRESULT>(0x800B010A);
inline constexpr HRESULT CERT_E_WRONG_USAGE = static_cast<HRESULT>(0x800B0110);
// The cryptographic provider failures are kept beside the signature results because the
// own-signature check can report them.
inline constexpr HRESULT NTE_BAD_UID = static_cast<HRESULT>(0x80090001);
inline constexpr HRESULT NTE_BAD_HASH = static_cast<HRESULT>(0x80090002);
inline constexpr HRESULT NTE_BAD_ALGID = static_cast<HRESULT>(0x80090008);
inline constexpr HRESULT NTE_BAD_FLAGS = static_cast<HRESULT>(0x80090009);
inline constexpr HRESULT NTE_BAD_TYPE = static_cast<HRESULT>(0x8009000A);
inline constexpr HRESULT NTE_BAD_HASH_STATE = static_cast<HRESULT>(0x8009000B);
inline constexpr HRESULT NTE_BAD_KEYSET = static_cast<HRESULT>(0x80090016);
inline constexpr HRESULT NTE_PROV_TYPE_NOT_DEF = static_cast<HRESULT>(0x80090017);
inline constexpr HRESULT NTE_KEYSET_NOT_DEF = static_cast<HRESULT>(0x80090019);

// Only the sign bit counts, so every non-negative value succeeds, including S_FALSE and any other
// positive code.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// The HRESULT that carries a Windows error code (FACILITY_WIN32).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  // A code that reads as zero or negative when taken as a LONG is returned unchanged, so
  // ERROR_SUCCESS becomes S_OK and an HRESULT passed in by mistake stays as it is. Any other code
  // keeps only its low 16 bits, and facility 7 plus the failure bit are added. For example,
  // ERROR_FILE_NOT_FOUND (2) becomes 0x80070002, and ERROR_WINHTTP_TIMEOUT (12002 = 0x2EE2)
  // becomes 0x80072EE2.
  return static_cast<LONG>(error) <= 0 ? static_cast<HRESULT>(error)
                                       : static_cast<HRESULT>((error & 0x0000FFFF) | (7 << 16) | 0x80000000);
}
