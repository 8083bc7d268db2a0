#pragma once

#include <functional>

#include "platform/advapi32/registry_store.h"
#include "platform/machine/profile.h"

namespace pv::platform::registry {

// What one registry operation works with: the database of the current machine root
// (PV_MACHINE_ROOT) and its profile.
struct Session {
  Database& db;
  const MachineProfile& profile;
};

// Runs `work` as one transaction on the current machine root's registry. Calls from the
// threads of a process take turns; other processes share the database file. The
// connection follows PV_MACHINE_ROOT when it changes and is never carried into a forked
// child. Throws RegistryError (ERROR_REGISTRY_IO_FAILED) for a missing or unprovisioned
// machine root or a store failure.
void WithRegistry(bool writing, const std::function<void(Session&)>& work);

}  // namespace pv::platform::registry
