#pragma once

#include "platform/include/shell_automation.h"

namespace pv::platform {

// A new shell application object of the desktop shell (reference count 1).
IShellDispatch2* NewShellApplication();

}  // namespace pv::platform
