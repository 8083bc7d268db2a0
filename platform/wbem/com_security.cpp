// The process's COM security and proxy blankets.

#include <atomic>

#include "platform/include/wbemcli.h"
#include "platform/ole32/apartment.h"

namespace {

// The flag is process-wide and is never cleared. It stays set across CoUninitialize and across
// threads.
std::atomic<bool> security_initialised{false};

}  // namespace

HRESULT CoInitializeSecurity(PSECURITY_DESCRIPTOR security_descriptor, LONG authentication_services,
                             SOLE_AUTHENTICATION_SERVICE* services, void* reserved1, DWORD authentication_level,
                             DWORD impersonation_level, void* authentication_list, DWORD capabilities,
                             void* reserved3) {
  (void)security_descriptor;
  (void)authentication_services;
  (void)services;
  (void)reserved1;
  (void)authentication_list;
  (void)capabilities;
  (void)reserved3;
  // The apartment check comes before the argument checks. A call with invalid levels returns
  // before the flag is touched, so it stays unset.
  if (!pv::platform::com::InApartment()) return CO_E_NOTINITIALIZED;
  if (authentication_level > RPC_C_AUTHN_LEVEL_PKT_PRIVACY || impersonation_level > RPC_C_IMP_LEVEL_DELEGATE) {
    return E_INVALIDARG;
  }
  // Security is set once per process; later calls find it fixed.
  return security_initialised.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

// Works only through the proxy's IClientSecurity. An object without it fails with its
// QueryInterface result. Otherwise the blanket call's result is returned after the interface is
// released.
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authentication_service, DWORD authorization_service,
                          LPOLESTR server_principal, DWORD authentication_level, DWORD impersonation_level,
                          RPC_AUTH_IDENTITY_HANDLE identity, DWORD capabilities) {
  if (proxy == nullptr) return E_INVALIDARG;
  IClientSecurity* security = nullptr;
  const HRESULT hr = proxy->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security));
  if (FAILED(hr)) return hr;
  const HRESULT result = security->SetBlanket(proxy, authentication_service, authorization_service, server_principal,
                                              authentication_level, impersonation_level, identity, capabilities);
  security->Release();
  return result;
}
