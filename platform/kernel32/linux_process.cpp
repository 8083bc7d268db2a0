/*
 * Reads a Linux process's state letter and start time from /proc/<pid>/stat, and from them decides
 * whether the process that started at a known time still runs. A missing file, a line without ')'
 * or too few fields give nullopt, which IsLinuxProcessRunning treats as not running.
 */
#include "platform/kernel32/linux_process.h"

#include <fstream>
#include <sstream>
#include <string>

namespace pv::platform {

std::optional<LinuxProcessState> ReadLinuxProcess(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!file || !std::getline(file, text)) return std::nullopt;
  // The command name in parentheses may hold blanks and parentheses: fields follow the last ')'.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string state;
  fields >> state;  // field 3
  std::string skipped;
  for (int field = 4; field < 22; ++field) fields >> skipped;
  LinuxProcessState result;
  fields >> result.start_time;  // field 22
  if (!fields) return std::nullopt;
  // In /proc, Z marks a zombie and X a dead process.
  result.ended = state == "Z" || state == "X";
  return result;
}

bool IsLinuxProcessRunning(pid_t pid, std::uint64_t start_time) {
  const auto state = ReadLinuxProcess(pid);
  return state && !state->ended && state->start_time == start_time;
}

}  // namespace pv::platform
