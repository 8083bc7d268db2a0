/*
 * Creates the kernel/mutexes folder, then opens a ProcessTable once so that its SQLite file and
 * schema exist.
 */
#include "platform/kernel32/provision_processes.h"

#include "platform/kernel32/process_table.h"

namespace pv::platform {

void ProvisionProcesses(const std::filesystem::path& root, const MachineProfile&) {
  std::filesystem::create_directories(root / "kernel" / "mutexes");
  ProcessTable table(root);  // creates the table
}

}  // namespace pv::platform
