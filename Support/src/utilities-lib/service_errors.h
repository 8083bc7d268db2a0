#pragma once

// What went wrong while controlling a Windows service: one class per failing step, each
// carrying the thread's last Windows error at the moment it was made.

#include <cstdint>
#include <stdexcept>

namespace WindowsSystemWrapers {

class ServiceErrors : public std::exception {
 public:
  const char* what() const noexcept override { return text_; }
  std::uint32_t LastError() const { return lastError_; }

 protected:
  explicit ServiceErrors(const char* text);

 private:
  const char* text_;
  std::uint32_t lastError_;
};

#define PV_SERVICE_ERROR(Name, Text)              \
  class Name : public ServiceErrors {             \
   public:                                        \
    Name() : ServiceErrors(Text) {}               \
  };

PV_SERVICE_ERROR(OpenSCManagerError, "Cant Open SCManager")
PV_SERVICE_ERROR(OpenServiceError, "Open Service Error")
PV_SERVICE_ERROR(QueryServiceStatusError, "Query Service Status Error")
PV_SERVICE_ERROR(TimeoutWaitingForServiceToStop, "Timeout Waiting For Service To Stop")
PV_SERVICE_ERROR(ServiceCantStart, "Service Cant Start")
PV_SERVICE_ERROR(ServiceCantStop, "Service Cant Stop")
PV_SERVICE_ERROR(StartServiceFail, "Start Service Fail")
PV_SERVICE_ERROR(ChangeServiceConfigFail, "Change Service Config Fail")

#undef PV_SERVICE_ERROR

}  // namespace WindowsSystemWrapers
