#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace pv::platform {

// What /proc says about a Linux process: its start time (clock ticks after boot), which
// tells a process from a later one that reuses its id, and whether it has ended (gone,
// or a zombie that nobody reaped yet).
struct LinuxProcessState {
  std::uint64_t start_time = 0;
  bool ended = false;
};

std::optional<LinuxProcessState> ReadLinuxProcess(pid_t pid);

// True while the process that started at `start_time` runs.
bool IsLinuxProcessRunning(pid_t pid, std::uint64_t start_time);

}  // namespace pv::platform
