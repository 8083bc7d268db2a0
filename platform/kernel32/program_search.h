#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "platform/include/win_types.h"

namespace pv::platform {

struct ProgramFile {
  std::filesystem::path linux_path;
  std::u16string windows_path;
};

// The program file a command line names, found as CreateProcessW finds it without an
// application name: a quoted first token is the name; an unquoted one is tried prefix by
// prefix up to each blank ("C:\Program Files\A B\x.exe" tries "C:\Program.exe" first),
// and the first existing file wins. ".exe" is added to a name without extension; a name
// without folder is looked for in the caller's image folder, the current folder,
// System32 and the Windows folder. Otherwise the Windows error: ERROR_FILE_NOT_FOUND.
std::variant<ProgramFile, DWORD> FindProgram(std::u16string_view command_line);

}  // namespace pv::platform
