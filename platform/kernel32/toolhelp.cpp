/*
 * Process and module enumeration over a snapshot: CreateToolhelp32Snapshot copies the running
 * processes and, when asked, one process's module paths from the process table into a Snapshot
 * object behind a handle. The First and Next calls then walk those copies with one cursor per
 * list, so later changes to the machine do not show in an open snapshot. A First call resets its
 * cursor; Next continues from it and fails with ERROR_NO_MORE_FILES once the list is used up.
 */
#include "platform/include/tlhelp32.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/include/kernel32.h"
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/handles.h"
#include "platform/kernel32/process_table.h"
#include "platform/machine/machine_root.h"

namespace pv::platform {
namespace {

// The processes and modules as they were when the snapshot was taken, with a cursor each.
class Snapshot : public KernelObject {
 public:
  std::vector<ProcessRecord> processes;
  // Index of the entry the next process call returns; reset by Process32FirstW.
  std::size_t next_process = 0;
  // The pid reported in every module entry, that of the process the modules were taken from.
  DWORD module_owner = 0;
  std::vector<std::u16string> modules;
  std::size_t next_module = 0;
};

// Copies at most N - 1 units and zero-fills the rest, so the field always ends in NUL; with N = 4,
// "abcdef" becomes "abc" followed by a NUL.
template <std::size_t N>
void CopyText(std::u16string_view text, WCHAR (&target)[N]) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, target);
  std::fill(target + length, target + N, u'\0');
}

// The text after the last backslash or slash, or the whole path when it has neither.
std::u16string_view FileName(std::u16string_view path) {
  const auto separator = path.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL ProcessEntry(HANDLE handle, LPPROCESSENTRY32W entry, bool first) {
  const auto snapshot = LookupHandleAs<Snapshot>(handle);
  if (!snapshot) return Fail(ERROR_INVALID_HANDLE);
  if (entry == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (entry->dwSize < sizeof(PROCESSENTRY32W)) return Fail(ERROR_BAD_LENGTH);
  if (first) snapshot->next_process = 0;
  if (snapshot->next_process >= snapshot->processes.size()) return Fail(ERROR_NO_MORE_FILES);
  // The cursor moves only past an entry that is returned; calls that fail leave it where it was.
  const auto& process = snapshot->processes[snapshot->next_process++];
  entry->cntUsage = 0;
  entry->th32ProcessID = process.pid;
  entry->th32DefaultHeapID = 0;
  entry->th32ModuleID = 0;
  entry->cntThreads = 1;
  entry->th32ParentProcessID = process.parent_pid;
  entry->pcPriClassBase = 8;  // normal priority
  entry->dwFlags = 0;
  CopyText(FileName(process.image_path), entry->szExeFile);
  return TRUE;
}

BOOL ModuleEntry(HANDLE handle, LPMODULEENTRY32W entry, bool first) {
  const auto snapshot = LookupHandleAs<Snapshot>(handle);
  if (!snapshot) return Fail(ERROR_INVALID_HANDLE);
  if (entry == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (entry->dwSize < sizeof(MODULEENTRY32W)) return Fail(ERROR_BAD_LENGTH);
  if (first) snapshot->next_module = 0;
  if (snapshot->next_module >= snapshot->modules.size()) return Fail(ERROR_NO_MORE_FILES);
  const auto& path = snapshot->modules[snapshot->next_module++];
  entry->th32ModuleID = 1;
  entry->th32ProcessID = snapshot->module_owner;
  entry->GlblcntUsage = 0xFFFF;
  entry->ProccntUsage = 0xFFFF;
  entry->modBaseAddr = 0;
  entry->modBaseSize = 0;
  entry->hModule = 0;
  CopyText(FileName(path), entry->szModule);
  CopyText(path, entry->szExePath);
  return TRUE;
}

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD process_id) {
  const auto fail = [](DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  };
  if (flags == 0) return fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~(TH32CS_SNAPPROCESS | TH32CS_SNAPMODULE)) != 0) return fail(ERROR_NOT_SUPPORTED);

  auto snapshot = std::make_shared<Snapshot>();
  try {
    const auto root = MachineRoot();
    CurrentProcessRecord();  // the caller is part of the machine too
    ProcessTable table(root);
    if (flags & TH32CS_SNAPPROCESS) snapshot->processes = table.Running();
    if (flags & TH32CS_SNAPMODULE) {
      const DWORD owner = process_id == 0 ? GetCurrentProcessId() : process_id;
      const auto record = table.Find(owner);
      // The module owner must be in the table and running; a pid of 0 already stood for the
      // caller.
      if (!record || !IsRunning(*record)) return fail(ERROR_INVALID_PARAMETER);
      // A 32-bit process cannot read a 64-bit process's module list.
      if (record->is_64bit && !CurrentProcessIs64Bit()) return fail(ERROR_PARTIAL_COPY);
      snapshot->module_owner = owner;
      snapshot->modules = record->modules;
    }
  } catch (const MachineRootError&) {
    return fail(ERROR_PATH_NOT_FOUND);
  } catch (const std::exception&) {
    return fail(ERROR_ACCESS_DENIED);
  }
  // Only a fully built snapshot gets a handle; every failure above returns before this point.
  return AddHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return ProcessEntry(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return ProcessEntry(snapshot, entry, false); }
BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry) { return ModuleEntry(snapshot, entry, true); }
BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry) { return ModuleEntry(snapshot, entry, false); }
