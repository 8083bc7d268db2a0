/*
 * Ensures <root>/tasks exists; create_directories does nothing when the folder is already there.
 */
#include "platform/taskschd/provision.h"

namespace pv::platform {

void ProvisionTaskScheduler(const std::filesystem::path& root, const MachineProfile&) {
  std::filesystem::create_directories(root / "tasks");
}

}  // namespace pv::platform
