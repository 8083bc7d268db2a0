#pragma once

#include "platform/include/taskschd.h"

namespace pv::platform::taskschd {

// A new, unconnected scheduler (reference count 1).
ITaskService* NewTaskService();

}  // namespace pv::platform::taskschd
