#pragma once

#include <optional>

#include "platform/include/kernel32.h"

namespace ZundInstaller {

// The "-build" command: writes a copy of the running executable (`module`) with a new
// settings document and new download parameters embedded:
//   setup.exe -build <target> -jc <app-config.json> <anchor> <anchor> "name=value"... [/js-err-log=<file>]
// No value when the command line is not a build request; otherwise the build code that
// becomes the process exit code (0 success, 1 bad arguments, 2 copy failed, 3 settings
// path missing, 4/9/11 settings refused, 6 own path unknown, 7 injection failed,
// 12 target exists).
std::optional<int> BuildFile(HMODULE module);

}  // namespace ZundInstaller
