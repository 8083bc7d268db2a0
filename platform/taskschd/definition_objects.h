#pragma once

// The objects of a task definition, editing one shared TaskData.

#include <memory>

#include "platform/taskschd/task_data.h"

namespace pv::platform::taskschd {

// A new definition object over `data` (reference count 1).
ITaskDefinition* NewDefinitionObject(std::shared_ptr<TaskData> data);

// The data behind a definition object of this scheduler; null for anything else.
std::shared_ptr<TaskData> DataOf(ITaskDefinition* definition);

}  // namespace pv::platform::taskschd
