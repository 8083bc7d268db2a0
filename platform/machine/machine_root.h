#pragma once

#include <filesystem>
#include <stdexcept>

namespace pv::platform {

// The environment variable that names the emulated machine's root folder.
inline constexpr const char* kMachineRootVariable = "PV_MACHINE_ROOT";

// Raised when there is no usable machine root: the variable is unset, names no folder,
// or the folder was never provisioned. The message names the variable.
class MachineRootError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder PV_MACHINE_ROOT names (absolute, as given). Throws MachineRootError when the
// variable is unset or empty or the folder does not exist.
std::filesystem::path MachineRoot();

// Drive C: of the machine: <root>/c.
std::filesystem::path DriveC();

}  // namespace pv::platform
