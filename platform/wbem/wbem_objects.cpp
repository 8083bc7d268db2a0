// The WMI object graph: locator → services → enumerator → class objects. Every query
// reads the machine afresh; the objects hold no machine state of their own.

#include "platform/wbem/wbem_objects.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine_root.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"
#include "platform/ole32/com_object.h"
#include "platform/ole32/multi_interface_object.h"
#include "platform/wbem/wmi_classes.h"
#include "platform/wbem/wql_query.h"

namespace pv::platform::wbem {
namespace {

using com::ComObject;

// A null BSTR reads as empty text. The length comes from SysStringLen, not from a terminator.
std::u16string FromBstr(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

// The VARIANT is initialised first, so on E_OUTOFMEMORY it is left as VT_EMPTY. A BSTR result
// belongs to the caller, who frees it with VariantClear.
HRESULT ToVariant(const WmiValue& value, VARIANT* out) {
  VariantInit(out);
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    out->bstrVal = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    if (out->bstrVal == nullptr) return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
  } else if (const auto* number = std::get_if<std::uint32_t>(&value)) {
    // WMI hands unsigned 32-bit properties out as VT_I4.
    out->vt = VT_I4;
    // Values above 0x7FFFFFFF turn negative: 4000000000 becomes -294967296.
    out->lVal = static_cast<LONG>(*number);
  } else {
    // Any other kind of value reports VT_NULL, which the tests see for unknown hardware facts and
    // unreadable command lines.
    out->vt = VT_NULL;
  }
  return S_OK;
}

class ClassObject final : public ComObject<IWbemClassObject> {
 public:
  explicit ClassObject(WmiInstance instance) : instance_(std::move(instance)) {}

  // The first property whose name matches, ignoring case, answers. value, type and flavor may each
  // be null, and are then skipped. When no property matches, value is not touched.
  HRESULT Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    if (name == nullptr || flags != 0) return WBEM_E_INVALID_PARAMETER;
    for (const auto& property : instance_) {
      if (!EqualsIgnoreCase(property.name, name)) continue;
      if (value != nullptr) {
        const HRESULT hr = ToVariant(property.value, value);
        if (FAILED(hr)) return hr;
      }
      if (type != nullptr) *type = property.type;
      if (flavor != nullptr) *flavor = 0;
      return WBEM_S_NO_ERROR;
    }
    return WBEM_E_NOT_FOUND;
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IWbemClassObject; }

 private:
  WmiInstance instance_;
};

// Hands out each instance once. next_ moves forward over instances_, and each entry is moved into
// the new object it becomes.
class ObjectEnumerator final : public ComObject<IEnumWbemClassObject> {
 public:
  explicit ObjectEnumerator(std::vector<WmiInstance> instances) : instances_(std::move(instances)) {}

  HRESULT Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
    (void)timeout;  // the objects are all there: nothing is waited for
    if (objects == nullptr || returned == nullptr) return WBEM_E_INVALID_PARAMETER;
    *returned = 0;
    try {
      while (*returned < count && next_ < instances_.size()) {
        objects[*returned] = new ClassObject(std::move(instances_[next_]));
        ++next_;
        ++*returned;
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // A full batch returns WBEM_S_NO_ERROR. A short one, including zero objects once exhausted,
    // returns WBEM_S_FALSE.
    return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IEnumWbemClassObject; }

 private:
  std::vector<WmiInstance> instances_;
  std::size_t next_ = 0;
};

// The instances a query selects, cut down to the properties it names.
std::vector<WmiInstance> Select(const WqlQuery& query, std::vector<WmiInstance> instances) {
  std::vector<WmiInstance> selected;
  for (auto& instance : instances) {
    if (query.where) {
      bool matches = false;
      for (const auto& property : instance) {
        if (!EqualsIgnoreCase(property.name, query.where->property)) continue;
        const auto text = ComparableText(property.value);
        matches = text && EqualsIgnoreCase(*text, query.where->value);
      }
      if (!matches) continue;
    }
    if (!query.properties.empty()) {
      WmiInstance projected;
      for (auto& property : instance) {
        for (const auto& wanted : query.properties) {
          if (EqualsIgnoreCase(property.name, wanted)) {
            projected.push_back(std::move(property));
            break;
          }
        }
      }
      instance = std::move(projected);
    }
    selected.push_back(std::move(instance));
  }
  return selected;
}

// A case-insensitive membership test, used to refuse property names the class does not have.
bool Known(const std::vector<std::u16string>& names, const std::u16string& name) {
  for (const auto& candidate : names) {
    if (EqualsIgnoreCase(candidate, name)) return true;
  }
  return false;
}

// Also exposes IClientSecurity, which is why CoSetProxyBlanket succeeds on services but fails on
// the locator.
class Services final : public com::MultiInterfaceObject<com::Exposes<IWbemServices, IID_IWbemServices>,
                                                    com::Exposes<IClientSecurity, IID_IClientSecurity>> {
 public:
  explicit Services(std::filesystem::path root) : root_(std::move(root)) {}

  // The checks run in order: arguments, language, parse, class, then the selected and where
  // properties. Only after all pass are the class's instances read, afresh for every call, from
  // root_.
  HRESULT ExecQuery(BSTR language, BSTR query, LONG flags, IWbemContext* context,
                    IEnumWbemClassObject** result) override {
    (void)flags;  // results are complete when the call returns, whatever the caller asked
    (void)context;
    if (result == nullptr || query == nullptr || language == nullptr) return WBEM_E_INVALID_PARAMETER;
    *result = nullptr;
    if (!EqualsIgnoreCase(FromBstr(language), u"WQL")) return WBEM_E_INVALID_QUERY_TYPE;
    const auto parsed = ParseWql(FromBstr(query));
    if (!parsed) return WBEM_E_INVALID_QUERY;
    const auto properties = ClassProperties(parsed->class_name);
    if (!properties) return WBEM_E_INVALID_CLASS;
    for (const auto& name : parsed->properties) {
      if (!Known(*properties, name)) return WBEM_E_INVALID_QUERY;
    }
    if (parsed->where && !Known(*properties, parsed->where->property)) return WBEM_E_INVALID_QUERY;
    try {
      *result = new ObjectEnumerator(Select(*parsed, ClassInstances(parsed->class_name, root_)));
      return WBEM_S_NO_ERROR;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::exception&) {
      // The machine's stores went away under the connection.
      return WBEM_E_FAILED;
    }
  }

  // Accepts the same level ranges as CoInitializeSecurity and stores nothing.
  HRESULT SetBlanket(IUnknown* proxy, DWORD authentication_service, DWORD authorization_service,
                     LPOLESTR server_principal, DWORD authentication_level, DWORD impersonation_level,
                     RPC_AUTH_IDENTITY_HANDLE identity, DWORD capabilities) override {
    (void)proxy;
    (void)authentication_service;
    (void)authorization_service;
    (void)server_principal;
    (void)identity;
    (void)capabilities;
    // The service runs in this process: there is no wire to protect, only the levels to check.
    if (authentication_level > RPC_C_AUTHN_LEVEL_PKT_PRIVACY || impersonation_level > RPC_C_IMP_LEVEL_DELEGATE) {
      return E_INVALIDARG;
    }
    return S_OK;
  }

 private:
  // Private, so outside code cannot delete the object directly.
  ~Services() override = default;

  std::filesystem::path root_;
};

class Locator final : public ComObject<IWbemLocator> {
 public:
  HRESULT ConnectServer(BSTR network_resource, BSTR user, BSTR password, BSTR locale, LONG security_flags,
                        BSTR authority, IWbemContext* context, IWbemServices** services) override {
    (void)locale;
    (void)security_flags;
    (void)context;
    if (services == nullptr) return WBEM_E_INVALID_PARAMETER;
    *services = nullptr;
    // Any user, password or authority is refused. Null BSTRs have length 0 and pass.
    if (SysStringLen(user) != 0 || SysStringLen(password) != 0 || SysStringLen(authority) != 0) {
      return E_ACCESSDENIED;  // only the current user's local connection exists here
    }
    if (!EqualsIgnoreCase(FromBstr(network_resource), u"ROOT\\CIMV2")) return WBEM_E_INVALID_NAMESPACE;
    try {
      // The root is captured at connect time, and the services read this root for every later
      // query.
      const auto root = MachineRoot();
      // The loaded profile is discarded; the call only proves that the machine is provisioned. If
      // it throws, the exception becomes RPC_S_SERVER_UNAVAILABLE.
      LoadProfile(root);  // an unprovisioned machine has no WMI service to reach
      *services = new Services(root);
      return WBEM_S_NO_ERROR;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::exception&) {
      return HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    }
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IWbemLocator; }
};

}  // namespace

// The registration in class_registration.cpp queries the wanted interface from this object and
// then releases it.
IWbemLocator* NewLocator() { return new Locator(); }

}  // namespace pv::platform::wbem
