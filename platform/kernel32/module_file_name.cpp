/*
 * Implements K32GetModuleFileNameExW by checking the buffer, the handle, its access rights and
 * that the process still runs. It then looks the pid up in the machine's process table and copies
 * the recorded image path, cut to fit. Only the main image is offered.
 */
#include "platform/include/psapi.h"

#include <algorithm>

#include "platform/include/kernel32.h"
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/process_object.h"
#include "platform/kernel32/process_table.h"

using namespace pv::platform;

DWORD K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR file_name, DWORD size) {
  const auto fail = [](DWORD error) {
    SetLastError(error);
    return DWORD{0};
  };
  if (file_name == nullptr || size == 0) return fail(ERROR_INVALID_PARAMETER);
  const auto object = ProcessFromHandle(process);
  if (!object) return fail(ERROR_INVALID_HANDLE);
  if (!object->Grants(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ)) return fail(ERROR_ACCESS_DENIED);
  if (module != nullptr) return fail(ERROR_INVALID_HANDLE);  // only the image is offered
  const auto& state = object->State();
  if (state->HasEnded()) return fail(ERROR_INVALID_HANDLE);
  if (state->Pid() == GetCurrentProcessId()) CurrentProcessRecord();  // a program started from Linux

  std::optional<ProcessRecord> record;
  try {
    record = ProcessTable(state->Root()).Find(state->Pid());
  } catch (const std::exception&) {
  }
  // A pid taken over by a later process has another start time, so a mismatch fails like a closed
  // handle, as does a table read that threw.
  if (!record || record->start_time != state->StartTime()) return fail(ERROR_INVALID_HANDLE);

  const auto& path = record->image_path;
  // At most size-1 units are copied: a 10-unit path with size 5 copies 4, returns 4 and sets
  // ERROR_INSUFFICIENT_BUFFER.
  const DWORD length = static_cast<DWORD>(std::min<std::size_t>(path.size(), size - 1));
  std::copy_n(path.begin(), length, file_name);
  file_name[length] = u'\0';
  if (length < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return length;
}
