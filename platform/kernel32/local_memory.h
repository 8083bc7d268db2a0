#pragma once

#include <cstddef>

#include "platform/include/win_types.h"

namespace pv::platform {

// Zeroed memory that the caller releases with LocalFree, as Windows calls that allocate for
// their caller (FormatMessage with FORMAT_MESSAGE_ALLOCATE_BUFFER, security descriptors)
// hand it out. Null when the memory cannot be had.
HLOCAL LocalAllocate(std::size_t bytes);

}  // namespace pv::platform
