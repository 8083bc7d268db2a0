#pragma once

// The machine's open-file table: every open of a file through CreateFileW and every
// running program image, with its access and share mode, for all processes that use the
// machine root. Linux has no mandatory sharing, so the layer checks the table before it
// opens, deletes, copies over or moves a file, as Windows checks its own.
//
// Entries name files by device and inode, so that a renamed file stays in use. An entry
// ends when its handle is closed or when its process is gone (checked by pid and the
// process's start time, so a reused pid does not keep a file in use).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/include/win_types.h"

namespace pv::platform {

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The identity of the file at a Linux path (links followed), or nullopt when none.
std::optional<FileId> IdentifyFile(const std::filesystem::path& linux_path);

// Whether `file` can be opened now with `access` and `share` (Windows rights and
// FILE_SHARE_* bits): ERROR_SUCCESS or ERROR_SHARING_VIOLATION.
DWORD CheckFileUse(const FileId& file, DWORD access, DWORD share);

// Whether `file` can be deleted now: ERROR_SUCCESS, ERROR_SHARING_VIOLATION (open
// without FILE_SHARE_DELETE) or ERROR_ACCESS_DENIED (a running image).
DWORD CheckFileDelete(const FileId& file);

// Checks and records an open of this process in one step. Without a machine root there
// is no shared table: the open is allowed and not recorded (entry 0).
struct FileUse {
  DWORD error = 0;
  std::int64_t entry = 0;
  std::filesystem::path root;
};
FileUse AcquireFileUse(const FileId& file, DWORD access, DWORD share);
void ReleaseFileUse(const FileUse& use);

// Marks the program image at `linux_path` as running in process `pid` (the process layer
// calls this when it starts a program): it cannot be deleted or written while that
// process lives, but may be read and renamed. False when the file or process is missing
// or there is no machine root.
bool RegisterRunningImage(const std::filesystem::path& linux_path, pid_t pid);

}  // namespace pv::platform
