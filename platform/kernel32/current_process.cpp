/*
 * Gives the calling process its Windows identity: its command line, whether a creator started it,
 * and its entry in the machine's process table. A static object takes the command line and the
 * creator's pid out of the environment before main runs. CurrentCommandLine falls back to
 * /proc/self/cmdline when no creator passed a line. CurrentProcessRecord either waits for the
 * creator's record or writes one itself, then adds the table's root to a list. An on_exit hook
 * writes the full exit status into the table of every root on that list.
 */
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/fs_redirection.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel32/command_line_split.h"
#include "platform/kernel32/linux_process.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

// Polling every 2 ms, this gives the creator roughly 2500 lookups to record the child before
// CurrentProcessRecord gives up.
constexpr auto kCreatorRecordWait = std::chrono::seconds(5);

struct State {
  std::mutex mutex;
  std::optional<std::u16string> command_line;
  bool started_by_create_process = false;
  // RecordExitCodeAtExit keeps this list free of duplicate paths.
  std::vector<std::filesystem::path> exit_roots;  // tables that want this process's exit code
  // Makes sure on_exit is registered once, however many roots are added.
  bool exit_hook_installed = false;
};

// A function-local static, so the static initializer below can use it whatever order the
// translation units are initialized in.
State& GetState() {
  static State state;
  return state;
}

// Runs from on_exit with the value passed to exit(). The entry is identified by pid plus the start
// time ReadLinuxProcess gives. If that read fails, no table is written.
void RecordExitCode(int status, void*) {
  auto& state = GetState();
  std::lock_guard lock(state.mutex);
  const auto self = ReadLinuxProcess(::getpid());
  if (!self) return;
  for (const auto& root : state.exit_roots) {
    try {
      ProcessTable(root).RecordExit(static_cast<DWORD>(::getpid()), self->start_time, static_cast<DWORD>(status));
    } catch (const std::exception&) {
      // The machine root is gone; nobody can ask for the code there.
    }
  }
}

// Runs before main: takes the command line the creator left in the environment, and
// removes both variables so that nothing this process starts inherits them.
struct TakeCommandLineFromCreator {
  TakeCommandLineFromCreator() {
    const char* line = std::getenv(kCommandLineVariable);
    const char* creator = std::getenv(kCreatorVariable);
    // Both variables must be set and the creator must be the parent. If the creator exited and
    // this process was reparented, getppid() no longer matches and the line is ignored.
    if (line != nullptr && creator != nullptr && std::to_string(::getppid()) == creator) {
      auto& state = GetState();
      state.command_line = ToUtf16(line);
      state.started_by_create_process = true;
      // absolute() fixes the root before any later chdir could change what a relative value means.
      // An empty value registers nothing.
      if (const char* root = std::getenv(kMachineRootVariable); root != nullptr && *root != '\0') {
        RecordExitCodeAtExit(std::filesystem::absolute(root));
      }
    }
    ::unsetenv(kCommandLineVariable);
    ::unsetenv(kCreatorVariable);
  }
};
// Its construction during static initialization is what runs the takeover above.
const TakeCommandLineFromCreator take_command_line_from_creator;

std::u16string ImagePath() {
  std::error_code error;
  // Yields an empty path when /proc/self/exe cannot be read.
  const auto image = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::u16string() : ToWindowsPath(image);
}

// A Windows command line for a program started from Linux: its image and its arguments.
std::u16string CommandLineFromArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::string current;
  // Each argument in cmdline ends in a NUL, so "prog\0a b\0" splits into {"prog", "a b"}.
  for (const char c : raw) {
    if (c == '\0') {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // argv[0] is replaced by the image path, and only the arguments from index 1 on are quoted and
  // appended.
  std::u16string line = QuoteArgument(ImagePath());
  for (std::size_t i = 1; i < arguments.size(); ++i) line += u" " + QuoteArgument(ToUtf16(arguments[i]));
  return line;
}

}  // namespace

const std::u16string& CurrentCommandLine() {
  auto& state = GetState();
  std::lock_guard lock(state.mutex);
  // Built once and cached, so the returned reference stays valid for later callers.
  if (!state.command_line) state.command_line = CommandLineFromArguments();
  return *state.command_line;
}

// Read without the lock, because it is written only during static initialization.
bool StartedByCreateProcess() { return GetState().started_by_create_process; }

void RecordExitCodeAtExit(const std::filesystem::path& root) {
  auto& state = GetState();
  std::lock_guard lock(state.mutex);
  for (const auto& known : state.exit_roots) {
    // Paths are compared as they are spelled, so the same root spelled two ways is added twice.
    if (known == root) return;
  }
  state.exit_roots.push_back(root);
  if (!state.exit_hook_installed) {
    ::on_exit(&RecordExitCode, nullptr);
    state.exit_hook_installed = true;
  }
}

std::optional<ProcessRecord> CurrentProcessRecord() {
  try {
    const auto root = MachineRoot();
    const DWORD pid = static_cast<DWORD>(::getpid());
    ProcessTable table(root);
    auto record = table.Find(pid);
    const auto self = ReadLinuxProcess(::getpid());
    if (!self) return std::nullopt;
    // A record with this pid but another start time belongs to an earlier process that had the
    // pid, and it is ignored.
    if (record && record->start_time == self->start_time) return record;
    if (StartedByCreateProcess()) {
      // The creator records this process right after starting it; a look at the table
      // in the first moments of the process waits for that.
      const auto deadline = std::chrono::steady_clock::now() + kCreatorRecordWait;
      while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        record = table.Find(pid);
        if (record && record->start_time == self->start_time) return record;
      }
      // A child of CreateProcessW never writes its own record, even after the wait.
      return std::nullopt;
    }

    const auto profile = LoadProfile(root);
    ProcessRecord own;
    own.pid = pid;
    own.start_time = self->start_time;
    own.parent_pid = static_cast<DWORD>(::getppid());
    const auto parent = table.Find(own.parent_pid);
    // The session comes from a running parent in the table, and otherwise it is 1.
    own.session_id = parent && IsRunning(*parent) ? parent->session_id : 1;
    own.image_path = ImagePath();
    own.command_line = CurrentCommandLine();
    own.is_64bit = !ProcessIs32Bit(profile);
    own.modules = {own.image_path};
    table.Add(own, false);
    RecordExitCodeAtExit(root);
    // Returns the row re-read from the table, not the local struct.
    return table.Find(pid);
  } catch (const std::exception&) {
    // Any exception, including a missing machine root, gives nullopt.
    return std::nullopt;
  }
}

bool CurrentProcessIs64Bit() {
  if (const auto record = CurrentProcessRecord()) return record->is_64bit;
  try {
    // Used when there is no record, with the profile loaded without an explicit root.
    return !ProcessIs32Bit(LoadProfile());
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pv::platform
