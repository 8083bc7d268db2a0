/*
 * A process is elevated only when the profile says so and the environment mark is not exactly "0".
 */
#include "platform/kernel32/elevation.h"

#include <cstdlib>
#include <string_view>

namespace pv::platform {

bool CurrentProcessElevated(const MachineProfile& profile) {
  const char* mark = std::getenv(kElevationVariable);
  return profile.elevated && !(mark != nullptr && std::string_view(mark) == "0");
}

}  // namespace pv::platform
