#pragma once

// Runs the package signature tool, osslsigncode (found on PATH), without a shell and with
// its output discarded: its exit code is the only answer taken from it.

#include <string>
#include <vector>

namespace pv::platform {

// The tool's exit code, or -1 when it cannot be started or did not exit normally.
int RunOsslsigncode(const std::vector<std::string>& arguments);

}  // namespace pv::platform
