#pragma once

#include <filesystem>

#include "platform/advapi32/services_table.h"
#include "platform/machine/profile.h"

namespace pv::platform {

// Creates the machine root's service table when missing, with the Windows services the
// program relies on: "msiserver" (Windows Installer, demand start, stopped). An existing
// table keeps its services.
void ProvisionServices(const std::filesystem::path& root, const MachineProfile& profile = {});

// Adds a service to the table or replaces the one of that name (tests set up product
// services, slow or hanging ones this way). A service added in a pending state begins it
// now.
void AddService(const std::filesystem::path& root, const services::Service& service);

}  // namespace pv::platform
