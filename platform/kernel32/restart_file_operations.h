#pragma once

// The machine's list of file operations for the next restart (MoveFileExW with
// MOVEFILE_DELAY_UNTIL_REBOOT), kept in the file-system store of the machine root.

#include <optional>
#include <string>
#include <vector>

namespace pv::platform {

struct RestartFileOperation {
  std::u16string source;                // full Windows path
  std::optional<std::u16string> target; // none: delete the source
  bool operator==(const RestartFileOperation&) const = default;
};

// Appends an operation. Throws MachineRootError without a machine root.
void QueueFileOperationForRestart(const RestartFileOperation& operation);

// The queued operations, oldest first.
std::vector<RestartFileOperation> RestartFileOperations();

}  // namespace pv::platform
