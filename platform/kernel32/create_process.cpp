/*
 * Starts Windows programs as Linux processes. CreateProcessW and CreateProcessUnelevated check
 * their arguments and then share StartProcess. StartProcess resolves the program, sends batch
 * files through cmd.exe and builds argv from the split Windows command line. It builds the child's
 * environment, spawns the process and enters it in the machine's process table. After that it
 * starts the reaper, remembers the child, runs the process-started hook and returns process and
 * thread handles. The child passes its exact Windows command line, creator, bitness and elevation
 * through environment variables.
 */
#include <spawn.h>
#include "platform/kernel32/pidfd.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/kernel32.h"
#include "platform/kernel32/command_line_split.h"
#include "platform/kernel32/current_process.h"
#include "platform/kernel32/elevation.h"
#include "platform/kernel32/fs_redirection.h"
#include "platform/kernel32/linux_process.h"
#include "platform/kernel32/process_object.h"
#include "platform/kernel32/process_started_hook.h"
#include "platform/kernel32/process_table.h"
#include "platform/kernel32/program_search.h"
#include "platform/kernel32/unelevated_start.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/profile.h"
#include "platform/machine/text.h"

// environ is the POSIX environment of this process, which ChildEnvironment copies into the child.
extern char** environ;

namespace pv::platform {
namespace {

constexpr char16_t kCommandInterpreter[] = u"C:\\Windows\\System32\\cmd.exe";

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// There are no PE headers to read on this machine: an image's bitness follows where a
// 64-bit Windows keeps 32-bit programs (SysWOW64, Program Files (x86)).
bool ImageIs64Bit(std::u16string_view windows_path, const MachineProfile& profile) {
  // On a 32-bit machine every image is 32-bit. Otherwise an image is 64-bit unless it lies under
  // SysWOW64 or Program Files (x86), so C:\Program Files (x86)\App\a.exe gives false.
  if (!profile.os_64bit) return false;
  return !StartsWithIgnoreCase(windows_path, u"C:\\Windows\\SysWOW64\\") &&
         !StartsWithIgnoreCase(windows_path, u"C:\\Program Files (x86)\\");
}

bool IsExecutable(const std::filesystem::path& file) {
  // The file must be a regular file with at least one execute bit set, and stat follows symbolic
  // links.
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The errno from posix_spawn is mapped to the nearest Windows error; any value not listed becomes
// ERROR_INVALID_PARAMETER.
DWORD ErrorForSpawn(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELOOP:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// The environment of the child: ours, plus the exact command line for its GetCommandLineW
// and, for a child without administrator rights, the mark that says so.
std::vector<std::string> ChildEnvironment(std::u16string_view command_line, bool is_64bit, bool elevated) {
  std::vector<std::string> variables;
  const std::string line_prefix = std::string(kCommandLineVariable) + "=";
  const std::string creator_prefix = std::string(kCreatorVariable) + "=";
  const std::string bitness_prefix = std::string(kProcessBitnessVariable) + "=";
  const std::string elevation_prefix = std::string(kElevationVariable) + "=";
  // This process's own values of the four variables are dropped, so the child never inherits its
  // creator's command line, creator, bitness or elevation.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(line_prefix) || variable.starts_with(creator_prefix) ||
        variable.starts_with(bitness_prefix) || variable.starts_with(elevation_prefix)) {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.push_back(line_prefix + ToUtf8(command_line));
  variables.push_back(creator_prefix + std::to_string(::getpid()));
  variables.push_back(bitness_prefix + (is_64bit ? "64" : "32"));
  // An elevated child gets no elevation variable at all; only a child without administrator rights
  // carries the value 0.
  if (!elevated) variables.push_back(elevation_prefix + "0");
  return variables;
}

// The pointers point into the strings of `texts`, so `texts` must stay alive and unchanged while
// they are used. The closing null pointer is what posix_spawn needs to find the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Starts the program of `command_line`. A child has administrator rights only when its
// creator has them and `drop_elevation` is false; `session_id` overrides the creator's
// session.
BOOL StartProcess(LPCWSTR command_line, bool drop_elevation, std::optional<DWORD> session_id,
                  LPPROCESS_INFORMATION process_information) {
  std::filesystem::path root;
  MachineProfile profile;
  // Any exception while finding the machine root or loading the profile is reported as
  // ERROR_PATH_NOT_FOUND.
  try {
    root = MachineRoot();
    profile = LoadProfile(root);
  } catch (const std::exception&) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  const auto parent = CurrentProcessRecord();

  std::u16string windows_command_line(command_line);
  const auto found = FindProgram(windows_command_line);
  if (const auto* error = std::get_if<DWORD>(&found)) return Fail(*error);
  ProgramFile program = std::get<ProgramFile>(found);

  // Windows runs batch files through the command interpreter.
  if (EndsWithIgnoreCase(program.windows_path, u".bat") || EndsWithIgnoreCase(program.windows_path, u".cmd")) {
    // The interpreter path is quoted so that FindProgram takes the whole path as the program.
    const auto interpreter = FindProgram(u"\"" + std::u16string(kCommandInterpreter) + u"\"");
    if (const auto* error = std::get_if<DWORD>(&interpreter)) return Fail(*error);
    program = std::get<ProgramFile>(interpreter);
    // For example, the line "C:\x\run.bat" a becomes C:\Windows\System32\cmd.exe /c
    // ""C:\x\run.bat" a".
    windows_command_line = program.windows_path + u" /c \"" + windows_command_line + u"\"";
  }
  if (!IsExecutable(program.linux_path)) return Fail(ERROR_BAD_EXE_FORMAT);

  // argv[0] is the Linux path, not the Windows name. The other arguments come from splitting the
  // Windows command line, and the first element of that split, the program, is skipped.
  std::vector<std::string> arguments{program.linux_path.string()};
  const auto windows_arguments = SplitCommandLine(windows_command_line);
  for (std::size_t i = 1; i < windows_arguments.size(); ++i) arguments.push_back(ToUtf8(windows_arguments[i]));
  auto argv = Pointers(arguments);
  const bool is_64bit = ImageIs64Bit(program.windows_path, profile);
  // The child is elevated only when its creator is, so elevation is never gained here.
  const bool elevated = !drop_elevation && CurrentProcessElevated(profile);
  auto variables = ChildEnvironment(windows_command_line, is_64bit, elevated);
  auto envp = Pointers(variables);

  pid_t pid = 0;
  if (const int error = ::posix_spawn(&pid, program.linux_path.c_str(), nullptr, nullptr, argv.data(), envp.data());
      error != 0) {
    return Fail(ErrorForSpawn(error));
  }
  // The child stays a zombie until the reaper collects it, so neither its id nor its
  // /proc entry can change under us here.
  const int pidfd = PidfdOpen(pid);
  // When the Linux state cannot be read, the start time recorded is 0.
  const auto linux_state = ReadLinuxProcess(pid);

  ProcessRecord record;
  record.pid = static_cast<DWORD>(pid);
  record.start_time = linux_state ? linux_state->start_time : 0;
  record.parent_pid = static_cast<DWORD>(::getpid());
  // Without a creator record and without an explicit session, the child is put in session 1.
  record.session_id = session_id.value_or(parent ? parent->session_id : 1);
  record.image_path = program.windows_path;
  record.command_line = windows_command_line;
  record.is_64bit = is_64bit;
  record.modules = {program.windows_path};

  auto state = std::make_shared<ProcessState>(record.pid, record.start_time, root, pidfd, true);
  try {
    ProcessTable(root).Add(record, true);
  } catch (const std::exception&) {
    // A process the machine does not know about must not run.
    state->Terminate(ERROR_ACCESS_DENIED);
    // The reaper is started even on this path, so the terminated child is still collected.
    ProcessState::StartReaper(state);
    return Fail(ERROR_ACCESS_DENIED);
  }
  ProcessState::StartReaper(state);
  // The child is remembered and the hook is run only after it is in the process table, so neither
  // sees a process the table does not know.
  RememberChild(state);
  OnProcessStarted(record.pid, record.image_path);

  process_information->hProcess = AddHandle(std::make_shared<ProcessObject>(state, PROCESS_ALL_ACCESS));
  process_information->hThread = AddHandle(std::make_shared<ThreadObject>(state));
  process_information->dwProcessId = record.pid;
  process_information->dwThreadId = record.pid;  // a Linux process's first thread has its id
  return TRUE;
}

}  // namespace

// Drops elevation every time and sets the given session; apart from that, it is the same start as
// CreateProcessW.
BOOL CreateProcessUnelevated(LPCWSTR command_line, DWORD session_id, LPPROCESS_INFORMATION process_information) {
  if (command_line == nullptr || *command_line == u'\0' || process_information == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return StartProcess(command_line, true, session_id, process_information);
}

}  // namespace pv::platform

// The security attributes and the inherit flag are ignored. CREATE_NO_WINDOW is accepted but has
// no effect, because creation_flags is never passed on. The command line is only read, never
// written.
BOOL CreateProcessW(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creation_flags, LPVOID environment, LPCWSTR current_directory,
                    LPSTARTUPINFOW startup_info, LPPROCESS_INFORMATION process_information) {
  using namespace pv::platform;
  if (command_line == nullptr || *command_line == u'\0' || startup_info == nullptr ||
      process_information == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Not emulated: the program never passes them.
  if (application_name != nullptr || environment != nullptr || current_directory != nullptr ||
      (creation_flags & ~CREATE_NO_WINDOW) != 0) {
    return Fail(ERROR_NOT_SUPPORTED);
  }
  return StartProcess(command_line, false, std::nullopt, process_information);
}
