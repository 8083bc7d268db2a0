#pragma once

// Controls one Windows service by its key name: is it running, stop it, start it. Every
// failure raises one of the service errors; nothing is logged or retried here. Waits for
// pending states follow the service's check point and wait hint on the machine clock.

#include <string>

#include "Support/src/utilities-lib/auto_handle.h"
#include "platform/include/advapi32.h"

namespace WindowsSystemWrapers {

class ServiceWrapper {
 public:
  explicit ServiceWrapper(std::u16string serviceName);
  ServiceWrapper(const ServiceWrapper&) = delete;
  ServiceWrapper& operator=(const ServiceWrapper&) = delete;

  bool IsRunning();
  // Returns once the service is stopped, or at once when it was stopped or stopping.
  void Stop();
  // Returns once the service runs, or at once when it was not stopped or stopping.
  void Start();

 private:
  using ScHandle = Common::Private::AutoHandle<SC_HANDLE, CloseServiceHandle>;

  void OpenManager();
  SC_HANDLE OpenService(DWORD access);

  std::u16string serviceName_;
  ScHandle manager_;
};

}  // namespace WindowsSystemWrapers
