#pragma once

// Kernel objects behind process and thread handles.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/include/win_types.h"
#include "platform/kernel32/handles.h"

namespace pv::platform {

// One process as this process sees it; shared by all handles to it. For a child the
// layer started, a reaper thread collects its end and exit code; another process is
// watched through a pidfd and its exit code read from the process table.
class ProcessState {
 public:
  ProcessState(DWORD pid, std::uint64_t start_time, std::filesystem::path root, int pidfd, bool is_child);
  ~ProcessState();
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  DWORD Pid() const { return pid_; }
  std::uint64_t StartTime() const { return start_time_; }
  const std::filesystem::path& Root() const { return root_; }
  bool IsChild() const { return is_child_; }

  bool HasEnded() const;
  // The exit code of an ended process; nullopt when it is not known.
  std::optional<DWORD> ExitCode() const;
  // Ends the process with `exit_code`; false when it had ended already.
  bool Terminate(DWORD exit_code);

  // Starts the thread that reaps the child and records its exit code.
  static void StartReaper(const std::shared_ptr<ProcessState>& state);

 private:
  const DWORD pid_;
  const std::uint64_t start_time_;
  const std::filesystem::path root_;
  const int pidfd_;
  const bool is_child_;
  std::atomic<bool> reaped_{false};
  std::atomic<DWORD> exit_code_{0};
  std::atomic<bool> terminating_{false};
  std::atomic<DWORD> termination_code_{0};
};

// A process handle: the process and the access rights it was opened with.
class ProcessObject : public KernelObject {
 public:
  ProcessObject(std::shared_ptr<ProcessState> state, DWORD access) : state_(std::move(state)), access_(access) {}
  bool IsWaitable() const override { return true; }
  bool TryWait(bool) override { return state_->HasEnded(); }

  const std::shared_ptr<ProcessState>& State() const { return state_; }
  bool Grants(DWORD rights) const { return (access_ & rights) == rights; }

 private:
  std::shared_ptr<ProcessState> state_;
  DWORD access_;
};

// The handle of a process's first thread, signalled when the process ends.
class ThreadObject : public KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}
  bool IsWaitable() const override { return true; }
  bool TryWait(bool) override { return state_->HasEnded(); }

 private:
  std::shared_ptr<ProcessState> state_;
};

// The state of a child this process started, while any handle to it is open.
std::shared_ptr<ProcessState> FindChild(DWORD pid, std::uint64_t start_time);
void RememberChild(const std::shared_ptr<ProcessState>& state);

}  // namespace pv::platform

namespace pv::platform {

// The process behind a handle: a process handle, or the pseudo handle of the calling
// process (with every right). Null for anything else.
std::shared_ptr<ProcessObject> ProcessFromHandle(HANDLE handle);

}  // namespace pv::platform
