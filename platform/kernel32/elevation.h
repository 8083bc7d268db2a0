#pragma once

// Whether a process has administrator rights. The profile says whether the machine's
// programs run elevated (the setup program asks for it); a process started without
// elevation (the desktop shell starting a program for an elevated caller) carries the
// variable below with "0", and the process layer hands it on to that process's children,
// as Windows hands a filtered token on.

#include "platform/machine/profile.h"

namespace pv::platform {

inline constexpr const char* kElevationVariable = "PV_PROCESS_ELEVATED";

bool CurrentProcessElevated(const MachineProfile& profile);

}  // namespace pv::platform
