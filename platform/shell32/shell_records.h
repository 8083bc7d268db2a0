#pragma once

// What the machine's shell was asked to do, as the shell functions record it in the
// machine root: one JSON object a line, appended by any process of the machine.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/win_types.h"

namespace pv::platform {

// ShellExecuteW calls and desktop shell requests that succeeded (<root>/shell/executed.jsonl).
struct ShellExecuteRecord {
  std::optional<std::u16string> verb;  // nullopt: the default verb (null was passed)
  std::u16string file;                 // as passed
  std::optional<std::u16string> parameters;
  std::optional<std::u16string> directory;
  INT show = 0;
  // The program the desktop shell started for the request (IShellDispatch2::ShellExecute).
  std::optional<DWORD> process_id;
};

// SHChangeNotify calls (<root>/shell/change-notifications.jsonl).
struct ChangeNotifyRecord {
  LONG event = 0;
  UINT flags = 0;
  std::optional<std::u16string> item1;  // paths, with SHCNF_PATHW
  std::optional<std::u16string> item2;
};

// In the order made; empty when nothing was recorded. Throw MachineRootError for an
// unusable root, std::runtime_error for a damaged record.
std::vector<ShellExecuteRecord> ReadShellExecuteRecords(const std::filesystem::path& root);
std::vector<ChangeNotifyRecord> ReadChangeNotifyRecords(const std::filesystem::path& root);

void AppendShellExecuteRecord(const std::filesystem::path& root, const ShellExecuteRecord& record);
void AppendChangeNotifyRecord(const std::filesystem::path& root, const ChangeNotifyRecord& record);

}  // namespace pv::platform
