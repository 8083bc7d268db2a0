/*
 * Connects to WMI and reads single property values. WmiConnection's constructor starts an
 * apartment and tries to set the process's COM security. It then connects to ROOT\CIMV2 and sets
 * the proxy security. It sets connected only after the connection and the proxy setup both
 * succeed. QueryWmiProperty runs a WQL query and copies the named property of the first result
 * into a VARIANT it returns, or returns VT_EMPTY when nothing is found. WmiText reads a string
 * from such a VARIANT.
 */
#include "Support/src/utilities-lib/wmi_connection.h"

#include "Support/src/utilities-lib/com_ptr.h"
#include "platform/include/kernel32.h"
#include "platform/include/ole32.h"
#include "platform/include/wbemcli.h"

namespace {

// An owning BSTR that raises E_OUTOFMEMORY when it cannot be allocated.
class OwnedBstr {
 public:
  // Copies exactly text.size() characters, embedded NULs included; the class cannot be copied, so
  // only one owner ever frees the BSTR.
  explicit OwnedBstr(const std::u16string& text)
      : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (text_ == nullptr) _com_issue_error(E_OUTOFMEMORY);
  }
  ~OwnedBstr() { SysFreeString(text_); }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

// Queries are narrow texts in the thread's ANSI code page.
std::u16string FromAnsi(const std::string& text) {
  // An empty text returns early, because the conversion call returns 0 for empty input, which the
  // code below would treat as failure.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call measures the length, and the second fills a buffer of exactly that length; a
  // failed measurement raises E_OUTOFMEMORY.
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, nullptr, 0);
  if (length <= 0) _com_issue_error(E_OUTOFMEMORY);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

WmiConnection::WmiConnection() : apartment_(COINIT_APARTMENTTHREADED) {
  // Process-wide and settable once: a later call gets RPC_E_TOO_LATE, which is fine, as
  // whoever made the first call has chosen the process's security already.
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);

  ComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              locator.ReceiveVoid()))) {
    return;
  }
  {
    const OwnedBstr name(u"ROOT\\CIMV2");
    // services_ is cleared when the connection fails, so the destructor has nothing to release.
    if (FAILED(locator->ConnectServer(name.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services_))) {
      services_ = nullptr;
      return;
    }
  }
  if (FAILED(CoSetProxyBlanket(services_, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE))) {
    return;  // services_ is released by the destructor
  }
  // Set only on this path, after the proxy setup succeeded.
  connected = true;
}

WmiConnection::~WmiConnection() {
  if (services_ != nullptr) services_->Release();
}

VARIANT QueryWmiProperty(IWbemServices* services, const std::string& query, const std::u16string& property) {
  ComPtr<IWbemServices> owned;
  *owned.Receive() = services;
  // Starts as VT_EMPTY and is returned that way whenever the query, the enumeration or the first
  // result is missing.
  VARIANT result;
  VariantInit(&result);

  ComPtr<IEnumWbemClassObject> found;
  {
    const OwnedBstr text(FromAnsi(query));
    const OwnedBstr language(u"WQL");
    if (FAILED(owned->ExecQuery(language.get(), text.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                nullptr, found.Receive()))) {
      return result;
    }
  }
  if (!found) return result;

  ComPtr<IWbemClassObject> object;
  ULONG returned = 0;
  // Only the first result is read, waiting for as long as it takes; returned == 0 means the query
  // found nothing.
  found->Next(WBEM_INFINITE, 1, object.Receive(), &returned);
  if (returned == 0 || !object) return result;

  VARIANT value;
  VariantInit(&value);
  object->Get(property.c_str(), 0, &value, nullptr, nullptr);  // a failed Get leaves VT_EMPTY
  // The value is copied into result and the local value is then cleared; a failed copy raises its
  // HRESULT.
  const HRESULT copied = VariantCopy(&result, &value);
  VariantClear(&value);
  if (FAILED(copied)) _com_issue_error(copied);
  return result;
}

// A non-string or null value gives an empty string.
std::u16string WmiText(const VARIANT& value) {
  if (value.vt != VT_BSTR || value.bstrVal == nullptr) return {};
  const std::u16string text(value.bstrVal, SysStringLen(value.bstrVal));
  // Cuts at the first NUL inside the BSTR; for "abc\0def", of length 7, the result is "abc", and a
  // BSTR with no NUL is returned whole.
  return text.substr(0, text.find(u'\0'));
}
