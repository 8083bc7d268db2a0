/*
 * Stops and starts one Windows service and reports whether it runs. Each public call opens its own
 * service handle through a manager handle that is opened once and then kept, and it closes the
 * service handle when it returns. Stop and Start first read the status and return early when
 * nothing is to be done. Otherwise they set the service to start with Windows, ask for the change,
 * and poll with PendingWait while the state stays pending. The final state then decides whether an
 * error is thrown.
 */
#include "Support/src/utilities-lib/service_wrapper.h"

#include <algorithm>
#include <utility>

#include "Support/src/utilities-lib/service_errors.h"
#include "platform/include/kernel32.h"

namespace WindowsSystemWrapers {
namespace {

using ServiceHandle = Common::Private::AutoHandle<SC_HANDLE, CloseServiceHandle>;

// The pause between the stop request and the first status read.
constexpr DWORD kFirstStopLookMs = 500;
// Poll sleeps a tenth of the wait hint, kept within these bounds. A 30000 ms hint gives 3000 ms, a
// 0 ms hint gives 1000 ms, and a 200000 ms hint gives 10000 ms.
constexpr DWORD kShortestPollMs = 1000;
constexpr DWORD kLongestPollMs = 10000;

bool QueryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) {
  DWORD needed = 0;
  return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                              &needed) != FALSE;
}

// A pending state is judged by its check point: the wait times out once more than the
// service's wait hint passes without the check point rising.
class PendingWait {
 public:
  enum class Outcome { Progressing, QueryFailed, TimedOut };

  PendingWait(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) : service_(service), status_(status) { Restart(); }

  Outcome Poll() {
    Sleep(std::clamp<DWORD>(status_.dwWaitHint / 10, kShortestPollMs, kLongestPollMs));
    if (!QueryStatus(service_, status_)) return Outcome::QueryFailed;
    // A rising check point counts as progress and restarts the timeout window, so a slow service
    // that keeps reporting is never cut off.
    if (status_.dwCheckPoint > checkPoint_) {
      Restart();
    } else if (GetTickCount() - since_ > status_.dwWaitHint) {
      return Outcome::TimedOut;
    }
    return Outcome::Progressing;
  }

 private:
  void Restart() {
    since_ = GetTickCount();
    checkPoint_ = status_.dwCheckPoint;
  }

  SC_HANDLE service_;
  SERVICE_STATUS_PROCESS& status_;
  DWORD since_ = 0;
  DWORD checkPoint_ = 0;
};

// Both operations leave the service starting with Windows, also when they fail later.
void SetAutoStart(SC_HANDLE service) {
  if (!ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr)) {
    throw ChangeServiceConfigFail();
  }
}

}  // namespace

ServiceWrapper::ServiceWrapper(std::u16string serviceName) : serviceName_(std::move(serviceName)) {}

// Opens the manager with full access only on the first call. Later calls reuse the cached handle
// for the wrapper's lifetime.
void ServiceWrapper::OpenManager() {
  if (manager_) return;
  manager_.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager_) throw OpenSCManagerError();
}

// Returns a raw handle. Callers wrap it in ServiceHandle at once so that it is closed on every way
// out, thrown errors included.
SC_HANDLE ServiceWrapper::OpenService(DWORD access) {
  OpenManager();
  const SC_HANDLE service = OpenServiceW(manager_.Get(), serviceName_.c_str(), access);
  if (service == nullptr) throw OpenServiceError();
  return service;
}

bool ServiceWrapper::IsRunning() {
  const ServiceHandle service(OpenService(SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) throw QueryServiceStatusError();
  // Pending states count as not running, as do paused and stopped.
  return status.dwCurrentState == SERVICE_RUNNING;
}

void ServiceWrapper::Stop() {
  const ServiceHandle service(OpenService(SERVICE_ALL_ACCESS));
  SERVICE_STATUS_PROCESS status{};
  if (!QueryStatus(service.Get(), status)) throw QueryServiceStatusError();
  // A service that is already stopping is not waited for here.
  if (status.dwCurrentState == SERVICE_STOPPED || status.dwCurrentState == SERVICE_STOP_PENDING) return;

  SetAutoStart(service.Get());
  SERVICE_STATUS controlStatus{};
  if (!ControlService(service.Get(), SERVICE_CONTROL_STOP, &controlStatus)) throw QueryServiceStatusError();

  Sleep(kFirstStopLookMs);
  if (!QueryStatus(service.Get(), status)) throw QueryServiceStatusError();
  PendingWait wait(service.Get(), status);
  while (status.dwCurrentState == SERVICE_STOP_PENDING) {
    // A failed query or a timeout ends the wait quietly. The check below then judges whatever
    // state was last read.
    if (wait.Poll() != PendingWait::Outcome::Progressing) break;
  }
  if (status.dwCurrentState != SERVICE_STOPPED) throw ServiceCantStop();
}

void ServiceWrapper::Start() {
  const ServiceHandle service(OpenService(SERVICE_ALL_ACCESS));
  SERVICE_STATUS_PROCESS status{};
  if (!QueryStatus(service.Get(), status)) throw QueryServiceStatusError();
  // A running, paused or start-pending service is left as it is.
  if (status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING) return;

  SetAutoStart(service.Get());
  {
    // Unlike the other waits, this one throws on a failed query or a timeout, because
    // StartServiceW cannot start a service that is still stopping.
    PendingWait stopping(service.Get(), status);
    while (status.dwCurrentState == SERVICE_STOP_PENDING) {
      switch (stopping.Poll()) {
        case PendingWait::Outcome::QueryFailed:
          throw QueryServiceStatusError();
        case PendingWait::Outcome::TimedOut:
          throw TimeoutWaitingForServiceToStop();
        case PendingWait::Outcome::Progressing:
          break;
      }
    }
  }

  if (!StartServiceW(service.Get(), 0, nullptr)) throw StartServiceFail();
  if (!QueryStatus(service.Get(), status)) throw QueryServiceStatusError();
  PendingWait starting(service.Get(), status);
  while (status.dwCurrentState == SERVICE_START_PENDING) {
    if (starting.Poll() != PendingWait::Outcome::Progressing) break;
  }
  if (status.dwCurrentState != SERVICE_RUNNING) throw ServiceCantStart();
}

}  // namespace WindowsSystemWrapers
