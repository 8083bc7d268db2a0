#pragma once

// The machine's services: <root>/services.json, changed under a lock file so that several
// processes share one table. A service's pending states advance on the machine clock
// (clock::Now), computed when the table is read.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

namespace pv::platform::services {

struct Service {
  std::string name;  // the key name, found case-insensitively
  std::string display_name;
  DWORD type = 0x10;                  // SERVICE_WIN32_OWN_PROCESS
  DWORD start_type = 3;               // SERVICE_DEMAND_START
  DWORD state = 1;                    // SERVICE_STOPPED; a pending state began at `pending_since`
  std::int64_t pending_since_ms = 0;  // machine time, milliseconds since 1970

  // How the service behaves: how long its start and stop take, the wait hint it reports
  // while pending, how often its check point rises (0: never), and whether a pending
  // state never ends (a hanging service).
  std::uint32_t start_ms = 1000;
  std::uint32_t stop_ms = 400;
  std::uint32_t wait_hint_ms = 3000;
  std::uint32_t checkpoint_ms = 500;
  bool hangs = false;
};

// A service's status at `now_ms`.
struct Status {
  DWORD state;
  DWORD check_point;
  DWORD wait_hint;
};
Status StatusAt(const Service& service, std::int64_t now_ms);

// The machine clock's time in milliseconds since 1970.
std::int64_t NowMs();

std::filesystem::path TableFile(const std::filesystem::path& root);

// Reads the table, lets `change` edit it (a true result writes it back), under the lock.
// Pending states that have ended are settled first. Throws MachineRootError for an
// unusable root and std::runtime_error for a machine without a service table.
void Transact(const std::filesystem::path& root, const std::function<bool(std::vector<Service>&)>& change);

// The service of a name (case-insensitive) in a table.
Service* Find(std::vector<Service>& table, const std::string& name);

}  // namespace pv::platform::services
