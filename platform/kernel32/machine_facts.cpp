/*
 * Loads the machine profile for a Windows call, turning any std::exception into a stderr line and
 * nullopt.
 */
#include "platform/kernel32/machine_facts.h"

#include <cstdio>
#include <exception>

namespace pv::platform {

std::optional<MachineProfile> ProfileForCall(const char* function) {
  try {
    return LoadProfile();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", function, e.what());
    return std::nullopt;
  }
}

}  // namespace pv::platform
