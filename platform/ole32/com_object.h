#pragma once

// The base of the port's own COM objects: a thread-safe reference count and
// QueryInterface over the interfaces an object lists.

#include <atomic>
#include <initializer_list>

#include "platform/include/ole32.h"

namespace pv::platform::com {

template <typename Interface>
class ComObject : public Interface {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || Implements(iid)) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The interfaces besides IUnknown that the object answers to.
  virtual bool Implements(REFIID iid) const = 0;

  static bool OneOf(REFIID iid, std::initializer_list<IID> iids) {
    for (const auto& candidate : iids) {
      if (candidate == iid) return true;
    }
    return false;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Hands a new object (reference count 1) to an out parameter of interface type.
template <typename Interface, typename Object>
HRESULT HandOut(Object* object, Interface** out) {
  if (out == nullptr) {
    object->Release();
    return E_POINTER;
  }
  *out = object;
  return S_OK;
}

}  // namespace pv::platform::com
