#pragma once

// Where a loaded module lies, as Windows paths (UTF-16, backslash-separated).

#include <string>

#include "platform/include/win_types.h"

namespace WinCommon::PathHelpers {

// The module's full path; `module` null means the program's own file. Raises
// WinCommon::Exception ("PathHelpers::GetModuleFileName failed") when the system has none.
std::u16string GetModuleFilePath(HMODULE module);

// The folder of the module, without a trailing separator; a drive root keeps its own
// ("C:\").
std::u16string GetModuleFolderPath(HMODULE module);

// The temporary folder as the system reports it (with its trailing backslash), in its
// long form when that can be had; empty when the system has none. Never raises.
std::u16string GetTempFolderPath();

}  // namespace WinCommon::PathHelpers
