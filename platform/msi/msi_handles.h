#pragma once

// The process's table of Windows Installer handles (databases, views, records). MSI
// handles are small numbers of their own, apart from kernel handles.

#include <memory>

#include "platform/include/msi.h"

namespace pv::platform {

class MsiObject {
 public:
  virtual ~MsiObject() = default;
};

// Registers an object and returns its new handle (never 0).
MSIHANDLE AddMsiHandle(std::shared_ptr<MsiObject> object);

// The object behind a handle, or null for a handle that is not open.
std::shared_ptr<MsiObject> LookupMsiHandle(MSIHANDLE handle);

template <typename T>
std::shared_ptr<T> LookupMsiHandleAs(MSIHANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupMsiHandle(handle));
}

// Removes a handle and returns its object (null when it was not open); the object lives
// on while others hold it (a view keeps its database).
std::shared_ptr<MsiObject> RemoveMsiHandle(MSIHANDLE handle);

}  // namespace pv::platform
