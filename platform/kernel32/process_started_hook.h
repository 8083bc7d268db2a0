#pragma once

#include <string_view>

#include "platform/include/win_types.h"

namespace pv::platform {

// Runs once for every process CreateProcessW started, after the process table has its
// record: the single place where the rest of the machine learns of a new process. The
// open-file table is to mark the running image as in use here, so that it cannot be
// replaced or deleted while the process runs.
void OnProcessStarted(DWORD pid, std::u16string_view windows_image_path);

}  // namespace pv::platform
