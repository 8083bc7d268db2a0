#pragma once

// A task definition as data, its stored JSON form, and the checks registration makes.

#include <memory>
#include <string>
#include <vector>

#include "platform/include/taskschd.h"

namespace pv::platform::taskschd {

struct TriggerData {
  TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_DAILY;
  std::u16string start_boundary;
  SHORT days_interval = 1;
  std::u16string repetition_interval;
  std::u16string repetition_duration;
};

struct ActionData {
  TASK_ACTION_TYPE type = TASK_ACTION_EXEC;
  std::u16string path;
  std::u16string arguments;
};

// The definition's parts are shared with the objects that edit them.
struct TaskData {
  std::u16string author;
  std::u16string description;
  std::u16string version;

  std::u16string user_id;
  std::u16string group_id;
  TASK_LOGON_TYPE logon_type = TASK_LOGON_NONE;
  TASK_RUNLEVEL_TYPE run_level = TASK_RUNLEVEL_LUA;

  bool enabled = true;
  bool start_when_available = false;
  bool run_only_if_network_available = false;

  std::vector<std::shared_ptr<TriggerData>> triggers;
  std::vector<std::shared_ptr<ActionData>> actions;
};

// The stored form. `running` is the registered task's state, beside its definition.
std::string ToJson(const TaskData& task, bool running);
// Throws TaskError(HRESULT_FROM_WIN32(ERROR_INVALID_DATA)) for a file that is no task.
TaskData FromJson(const std::string& text, bool* running);

// A deep copy (the parts are not shared with the original).
std::shared_ptr<TaskData> Copy(const TaskData& task);

// The checks of registration: SCHED_E_MISSINGNODE for a missing required value (no
// action, an action without a program, a trigger without a start, a repetition duration
// without an interval), SCHED_E_INVALIDVALUE for a malformed or out-of-range one.
HRESULT Validate(const TaskData& task);

// Seconds of an ISO 8601 duration ("P95D", "PT4H", "P1DT30M"); -1 when malformed.
long long DurationSeconds(const std::u16string& text);

}  // namespace pv::platform::taskschd
