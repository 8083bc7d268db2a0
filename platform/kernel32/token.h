#pragma once

// Access tokens: every process of the emulated machine runs as the profile's user, with
// the profile's elevation.

#include <string>

#include "platform/include/win_types.h"
#include "platform/kernel32/handles.h"

namespace pv::platform {

class TokenObject : public KernelObject {
 public:
  TokenObject(DWORD process_id, std::string user_name, bool elevated, DWORD access)
      : process_id_(process_id), user_name_(std::move(user_name)), elevated_(elevated), access_(access) {}

  DWORD ProcessId() const { return process_id_; }
  const std::string& UserName() const { return user_name_; }
  bool Elevated() const { return elevated_; }
  bool Grants(DWORD rights) const { return (access_ & rights) == rights; }

 private:
  DWORD process_id_;
  std::string user_name_;
  bool elevated_;
  DWORD access_;
};

}  // namespace pv::platform
