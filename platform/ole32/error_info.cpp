// Error information: one object per failure, held by the thread until its caller takes it.

#include <mutex>
#include <string>

#include "platform/include/oleauto.h"
#include "platform/ole32/com_object.h"

namespace {

// One object serves both interfaces. The ICreateErrorInfo side writes the description, and the
// same object, queried for IErrorInfo, reads it back.
class ErrorInfoObject : public pv::platform::com::ComObject<IErrorInfo>, public ICreateErrorInfo {
 public:
  // IUnknown, shared by both interfaces.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // ICreateErrorInfo is answered here because ComObject knows only IErrorInfo. Every other
    // request, including one with a null out pointer, goes to the base.
    if (object != nullptr && iid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, object);
  }
  // Both bases declare AddRef and Release, so these overrides route each to the single count in
  // ComObject.
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }

  HRESULT GetDescription(BSTR* description) override {
    if (description == nullptr) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    *description =
        has_description_ ? SysAllocStringLen(description_.data(), static_cast<UINT>(description_.size())) : nullptr;
    // An unset description gives null with S_OK, and a set but empty one is allocated like any
    // other. Only a failed allocation reports E_OUTOFMEMORY.
    return has_description_ && *description == nullptr ? E_OUTOFMEMORY : S_OK;
  }

  HRESULT SetDescription(LPOLESTR description) override {
    std::lock_guard lock(mutex_);
    // A null description is recorded as unset, which GetDescription tells apart from an empty one.
    has_description_ = description != nullptr;
    description_ = description != nullptr ? description : u"";
    return S_OK;
  }

 protected:
  bool Implements(REFIID iid) const override { return iid == IID_IErrorInfo; }

 private:
  std::mutex mutex_;
  bool has_description_ = false;
  std::u16string description_;
};

// The thread's error information; the thread holds one reference.
struct ThreadErrorInfo {
  IErrorInfo* info = nullptr;
  // Drops the reference still held by a thread that exits without calling GetErrorInfo.
  ~ThreadErrorInfo() {
    if (info != nullptr) info->Release();
  }
};

thread_local ThreadErrorInfo thread_error_info;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** error_info) {
  if (error_info == nullptr) return E_INVALIDARG;
  *error_info = new ErrorInfoObject;
  return S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* error_info) {
  if (reserved != 0) return E_INVALIDARG;
  // Adding the new reference before releasing the old keeps the object alive when the same one is
  // set again.
  if (error_info != nullptr) error_info->AddRef();
  if (thread_error_info.info != nullptr) thread_error_info.info->Release();
  thread_error_info.info = error_info;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** error_info) {
  if (reserved != 0 || error_info == nullptr) return E_INVALIDARG;
  *error_info = thread_error_info.info;  // the thread's reference passes to the caller
  // Taking clears the slot, so a second GetErrorInfo gives null and S_FALSE.
  thread_error_info.info = nullptr;
  return *error_info != nullptr ? S_OK : S_FALSE;
}
