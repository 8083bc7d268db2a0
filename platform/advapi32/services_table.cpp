/*
 * Stores the service table as JSON in <root>/services.json and routes every edit through Transact.
 * Transact holds an exclusive flock on <root>/services.lock while it parses the file, settles
 * pending states that StatusAt finds ended and runs the caller's edit. On a true result it writes
 * a side file and renames it over the table. Fields absent from an entry take the Service
 * defaults, and only the name is required. The status of a pending service is derived from elapsed
 * clock time, not stored.
 */
#include "platform/advapi32/services_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/include/advapi32.h"
#include "platform/machine/clock.h"
#include "platform/machine/text.h"

namespace pv::platform::services {
namespace {

using nlohmann::json;

// Holds an exclusive lock on <root>/services.lock.
class TableLock {
 public:
  explicit TableLock(const std::filesystem::path& root)
      : fd_(::open((root / "services.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open the service table's lock in " + root.string());
    // flock blocks until the lock is granted. The lock is held until the destructor closes the
    // descriptor, which in Transact happens after the rename.
    while (::flock(fd_, LOCK_EX) != 0) {
    }
  }
  ~TableLock() { ::close(fd_); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  int fd_;
};

json ToJson(const Service& s) {
  return {{"name", s.name},
          {"displayName", s.display_name},
          {"type", s.type},
          {"startType", s.start_type},
          {"state", s.state},
          {"pendingSince", s.pending_since_ms},
          {"startMs", s.start_ms},
          {"stopMs", s.stop_ms},
          {"waitHintMs", s.wait_hint_ms},
          {"checkpointMs", s.checkpoint_ms},
          {"hangs", s.hangs}};
}

Service FromJson(const json& j) {
  Service s;
  s.name = j.at("name").get<std::string>();
  s.display_name = j.value("displayName", s.name);
  s.type = j.value("type", s.type);
  s.start_type = j.value("startType", s.start_type);
  s.state = j.value("state", s.state);
  s.pending_since_ms = j.value("pendingSince", s.pending_since_ms);
  s.start_ms = j.value("startMs", s.start_ms);
  s.stop_ms = j.value("stopMs", s.stop_ms);
  s.wait_hint_ms = j.value("waitHintMs", s.wait_hint_ms);
  s.checkpoint_ms = j.value("checkpointMs", s.checkpoint_ms);
  s.hangs = j.value("hangs", s.hangs);
  return s;
}

bool IsPending(DWORD state) { return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING; }

}  // namespace

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock::Now().time_since_epoch()).count();
}

Status StatusAt(const Service& service, std::int64_t now_ms) {
  if (!IsPending(service.state)) return {service.state, 0, 0};
  // Clamping keeps elapsed at 0 when the clock reads earlier than pending_since_ms.
  const std::int64_t elapsed = std::max<std::int64_t>(0, now_ms - service.pending_since_ms);
  const std::uint32_t takes = service.state == SERVICE_START_PENDING ? service.start_ms : service.stop_ms;
  if (!service.hangs && elapsed >= takes) {
    return {service.state == SERVICE_START_PENDING ? SERVICE_RUNNING : SERVICE_STOPPED, 0, 0};
  }
  // Example: a start-pending service has start_ms 1000, checkpoint_ms 500 and wait hint 3000. Read
  // 700 ms in, it has not finished: risen is 700/500 = 1, so it reports check point 2 and wait
  // hint 3000. At 1200 ms it reports SERVICE_RUNNING, unless it hangs, in which case the check
  // point keeps rising (3 at 1200).
  const auto risen = service.checkpoint_ms == 0 ? 0 : elapsed / service.checkpoint_ms;
  return {service.state, static_cast<DWORD>(1 + risen), service.wait_hint_ms};
}

std::filesystem::path TableFile(const std::filesystem::path& root) { return root / "services.json"; }

void Transact(const std::filesystem::path& root, const std::function<bool(std::vector<Service>&)>& change) {
  TableLock lock(root);
  std::ifstream in(TableFile(root));
  if (!in) throw std::runtime_error("the machine root " + root.string() + " has no service table (services.json)");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Service> table;
  const json document = json::parse(text.str());
  for (const json& item : document.at("services")) table.push_back(FromJson(item));

  const std::int64_t now = NowMs();
  for (auto& service : table) {
    const Status status = StatusAt(service, now);
    if (status.state != service.state) service.state = status.state;
  }
  // A false result skips writing, so the file stays unchanged, even for the states settled above.
  if (!change(table)) return;

  json items = json::array();
  for (const auto& service : table) items.push_back(ToJson(service));
  const auto file = TableFile(root);
  // Writing a side file and renaming it replaces the table in one step, so no reader sees a
  // half-written file. The pid keeps the side files of different processes apart.
  const auto aside = std::filesystem::path(file.string() + ".tmp-" + std::to_string(::getpid()));
  {
    std::ofstream out(aside, std::ios::trunc);
    out << json{{"services", items}}.dump(2) << "\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + aside.string());
  }
  std::filesystem::rename(aside, file);
}

Service* Find(std::vector<Service>& table, const std::string& name) {
  for (auto& service : table) {
    if (EqualsIgnoreCase(std::string_view(service.name), std::string_view(name))) return &service;
  }
  return nullptr;
}

}  // namespace pv::platform::services
