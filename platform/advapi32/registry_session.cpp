#include "platform/advapi32/registry_session.h"

#include <unistd.h>

#include <memory>
#include <mutex>

#include "platform/include/winerror.h"
#include "platform/machine/machine_root.h"

namespace pv::platform::registry {
namespace {

struct Connection {
  std::filesystem::path root;
  pid_t pid = 0;
  std::unique_ptr<Database> db;
  MachineProfile profile;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

Connection& Current() {
  static Connection* connection = new Connection;  // outlives static destruction
  return *connection;
}

std::filesystem::path CurrentRoot() {
  try {
    return MachineRoot();
  } catch (const MachineRootError& e) {
    throw RegistryError(ERROR_REGISTRY_IO_FAILED, e.what());
  }
}

// The connection for the current root, (re)opened when the root or the process changed.
Connection& Connect() {
  auto& connection = Current();
  const auto root = CurrentRoot();
  if (connection.pid != getpid()) {
    // A connection inherited through fork belongs to the parent: leave it untouched.
    (void)connection.db.release();
    connection.root.clear();
  }
  if (!connection.db || connection.root != root) {
    connection.db.reset();
    connection.root.clear();
    connection.db = std::make_unique<Database>(RegistryFile(root), false);
    connection.root = root;
    connection.pid = getpid();
  }
  // Read afresh for every call: another process (or a test) may switch elevation at any
  // time, and a file's time stamp is too coarse to tell two quick rewrites apart.
  try {
    connection.profile = LoadProfile(root);
  } catch (const std::exception& e) {
    throw RegistryError(ERROR_REGISTRY_IO_FAILED, e.what());
  }
  return connection;
}

}  // namespace

void WithRegistry(bool writing, const std::function<void(Session&)>& work) {
  std::lock_guard lock(RegistryMutex());
  auto& connection = Connect();
  Session session{*connection.db, connection.profile};
  connection.db->Transact(writing, [&] { work(session); });
}

}  // namespace pv::platform::registry
