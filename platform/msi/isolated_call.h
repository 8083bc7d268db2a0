#pragma once

// Work that may crash the process (a C library reading untrusted files) runs in a forked
// child, which answers through a pipe. The child must only use what no other thread of
// the parent holds locked at the fork: the C library's own state and plain memory.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pv::platform {

// Runs `work` in a child process and returns what it returned; nullopt when the child
// dies before answering (a signal, an exception) or has not answered within `limit`
// (it is then killed). The child's standard error goes nowhere and it dumps no core.
std::optional<std::string> RunInChildProcess(const std::function<std::string()>& work,
                                             std::chrono::milliseconds limit);

}  // namespace pv::platform
