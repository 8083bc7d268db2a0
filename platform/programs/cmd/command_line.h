#pragma once

// How cmd.exe reads its own command line: switches up to /C (run and end) or /K, then
// the command text. The process layer hands the program its arguments split by the
// Windows rules; joined again with blanks they give the text cmd.exe saw, less the quotes
// that enclosed whole arguments, as cmd.exe's own rule strips the outer pair.

#include <optional>
#include <string>
#include <vector>

namespace pv::platform {

// The command text after /C or /K, or nullopt when there is none (an interactive shell,
// which the stand-in does not offer).
std::optional<std::u16string> CommandText(const std::vector<std::u16string>& arguments);

}  // namespace pv::platform
