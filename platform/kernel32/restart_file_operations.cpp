/*
 * Persists the machine's pending restart file operations as rows of the pending_file_operations
 * table in the file-system store under the machine root, and reads them back. Each queue call
 * inserts one row. Listing walks the rows in id order, so operations return in the order they were
 * queued. A null target column marks an operation without a target.
 */
#include "platform/kernel32/restart_file_operations.h"

#include "platform/kernel32/file_system_store.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform {

void QueueFileOperationForRestart(const RestartFileOperation& operation) {
  WithFileSystemStore(MachineRoot(), [&](sqlite3* db) {
    StoreStatement insert(db, "INSERT INTO pending_file_operations (source, target) VALUES (?1, ?2)");
    insert.Bind(1, ToUtf8(operation.source));
    if (operation.target) {
      insert.Bind(2, ToUtf8(*operation.target));
    } else {
      // Binding NULL rather than an empty string keeps a delete apart from a move to an empty path
      // when the row is read back.
      insert.BindNull(2);
    }
    insert.Step();
  });
}

std::vector<RestartFileOperation> RestartFileOperations() {
  std::vector<RestartFileOperation> operations;
  WithFileSystemStore(MachineRoot(), [&](sqlite3* db) {
    StoreStatement query(db, "SELECT source, target FROM pending_file_operations ORDER BY id");
    while (query.Step()) {
      RestartFileOperation operation{ToUtf16(query.Text(0).value_or("")), std::nullopt};
      if (const auto target = query.Text(1)) operation.target = ToUtf16(*target);
      operations.push_back(std::move(operation));
    }
  });
  return operations;
}

}  // namespace pv::platform
