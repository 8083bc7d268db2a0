#pragma once

// WMI client: the locator, one namespace's services, WQL queries and the objects they
// return. The classes answered are Win32_BaseBoard and Win32_ComputerSystemProduct (the
// machine's hardware facts) and Win32_Process (from the machine's process table). The
// COM security calls a WMI client makes before it connects are declared here too.

#include "platform/include/oleauto.h"

// ---- COM security (process security and proxy blankets)
inline constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_PKT_PRIVACY = 6;
inline constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
inline constexpr DWORD RPC_C_IMP_LEVEL_DELEGATE = 4;
inline constexpr DWORD RPC_C_AUTHN_WINNT = 10;
inline constexpr DWORD RPC_C_AUTHZ_NONE = 0;
inline constexpr DWORD EOAC_NONE = 0;

struct SOLE_AUTHENTICATION_SERVICE;
using PSECURITY_DESCRIPTOR = void*;
using RPC_AUTH_IDENTITY_HANDLE = void*;

// The process's COM security, set once: the first call after entering an apartment gives
// S_OK, every later one RPC_E_TOO_LATE; without an apartment CO_E_NOTINITIALIZED.
HRESULT CoInitializeSecurity(PSECURITY_DESCRIPTOR security_descriptor, LONG authentication_services,
                             SOLE_AUTHENTICATION_SERVICE* services, void* reserved1, DWORD authentication_level,
                             DWORD impersonation_level, void* authentication_list, DWORD capabilities,
                             void* reserved3);

// Security of calls made through an object that reaches another party (IClientSecurity).
inline constexpr IID IID_IClientSecurity = {0x0000013D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IClientSecurity : IUnknown {
  virtual HRESULT SetBlanket(IUnknown* proxy, DWORD authentication_service, DWORD authorization_service,
                             LPOLESTR server_principal, DWORD authentication_level, DWORD impersonation_level,
                             RPC_AUTH_IDENTITY_HANDLE identity, DWORD capabilities) = 0;
};

// Sets the blanket through the object's IClientSecurity (E_NOINTERFACE for an object
// without one); levels beyond the defined ones give E_INVALIDARG.
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authentication_service, DWORD authorization_service,
                          LPOLESTR server_principal, DWORD authentication_level, DWORD impersonation_level,
                          RPC_AUTH_IDENTITY_HANDLE identity, DWORD capabilities);

// ---- WMI
using CIMTYPE = LONG;
inline constexpr CIMTYPE CIM_STRING = 8;
inline constexpr CIMTYPE CIM_UINT32 = 19;

inline constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;
inline constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;
inline constexpr LONG WBEM_INFINITE = static_cast<LONG>(0xFFFFFFFF);

inline constexpr HRESULT WBEM_S_NO_ERROR = 0;
inline constexpr HRESULT WBEM_S_FALSE = 1;

extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IEnumWbemClassObject;
extern const IID IID_IWbemClassObject;

// Call context; this machine takes none (callers pass null).
struct IWbemContext;

// One object a query returned.
struct IWbemClassObject : IUnknown {
  // The value of a property (names in any case): VT_BSTR for strings, VT_I4 for 32-bit
  // numbers, VT_NULL for a property without a value. WBEM_E_NOT_FOUND for a property the
  // object does not carry (not in the class, or not selected by the query). `type` and
  // `flavor` may be null.
  virtual HRESULT Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;
};

// The objects of a query, in order, each handed out once.
struct IEnumWbemClassObject : IUnknown {
  // Up to `count` objects into `objects`, their number into `returned`: WBEM_S_NO_ERROR
  // when all `count` came, WBEM_S_FALSE when fewer were left.
  virtual HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) = 0;
};

// A connected namespace.
struct IWbemServices : IUnknown {
  // Runs a WQL query: SELECT * or a list of properties FROM one class, optionally
  // WHERE <property> = <quoted text or number> (compared without regard to case).
  // WBEM_E_INVALID_QUERY_TYPE for a language other than "WQL", WBEM_E_INVALID_CLASS for a
  // class this machine does not answer, WBEM_E_INVALID_QUERY for other texts.
  virtual HRESULT ExecQuery(BSTR language, BSTR query, LONG flags, IWbemContext* context,
                            IEnumWbemClassObject** result) = 0;
};

struct IWbemLocator : IUnknown {
  // Connects to "ROOT\CIMV2" (any case; the only namespace this machine has, else
  // WBEM_E_INVALID_NAMESPACE) as the current user: user and password must be null. An
  // unusable machine root leaves WMI unreachable: HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE).
  virtual HRESULT ConnectServer(BSTR network_resource, BSTR user, BSTR password, BSTR locale, LONG security_flags,
                                BSTR authority, IWbemContext* context, IWbemServices** services) = 0;
};
