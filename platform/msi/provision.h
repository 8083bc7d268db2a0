#pragma once

#include <filesystem>

#include "platform/machine/profile.h"

namespace pv::platform {

// Creates the machine's installed-products database (empty: a fresh Windows has no
// products of ours) in WAL mode. An existing database is kept as it is.
void ProvisionInstallerDatabase(const std::filesystem::path& root, const MachineProfile& profile = {});

}  // namespace pv::platform
