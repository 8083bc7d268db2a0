/*
 * Implements the Win32 process calls on top of Linux processes and the machine-wide process table.
 * A process is looked up by pid in the table and is accepted only while its recorded start time
 * still matches a live process. Handles wrap a shared ProcessState: a child's existing state is
 * reused when this process started it, and any other process is watched through a pidfd. Exit
 * codes come from that state, and when the current process ends itself, its exit is written to the
 * table first.
 */
#include "platform/kernel32/pidfd.h"
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/include/kernel32.h"
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/linux_process.h"
#include "platform/kernel32/process_object.h"
#include "platform/kernel32/process_table.h"
#include "platform/machine/machine_root.h"

namespace pv::platform {
namespace {

// The pseudo handle -1 stands for the calling process, as GetCurrentProcess returns on Windows.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Another process's exit code reaches the table a moment after it ended (its parent
// reaps it); a reader that saw it end waits this long for the code.
constexpr auto kExitCodeGrace = std::chrono::seconds(2);

// Sets the last error and returns the given failure value, so each error path is a single
// statement.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

std::optional<ProcessRecord> RunningRecord(DWORD pid) {
  if (pid == 0) return std::nullopt;
  // Any failure, including a missing machine root, is treated as no such process.
  try {
    const auto root = MachineRoot();
    CurrentProcessRecord();  // so that a program started from Linux can be found too
    auto record = ProcessTable(root).Find(pid);
    if (record && IsRunning(*record)) return record;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<ProcessObject> ProcessFromHandle(HANDLE handle) {
  // Each call builds a new state for the pseudo handle. It has no pidfd and is not a child; its
  // root is empty when there is no machine root, and its start time is 0 when /proc cannot be
  // read.
  if (handle == kCurrentProcess) {
    std::filesystem::path root;
    try {
      root = MachineRoot();
    } catch (const MachineRootError&) {
    }
    const auto self = ReadLinuxProcess(::getpid());
    auto state = std::make_shared<ProcessState>(static_cast<DWORD>(::getpid()), self ? self->start_time : 0,
                                                root, -1, false);
    return std::make_shared<ProcessObject>(std::move(state), PROCESS_ALL_ACCESS);
  }
  return LookupHandleAs<ProcessObject>(handle);
}

}  // namespace pv::platform

using namespace pv::platform;

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE OpenProcess(DWORD desired_access, BOOL, DWORD process_id) {
  const auto record = RunningRecord(process_id);
  if (!record) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  // A child that this process started reuses its existing state, so the reaper's exit code is seen
  // through the new handle.
  auto state = FindChild(record->pid, record->start_time);
  if (!state) {
    const int pidfd = PidfdOpen(static_cast<pid_t>(record->pid));
    if (pidfd < 0) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    std::filesystem::path root;
    try {
      root = MachineRoot();
    } catch (const MachineRootError&) {
      ::close(pidfd);
      return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    }
    state = std::make_shared<ProcessState>(record->pid, record->start_time, root, pidfd, false);
    // The id may have been reused between the table lookup and the pidfd.
    if (!IsLinuxProcessRunning(static_cast<pid_t>(record->pid), record->start_time)) {
      // Here the state owns the pidfd and closes it when the state is destroyed.
      return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    }
  }
  return AddHandle(std::make_shared<ProcessObject>(std::move(state), desired_access));
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  if (exit_code == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const auto object = ProcessFromHandle(process);
  if (!object) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!object->Grants(PROCESS_QUERY_INFORMATION)) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  const auto& state = object->State();
  if (!state->HasEnded()) {
    *exit_code = STILL_ACTIVE;
    return TRUE;
  }
  const auto deadline = std::chrono::steady_clock::now() + kExitCodeGrace;
  auto code = state->ExitCode();
  // Polls every 5 ms until the code appears, about 400 times within the 2-second grace.
  while (!code && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    code = state->ExitCode();
  }
  // Only a process that a signal ended outside the layer, with nobody to record it, has no code.
  if (!code) return Fail<BOOL>(ERROR_NOT_SUPPORTED, FALSE);
  *exit_code = *code;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exit_code) {
  if (process == kCurrentProcess) {
    try {
      const auto self = ReadLinuxProcess(::getpid());
      // The exit is recorded before _exit so that other processes reading the table learn the
      // code. Failures are ignored because the process ends either way.
      if (self) ProcessTable(MachineRoot()).RecordExit(GetCurrentProcessId(), self->start_time, exit_code);
    } catch (const std::exception&) {
    }
    ::_exit(static_cast<int>(exit_code));
  }
  const auto object = ProcessFromHandle(process);
  if (!object) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (!object->Grants(PROCESS_TERMINATE)) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  // Like Windows, ending a process that has ended already is refused.
  if (!object->State()->Terminate(exit_code)) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  return TRUE;
}

BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  if (session_id == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const auto record = RunningRecord(process_id);
  // The session id comes from the table record, and only for a process that is still running.
  if (!record) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  *session_id = record->session_id;
  return TRUE;
}
