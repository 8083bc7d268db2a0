#pragma once

// The base of the port's COM objects that answer to several interfaces: one thread-safe
// reference count and one QueryInterface for all of them.
//
//   class Link final : public com::MultiInterfaceObject<com::Exposes<IShellLinkW, IID_IShellLinkW>,
//                                                        com::Exposes<IPersistFile, IID_IPersistFile>> { ... };
//
// Each `Exposes` names an interface the object derives from and the IIDs it answers
// with it (a dual interface also answers IID_IDispatch, say). IID_IUnknown always gives
// the first interface, so every request for the object's identity yields one pointer.

#include <atomic>

#include "platform/include/ole32.h"

namespace pv::platform::com {

template <typename InterfaceType, const IID&... Ids>
struct Exposes {
  using Interface = InterfaceType;
  static bool Answers(REFIID iid) { return ((iid == Ids) || ...); }
};

template <typename First, typename... Rest>
class MultiInterfaceObject : public First::Interface, public Rest::Interface... {
 public:
  MultiInterfaceObject() = default;
  MultiInterfaceObject(const MultiInterfaceObject&) = delete;
  MultiInterfaceObject& operator=(const MultiInterfaceObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || First::Answers(iid)) {
      *object = static_cast<typename First::Interface*>(this);
    } else {
      // The first interface in the list that answers wins.
      (void)((Rest::Answers(iid) ? (*object = static_cast<typename Rest::Interface*>(this), true) : false) || ...);
    }
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~MultiInterfaceObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// Makes a new object of a class (reference count 1) and asks it for `iid`: the body of a
// class-table factory.
template <typename Object>
HRESULT CreateAndQuery(REFIID iid, void** object) {
  auto* created = new Object();
  const HRESULT hr = created->QueryInterface(iid, object);
  created->Release();
  return hr;
}

}  // namespace pv::platform::com
