#pragma once

// What the attribute and search functions report about a file: Windows attributes
// (directory, read-only for a file without its owner's write bit, archive for every
// file, as Windows marks written files), times as FILETIME and the size.

#include <filesystem>
#include <optional>

#include "platform/include/win_types.h"

namespace pv::platform {

struct FileInfo {
  DWORD attributes = 0;
  FILETIME creation{};
  FILETIME last_access{};
  FILETIME last_write{};
  ULONGLONG size = 0;
};

// The facts of the file at a Linux path (links followed); nullopt with `error_number`
// set when it cannot be read.
std::optional<FileInfo> ReadFileInfo(const std::filesystem::path& linux_path, int& error_number);

}  // namespace pv::platform
