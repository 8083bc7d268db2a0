#pragma once

#include <optional>

#include "platform/machine/profile.h"

namespace pv::platform {

// The machine profile for a Windows call that answers from it. When the machine root is
// unusable the reason (naming PV_MACHINE_ROOT) goes to stderr with the call's name and the
// result is nullopt; the caller then fails the Windows way. Sets no last error.
std::optional<MachineProfile> ProfileForCall(const char* function);

}  // namespace pv::platform
