/*
 * Reads the machine root from the environment and requires an existing folder; DriveC builds on it
 * and throws the same errors.
 */
#include "platform/machine/machine_root.h"

#include <cstdlib>
#include <string>

namespace pv::platform {

std::filesystem::path MachineRoot() {
  const char* value = std::getenv(kMachineRootVariable);
  if (value == nullptr || *value == '\0') {
    throw MachineRootError(std::string(kMachineRootVariable) +
                           " is not set: it must name the folder of the emulated Windows machine");
  }
  std::filesystem::path root = std::filesystem::absolute(value);
  std::error_code error;
  // The error_code overload makes an unreadable path count as no folder instead of throwing.
  if (!std::filesystem::is_directory(root, error)) {
    throw MachineRootError(std::string(kMachineRootVariable) + " names " + root.string() + ", which is not a folder");
  }
  return root;
}

std::filesystem::path DriveC() { return MachineRoot() / "c"; }

}  // namespace pv::platform
