#include "platform/kernel32/process_object.h"

#include <poll.h>
#include <signal.h>
#include "platform/kernel32/pidfd.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/kernel32/linux_process.h"
#include "platform/kernel32/process_table.h"

namespace pv::platform {
namespace {

// The exit code Windows reports for a process that a signal ended without anyone
// choosing a code: a crash gives its exception status, anything else 1.
DWORD CodeForSignal(int signal) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
      return 0xC0000005;  // access violation
    case SIGILL:
      return 0xC000001D;  // illegal instruction
    case SIGFPE:
      return 0xC0000094;  // integer division by zero
    case SIGABRT:
      return 3;  // abort()
    default:
      return 1;
  }
}

struct Children {
  std::mutex mutex;
  std::map<DWORD, std::weak_ptr<ProcessState>> states;
};

Children& GetChildren() {
  static Children children;
  return children;
}

}  // namespace

ProcessState::ProcessState(DWORD pid, std::uint64_t start_time, std::filesystem::path root, int pidfd,
                           bool is_child)
    : pid_(pid), start_time_(start_time), root_(std::move(root)), pidfd_(pidfd), is_child_(is_child) {}

ProcessState::~ProcessState() {
  if (pidfd_ >= 0) ::close(pidfd_);
}

bool ProcessState::HasEnded() const {
  if (is_child_) return reaped_;
  if (pidfd_ >= 0) {
    pollfd watch{pidfd_, POLLIN, 0};
    if (::poll(&watch, 1, 0) > 0) return true;
  }
  return !IsLinuxProcessRunning(static_cast<pid_t>(pid_), start_time_);
}

std::optional<DWORD> ProcessState::ExitCode() const {
  if (!HasEnded()) return std::nullopt;
  if (is_child_) return exit_code_.load();
  try {
    const auto record = ProcessTable(root_).Find(pid_);
    if (record && record->start_time == start_time_) return record->exit_code;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

bool ProcessState::Terminate(DWORD exit_code) {
  if (HasEnded()) return false;
  termination_code_ = exit_code;
  terminating_ = true;
  try {
    ProcessTable(root_).RecordExit(pid_, start_time_, exit_code);
  } catch (const std::exception&) {
    // Without the table only this process learns the code (through the reaper).
  }
  if (pidfd_ >= 0) return PidfdSendSignal(pidfd_, SIGKILL) == 0;
  return ::kill(static_cast<pid_t>(pid_), SIGKILL) == 0;
}

void ProcessState::StartReaper(const std::shared_ptr<ProcessState>& state) {
  std::thread([state] {
    siginfo_t info{};
    // Through the pidfd where there is one: it names this very process even if its id is reused.
    const idtype_t kind = state->pidfd_ >= 0 ? P_PIDFD : P_PID;
    const id_t id = state->pidfd_ >= 0 ? static_cast<id_t>(state->pidfd_) : static_cast<id_t>(state->pid_);
    while (::waitid(kind, id, &info, WEXITED) == -1 && errno == EINTR) {
    }
    DWORD code = 1;
    if (info.si_code == CLD_EXITED) {
      code = static_cast<DWORD>(info.si_status);
    } else if (state->terminating_) {
      code = state->termination_code_;
    } else {
      code = CodeForSignal(info.si_status);
    }
    // The table may hold the full code (the child's own exit() or a TerminateProcess
    // from another process); the first code recorded is the one that stays.
    try {
      code = ProcessTable(state->root_).RecordExit(state->pid_, state->start_time_, code);
    } catch (const std::exception&) {
    }
    state->exit_code_ = code;
    state->reaped_ = true;
  }).detach();
}

std::shared_ptr<ProcessState> FindChild(DWORD pid, std::uint64_t start_time) {
  auto& children = GetChildren();
  std::lock_guard lock(children.mutex);
  const auto it = children.states.find(pid);
  if (it == children.states.end()) return nullptr;
  auto state = it->second.lock();
  if (!state || state->StartTime() != start_time) return nullptr;
  return state;
}

void RememberChild(const std::shared_ptr<ProcessState>& state) {
  auto& children = GetChildren();
  std::lock_guard lock(children.mutex);
  for (auto it = children.states.begin(); it != children.states.end();) {
    it = it->second.expired() ? children.states.erase(it) : std::next(it);
  }
  children.states[state->Pid()] = state;
}

}  // namespace pv::platform
