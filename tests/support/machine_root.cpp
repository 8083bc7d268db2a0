/*
 * Makes a uniquely named folder with mkdtemp and points PV_MACHINE_ROOT at it, after saving any
 * previous value. On destruction it restores or unsets the variable and removes the folder,
 * ignoring removal errors.
 */
#include "tests/support/machine_root.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace pv::testing {

TempMachineRoot::TempMachineRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pv-machine-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string itself.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot create a machine root in " + pattern);
  }
  path_ = pattern;
  if (const char* old = std::getenv(kMachineRootVariable)) {
    previous_ = old;
  }
  ::setenv(kMachineRootVariable, path_.c_str(), 1);
}

TempMachineRoot::~TempMachineRoot() {
  if (previous_) {
    ::setenv(kMachineRootVariable, previous_->c_str(), 1);
  } else {
    ::unsetenv(kMachineRootVariable);
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace pv::testing
