#pragma once

// The running executable as a resource module: its file, mapped once and kept for the
// life of the process (resource pointers handed out by LoadResource stay valid, as they
// do for a loaded Windows module).

#include <vector>

#include "platform/include/win_types.h"
#include "platform/kernel32/resource_archive.h"

namespace pv::platform {

struct OwnImage {
  bool has_archive = false;  // false also when the file could not be read or is corrupt
  std::vector<ResourceEntry> entries;
};

const OwnImage& OwnExecutableImage();

// The module handle of the executable: the address its ELF image is loaded at, as a
// Windows module handle is its image base. GetModuleHandleW(NULL) answers the same value.
HMODULE ExecutableModuleHandle();

}  // namespace pv::platform
