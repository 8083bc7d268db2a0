#pragma once

// pidfd calls through syscall(): glibc 2.36's <sys/pidfd.h> declares them without C
// linkage, so C++ code cannot link against it.

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pv::platform {

inline int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

}  // namespace pv::platform
