#pragma once

// The Windows Installer service's operations on the machine root: install (or change) a
// product, repair it, remove it. One runs at a time machine-wide; each takes the install
// lock, first undoes what an interrupted operation left, and either commits whole or
// rolls back.

#include <string>

#include "platform/msi/engine/ui_link.h"
#include "platform/msi/property_string.h"

namespace pv::platform::msi_engine {

struct ServiceRequest {
  enum class Kind { kInstall, kUninstall, kRepair };
  Kind kind = Kind::kInstall;
  std::u16string target;  // a package path (Windows form), or a product code (install of an installed product, uninstall)
  PropertyList properties;
  LogSettings log;
  int ui_channel = -1;  // -1: no installing process to talk to
};

// Runs the operation; the Windows result (0, 1602, 1603, 1605, 1618, 1619, 1633, 3010).
UINT RunServiceOperation(const ServiceRequest& request);

}  // namespace pv::platform::msi_engine
