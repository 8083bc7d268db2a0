#pragma once

// Drive space. A drive reports the space of the Linux file system behind it, unless the
// machine was given figures for it (a test that needs a full or small disk sets them).

#include "platform/include/win_types.h"

namespace pv::platform {

// Gives drive `letter` (C or Z) fixed figures for every process of the machine: `total`
// bytes, of which `free` are free (and available to the caller). Throws
// MachineRootError without a machine root.
void SetDriveSpace(char16_t letter, ULONGLONG total, ULONGLONG free);

}  // namespace pv::platform
