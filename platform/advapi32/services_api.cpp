// The Service Control Manager's functions over the service table.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/kernel32/elevation.h"
#include "platform/advapi32/services_table.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

namespace pv::platform::services {
namespace {

// The standard READ_CONTROL and GENERIC_READ access bits.
constexpr DWORD kReadControl = 0x00020000;
constexpr DWORD kGenericRead = 0x80000000;
// What an account without administrator rights may open.
constexpr DWORD kManagerReadRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | kReadControl | kGenericRead;
// A non-elevated caller who asks OpenServiceW for any bit outside this set gets
// ERROR_ACCESS_DENIED.
constexpr DWORD kServiceReadRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS |
                                     SERVICE_INTERROGATE | 0x0100 /* user-defined control */ | kReadControl |
                                     kGenericRead;

// One open SC_HANDLE. Lookup hands out the shared_ptr, so a call can keep using the entry after
// another thread closes the handle.
struct OpenHandle {
  bool is_manager = false;
  DWORD access = 0;
  std::string service;  // the service's stored name
};

// SC_HANDLEs are their own kind of handle: CloseHandle does not take them.
struct HandleTable {
  std::mutex mutex;
  // The counter grows by 4 before each handle is added, so the first handle is 0x5C004; values are
  // not reused until the counter wraps.
  std::uintptr_t next = 0x5C000;
  std::map<std::uintptr_t, std::shared_ptr<OpenHandle>> open;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

SC_HANDLE AddHandle(std::shared_ptr<OpenHandle> handle) {
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  table.next += 4;
  table.open[table.next] = std::move(handle);
  return reinterpret_cast<SC_HANDLE>(table.next);
}

// Returns a shared copy so the caller uses the entry outside the lock; an unknown or closed handle
// gives null.
std::shared_ptr<OpenHandle> Lookup(SC_HANDLE handle) {
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  const auto it = table.open.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.open.end() ? nullptr : it->second;
}

// A failure: the function returns FALSE (or null) with this last error.
struct Failure {
  DWORD code;
};

[[noreturn]] void Fail(DWORD code) { throw Failure{code}; }

// Runs a function's body and turns failures into its Windows result.
template <typename Result, typename Body>
Result Call(Result failed, Body body) {
  try {
    return body();
  } catch (const Failure& failure) {
    SetLastError(failure.code);
  } catch (const MachineRootError& error) {
    std::fprintf(stderr, "Service Control Manager: %s\n", error.what());
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Service Control Manager: %s\n", error.what());
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
  }
  return failed;
}

// The service behind a handle opened with `right`.
std::shared_ptr<OpenHandle> ServiceHandle(SC_HANDLE handle, DWORD right) {
  // A manager handle passed as a service is ERROR_INVALID_HANDLE, and every bit of `right` must
  // have been requested at open time.
  const auto open = Lookup(handle);
  if (!open || open->is_manager) Fail(ERROR_INVALID_HANDLE);
  if ((open->access & right) != right) Fail(ERROR_ACCESS_DENIED);
  return open;
}

// Runs `change` on the handle's service in the table.
void WithService(const OpenHandle& open, const std::function<bool(Service&)>& change) {
  // Finds the service again by its stored name inside the transaction; `change` returns true only
  // when it has modified the service.
  Transact(MachineRoot(), [&](std::vector<Service>& table) {
    Service* service = Find(table, open.service);
    if (service == nullptr) Fail(ERROR_SERVICE_DOES_NOT_EXIST);  // deleted meanwhile
    return change(*service);
  });
}

SERVICE_STATUS_PROCESS StatusRecord(const Service& service) {
  // Only a running or paused service reports that it accepts stop; the process id, flags and exit
  // codes stay zero.
  const Status status = StatusAt(service, NowMs());
  SERVICE_STATUS_PROCESS record{};
  record.dwServiceType = service.type;
  record.dwCurrentState = status.state;
  record.dwControlsAccepted =
      status.state == SERVICE_RUNNING || status.state == SERVICE_PAUSED ? SERVICE_ACCEPT_STOP : 0;
  record.dwCheckPoint = status.check_point;
  record.dwWaitHint = status.wait_hint;
  return record;
}

void CopyStatus(const SERVICE_STATUS_PROCESS& record, SERVICE_STATUS* status) {
  // SERVICE_STATUS has the same layout as the start of SERVICE_STATUS_PROCESS, so a prefix copy
  // fills it.
  std::memcpy(status, &record, sizeof(SERVICE_STATUS));  // the leading seven members
}

}  // namespace
}  // namespace pv::platform::services

using namespace pv::platform::services;

SC_HANDLE OpenSCManagerW(LPCWSTR machine_name, LPCWSTR database_name, DWORD desired_access) {
  return Call<SC_HANDLE>(nullptr, [&] {
    // Only the local machine is served: the name must be null or empty.
    if (machine_name != nullptr && machine_name[0] != 0) Fail(RPC_S_SERVER_UNAVAILABLE);
    if (database_name != nullptr && !pv::platform::EqualsIgnoreCase(database_name, u"ServicesActive")) {
      Fail(ERROR_INVALID_NAME);
    }
    const auto root = pv::platform::MachineRoot();
    // Opening the table here makes a missing or unreadable machine root fail at open time instead
    // of at the first service call.
    Transact(root, [](std::vector<Service>&) { return false; });  // the manager needs its table
    // Elevation is read from the profile at each open; for example, a non-elevated request for
    // SC_MANAGER_CREATE_SERVICE is denied.
    if (!pv::platform::CurrentProcessElevated(pv::platform::LoadProfile(root)) && (desired_access & ~kManagerReadRights) != 0) {
      Fail(ERROR_ACCESS_DENIED);
    }
    auto open = std::make_shared<OpenHandle>();
    open->is_manager = true;
    open->access = desired_access;
    return AddHandle(open);
  });
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR service_name, DWORD desired_access) {
  return Call<SC_HANDLE>(nullptr, [&] {
    const auto open_manager = Lookup(manager);
    // A service handle passed as the manager is ERROR_INVALID_HANDLE.
    if (!open_manager || !open_manager->is_manager) Fail(ERROR_INVALID_HANDLE);
    if (service_name == nullptr || service_name[0] == 0) Fail(ERROR_INVALID_NAME);
    const auto root = pv::platform::MachineRoot();
    std::string stored;
    Transact(root, [&](std::vector<Service>& table) {
      // The handle keeps the table's own spelling of the name, which WithService later uses to
      // look the service up.
      const Service* service = Find(table, pv::platform::ToUtf8(service_name));
      if (service == nullptr) Fail(ERROR_SERVICE_DOES_NOT_EXIST);
      stored = service->name;
      return false;
    });
    // Runs after the lookup, so a missing service reports ERROR_SERVICE_DOES_NOT_EXIST even to a
    // caller who would be denied.
    if (!pv::platform::CurrentProcessElevated(pv::platform::LoadProfile(root)) && (desired_access & ~kServiceReadRights) != 0) {
      Fail(ERROR_ACCESS_DENIED);
    }
    auto open = std::make_shared<OpenHandle>();
    open->access = desired_access;
    open->service = stored;
    return AddHandle(open);
  });
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE info_level, LPBYTE buffer, DWORD buffer_size,
                          LPDWORD bytes_needed) {
  return Call<BOOL>(FALSE, [&] {
    const auto open = ServiceHandle(service, SERVICE_QUERY_STATUS);
    if (info_level != SC_STATUS_PROCESS_INFO) Fail(ERROR_INVALID_LEVEL);
    if (bytes_needed == nullptr) Fail(ERROR_INVALID_PARAMETER);
    *bytes_needed = sizeof(SERVICE_STATUS_PROCESS);
    if (buffer == nullptr || buffer_size < sizeof(SERVICE_STATUS_PROCESS)) Fail(ERROR_INSUFFICIENT_BUFFER);
    WithService(*open, [&](Service& found) {
      const SERVICE_STATUS_PROCESS record = StatusRecord(found);
      std::memcpy(buffer, &record, sizeof record);
      return false;
    });
    return TRUE;
  });
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
  return Call<BOOL>(FALSE, [&] {
    const auto open = ServiceHandle(service, SERVICE_QUERY_STATUS);
    if (status == nullptr) Fail(ERROR_INVALID_PARAMETER);
    WithService(*open, [&](Service& found) {
      CopyStatus(StatusRecord(found), status);
      return false;
    });
    return TRUE;
  });
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
  return Call<BOOL>(FALSE, [&] {
    // Only stop is supported, and this is checked before the handle.
    if (control != SERVICE_CONTROL_STOP) Fail(ERROR_INVALID_SERVICE_CONTROL);
    const auto open = ServiceHandle(service, SERVICE_STOP);
    if (status == nullptr) Fail(ERROR_INVALID_PARAMETER);
    WithService(*open, [&](Service& found) {
      // A stopped service is not active, and one that is starting or stopping cannot take the
      // control; otherwise the stop moves the service to STOP_PENDING with the current time.
      if (found.state == SERVICE_STOPPED) Fail(ERROR_SERVICE_NOT_ACTIVE);
      if (found.state == SERVICE_START_PENDING || found.state == SERVICE_STOP_PENDING) {
        Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
      }
      found.state = SERVICE_STOP_PENDING;
      found.pending_since_ms = NowMs();
      CopyStatus(StatusRecord(found), status);
      return true;
    });
    return TRUE;
  });
}

BOOL StartServiceW(SC_HANDLE service, DWORD argc, LPCWSTR*) {
  return Call<BOOL>(FALSE, [&] {
    const auto open = ServiceHandle(service, SERVICE_START);
    // Start arguments are not supported: any argc other than 0 fails.
    if (argc != 0) Fail(ERROR_INVALID_PARAMETER);
    WithService(*open, [&](Service& found) {
      // Disabled is checked first, so a disabled service that is running reports
      // ERROR_SERVICE_DISABLED.
      if (found.start_type == SERVICE_DISABLED) Fail(ERROR_SERVICE_DISABLED);
      if (found.state != SERVICE_STOPPED) Fail(ERROR_SERVICE_ALREADY_RUNNING);
      found.state = SERVICE_START_PENDING;
      found.pending_since_ms = NowMs();
      return true;
    });
    return TRUE;
  });
}

BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD service_type, DWORD start_type, DWORD error_control,
                          LPCWSTR binary_path_name, LPCWSTR load_order_group, LPDWORD tag_id, LPCWSTR dependencies,
                          LPCWSTR service_start_name, LPCWSTR password, LPCWSTR display_name) {
  return Call<BOOL>(FALSE, [&] {
    const auto open = ServiceHandle(service, SERVICE_CHANGE_CONFIG);
    // Only the start type is modelled; anything else would be silently lost.
    if (error_control != SERVICE_NO_CHANGE || binary_path_name != nullptr || load_order_group != nullptr ||
        tag_id != nullptr || dependencies != nullptr || service_start_name != nullptr || password != nullptr ||
        display_name != nullptr) {
      Fail(ERROR_INVALID_PARAMETER);
    }
    // SERVICE_BOOT_START and SERVICE_SYSTEM_START are rejected along with any unknown value.
    if (start_type != SERVICE_NO_CHANGE && start_type != SERVICE_AUTO_START && start_type != SERVICE_DEMAND_START &&
        start_type != SERVICE_DISABLED) {
      Fail(ERROR_INVALID_PARAMETER);
    }
    WithService(*open, [&](Service& found) {
      // A service type may be given only when it equals the current one.
      if (service_type != SERVICE_NO_CHANGE && service_type != found.type) Fail(ERROR_INVALID_PARAMETER);
      // Returning false marks the service as unchanged.
      if (start_type == SERVICE_NO_CHANGE) return false;
      found.start_type = start_type;
      return true;
    });
    return TRUE;
  });
}

// Does not go through Call. Erasing the entry drops only the table's reference, so a call already
// holding the shared_ptr finishes with it; a second close gives ERROR_INVALID_HANDLE.
BOOL CloseServiceHandle(SC_HANDLE handle) {
  auto& table = Handles();
  std::lock_guard lock(table.mutex);
  if (table.open.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
