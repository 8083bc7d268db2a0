#pragma once

// The process's handle table: every HANDLE the layer gives out (files, processes,
// mutexes, snapshots, ...) names a kernel object here.

#include <memory>

#include "platform/include/win_types.h"

namespace pv::platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;

  // Waitable objects answer whether they are signalled. `acquire` asks the object to
  // take what the wait consumes (a mutex becomes owned by the calling thread); it is
  // only true for the wait that will return WAIT_OBJECT_0.
  virtual bool IsWaitable() const { return false; }
  virtual bool TryWait(bool acquire) {
    (void)acquire;
    return false;
  }
  // A waitable object whose owner died while holding it (WAIT_ABANDONED).
  virtual bool WasAbandoned() { return false; }
};

// Registers an object and returns its new handle (never null or INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for a handle that is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes a handle; false when it was not open. The object lives on while others hold it.
bool RemoveHandle(HANDLE handle);

}  // namespace pv::platform
