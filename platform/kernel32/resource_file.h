#pragma once

// Reading an executable file named by a Windows path, for the functions that work on
// resources of a file rather than of the running process (resource updates, version
// information).

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/include/win_types.h"

namespace pv::platform {

struct ExecutableFile {
  DWORD error = 0;  // a Windows error code; 0 when the file was read
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
};

// Reads the whole file. Errors: 87 (empty name), 3 (no such folder, a path outside the
// machine, or no usable machine root), 2 (no such file), 5 (a folder or unreadable).
ExecutableFile ReadExecutableFile(std::u16string_view windows_path);

// The Windows error code of an errno value from a file operation.
DWORD FileErrorFromErrno(int error);

}  // namespace pv::platform
