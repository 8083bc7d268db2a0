/*
 * Converts task definitions to and from their stored JSON text, deep-copies them and checks them
 * before registration. ToJson writes registration info, principal, settings, the trigger and
 * action arrays and a running flag. FromJson reads the same keys back, taking defaults for most
 * missing values, and turns any JSON error into ERROR_INVALID_DATA. Validate relies on the
 * file-local IsDateTime and on DurationSeconds to judge start boundaries and repetition strings,
 * comparing durations as counts of seconds.
 */
#include "platform/taskschd/task_data.h"

#include <nlohmann/json.hpp>

#include "platform/machine/text.h"
#include "platform/taskschd/com_support.h"

namespace pv::platform::taskschd {
namespace {

using nlohmann::json;

// A missing key reads as empty text; a present key holding a non-string makes nlohmann's value()
// throw a type error, which FromJson catches.
std::u16string Text(const json& object, const char* key) { return ToUtf16(object.value(key, std::string())); }

// Checks that `count` positions from `from` hold ASCII digits; a range running past the end
// returns false instead of reading out of bounds.
bool IsDigits(const std::u16string& text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
  }
  return true;
}

// Reads those positions as a decimal number with no checks of its own, so callers first pass the
// same range to IsDigits; for "07" this gives 0*10+0 = 0, then 0*10+7 = 7.
int Number(const std::u16string& text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - u'0');
  return value;
}

// "YYYY-MM-DDTHH:MM:SS" with an optional "Z" or "+HH:MM" / "-HH:MM".
bool IsDateTime(const std::u16string& t) {
  // Fixed positions: '-' at 4 and 7, 'T' at 10, ':' at 13 and 16. Text shorter than the 19
  // characters of the fixed part fails before any index is read.
  if (t.size() < 19 || !IsDigits(t, 0, 4) || t[4] != u'-' || !IsDigits(t, 5, 2) || t[7] != u'-' || !IsDigits(t, 8, 2) ||
      t[10] != u'T' || !IsDigits(t, 11, 2) || t[13] != u':' || !IsDigits(t, 14, 2) || t[16] != u':' ||
      !IsDigits(t, 17, 2)) {
    return false;
  }
  // Each field is checked only against its own range; hour 24 or minute 60 fails.
  const int month = Number(t, 5, 2), day = Number(t, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || Number(t, 11, 2) > 23 || Number(t, 14, 2) > 59 ||
      Number(t, 17, 2) > 59) {
    return false;
  }
  // Everything after the seconds is the zone: empty, "Z", or exactly six characters such as
  // "+05:30"; fractional seconds like ".5" reach the final false.
  const std::u16string zone = t.substr(19);
  if (zone.empty() || zone == u"Z") return true;
  return zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && IsDigits(zone, 1, 2) && zone[3] == u':' &&
         IsDigits(zone, 4, 2);
}

// Units in seconds; a day is 86400.
constexpr long long kMinute = 60;
constexpr long long kDay = 24 * 60 * kMinute;

}  // namespace

// Walks the text after 'P', collecting digits into `number` and, at each unit letter, adding
// number times that unit's seconds. 'M' means months before 'T' and minutes after it. Example:
// "P1DT30M" gives 86400 + 30*60 = 88200. Years and months count as a fixed 365 and 30 days.
long long DurationSeconds(const std::u16string& text) {
  if (text.size() < 2 || text[0] != u'P') return -1;
  long long total = 0;
  bool in_time = false, any = false, digits = false;
  long long number = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      number = number * 10 + (c - u'0');
      // Caps each number at 10^8 so number * unit cannot overflow; 10^8 years is about 3.2e15
      // seconds.
      if (number > 100000000) return -1;
      digits = true;
      continue;
    }
    if (c == u'T') {
      // 'T' may appear only once and not straight after digits, so "P5T" and "PTT" fail.
      if (in_time || digits) return -1;
      in_time = true;
      // Clearing `any` makes an empty time part fail: "P1DT" ends with any false and returns -1,
      // as does "PT".
      any = false;
      continue;
    }
    // A unit letter must follow at least one digit; "PD" fails here.
    if (!digits) return -1;
    long long unit = 0;
    if (!in_time && c == u'Y')
      unit = 365 * kDay;
    else if (!in_time && c == u'M')
      unit = 30 * kDay;
    else if (!in_time && c == u'W')
      unit = 7 * kDay;
    else if (!in_time && c == u'D')
      unit = kDay;
    else if (in_time && c == u'H')
      unit = 60 * kMinute;
    else if (in_time && c == u'M')
      unit = kMinute;
    else if (in_time && c == u'S')
      unit = 1;
    else
      return -1;
    total += number * unit;
    number = 0;
    digits = false;
    any = true;
  }
  // Trailing digits with no unit ("P5") or no part at all give -1.
  return any && !digits ? total : -1;
}

// Builds one JSON object whose nesting mirrors TaskData. Strings are converted to UTF-8 and enum
// fields are written as their integer values, which FromJson reads back with get<int>. dump(2)
// indents by two spaces, and a newline ends the file.
std::string ToJson(const TaskData& task, bool running) {
  json triggers = json::array();
  for (const auto& trigger : task.triggers) {
    // Each trigger keeps its repetition as a nested object, which FromJson reads with an
    // empty-object default.
    triggers.push_back(
        {{"type", trigger->type},
         {"startBoundary", ToUtf8(trigger->start_boundary)},
         {"daysInterval", trigger->days_interval},
         {"repetition",
          {{"interval", ToUtf8(trigger->repetition_interval)}, {"duration", ToUtf8(trigger->repetition_duration)}}}});
  }
  json actions = json::array();
  for (const auto& action : task.actions) {
    actions.push_back(
        {{"type", action->type}, {"path", ToUtf8(action->path)}, {"arguments", ToUtf8(action->arguments)}});
  }
  const json document = {
      {"registrationInfo",
       {{"author", ToUtf8(task.author)}, {"description", ToUtf8(task.description)}, {"version", ToUtf8(task.version)}}},
      {"principal",
       {{"userId", ToUtf8(task.user_id)},
        {"groupId", ToUtf8(task.group_id)},
        {"logonType", task.logon_type},
        {"runLevel", task.run_level}}},
      {"settings",
       {{"enabled", task.enabled},
        {"startWhenAvailable", task.start_when_available},
        {"runOnlyIfNetworkAvailable", task.run_only_if_network_available}}},
      {"triggers", triggers},
      {"actions", actions},
      {"running", running},
  };
  return document.dump(2) + "\n";
}

// Missing string keys become empty, and missing settings take the TaskData defaults (enabled true,
// the other two false). at() makes the five top-level members and every item's "type" required.
TaskData FromJson(const std::string& text, bool* running) {
  try {
    const json document = json::parse(text);
    TaskData task;
    const json& info = document.at("registrationInfo");
    task.author = Text(info, "author");
    task.description = Text(info, "description");
    task.version = Text(info, "version");
    const json& principal = document.at("principal");
    task.user_id = Text(principal, "userId");
    task.group_id = Text(principal, "groupId");
    // Enums are cast from whatever integer is stored, with no range check; an absent key gives 0.
    task.logon_type = static_cast<TASK_LOGON_TYPE>(principal.value("logonType", 0));
    task.run_level = static_cast<TASK_RUNLEVEL_TYPE>(principal.value("runLevel", 0));
    const json& settings = document.at("settings");
    task.enabled = settings.value("enabled", true);
    task.start_when_available = settings.value("startWhenAvailable", false);
    task.run_only_if_network_available = settings.value("runOnlyIfNetworkAvailable", false);
    for (const json& item : document.at("triggers")) {
      auto trigger = std::make_shared<TriggerData>();
      trigger->type = static_cast<TASK_TRIGGER_TYPE2>(item.at("type").get<int>());
      trigger->start_boundary = Text(item, "startBoundary");
      // daysInterval is read as a 16-bit number; absent means 1, the same as the TriggerData
      // default.
      trigger->days_interval = item.value<SHORT>("daysInterval", 1);
      const json repetition = item.value("repetition", json::object());
      trigger->repetition_interval = Text(repetition, "interval");
      trigger->repetition_duration = Text(repetition, "duration");
      task.triggers.push_back(trigger);
    }
    for (const json& item : document.at("actions")) {
      auto action = std::make_shared<ActionData>();
      action->type = static_cast<TASK_ACTION_TYPE>(item.at("type").get<int>());
      action->path = Text(item, "path");
      action->arguments = Text(item, "arguments");
      task.actions.push_back(action);
    }
    // `running` may be null when the caller wants only the definition.
    if (running != nullptr) *running = document.value("running", false);
    return task;
  } catch (const json::exception&) {
    // A parse error, a missing required member and a wrong value type all land here, so callers
    // see one error code for every malformed file.
    Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  }
}

// The memberwise copy first shares the trigger and action pointers with `task`. The two loops then
// replace each pointer with a fresh copy, so edits made through the copy never reach the original.
std::shared_ptr<TaskData> Copy(const TaskData& task) {
  auto copy = std::make_shared<TaskData>(task);
  for (auto& trigger : copy->triggers) trigger = std::make_shared<TriggerData>(*trigger);
  for (auto& action : copy->actions) action = std::make_shared<ActionData>(*action);
  return copy;
}

// Checks the actions first, then each trigger, and returns the first failure; a task with no
// triggers and one action that has a path passes.
HRESULT Validate(const TaskData& task) {
  if (task.actions.empty()) return SCHED_E_MISSINGNODE;
  for (const auto& action : task.actions) {
    if (action->path.empty()) return SCHED_E_MISSINGNODE;
  }
  for (const auto& trigger : task.triggers) {
    if (trigger->start_boundary.empty()) return SCHED_E_MISSINGNODE;
    if (!IsDateTime(trigger->start_boundary)) return SCHED_E_INVALIDVALUE;
    const auto& interval = trigger->repetition_interval;
    const auto& duration = trigger->repetition_duration;
    // Without an interval, a duration alone is a missing node; a trigger with neither needs no
    // further checks.
    if (interval.empty()) {
      if (!duration.empty()) return SCHED_E_MISSINGNODE;
      continue;
    }
    // An interval from one minute to 31 days, within the duration when there is one.
    const long long every = DurationSeconds(interval);
    // A malformed interval gives -1 and fails the lower bound. For example, "PT30S" is 30 seconds
    // and fails, "PT5M" is 300 and passes, and "P32D" is over 31 days and fails.
    if (every < kMinute || every > 31 * kDay) return SCHED_E_INVALIDVALUE;
    if (!duration.empty()) {
      const long long lasting = DurationSeconds(duration);
      // A malformed duration also gives -1, which is below any valid interval, so it fails here
      // too; "PT1H" with interval "PT2H" fails because 3600 < 7200.
      if (lasting < every) return SCHED_E_INVALIDVALUE;
    }
  }
  return S_OK;
}

}  // namespace pv::platform::taskschd
