/*
 * Holds the process-wide installer settings (internal UI level, external handler with its filter
 * and context, log mode, path and attributes) in one mutex-guarded singleton, and runs one
 * msiexec.exe operation as a child process. RunInstallerService copies the handler and log
 * settings under the lock, builds the command line, and spawns the program with its end of a
 * socket pair at a fixed descriptor named in the environment. It then answers each message frame,
 * through the handler when the filter allows, until a result frame arrives or the link ends, and
 * reaps the child on every path once it has started.
 */
#include "platform/msi/installer_service_client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/failure_report.h"
#include "platform/msi/ui_channel.h"

extern char** environ;

namespace pv::platform {
namespace {

// The descriptor number the child finds its end of the socket pair on; the same number is written
// into the kUiChannelVariable environment entry.
constexpr int kServiceChannelFd = 3;
constexpr char16_t kServiceProgram[] = u"C:\\Windows\\System32\\msiexec.exe";

// Fields are touched only under mutex; RunInstallerService copies what it needs at its start, so a
// change made during an operation applies from the next one.
struct Settings {
  std::mutex mutex;
  INSTALLUILEVEL level = INSTALLUILEVEL_DEFAULT;
  ExternalUi external;
  DWORD log_mode = 0;
  std::u16string log_path;
  DWORD log_attributes = 0;
};

Settings& State() {
  static Settings settings;
  return settings;
}

// The /l letters of log mode bits and attributes.
std::u16string LogLetters(DWORD mode, DWORD attributes) {
  static constexpr std::pair<DWORD, char16_t> kLetters[] = {
      {INSTALLLOGMODE_FATALEXIT, u'm'},   {INSTALLLOGMODE_ERROR, u'e'},        {INSTALLLOGMODE_WARNING, u'w'},
      {INSTALLLOGMODE_USER, u'u'},        {INSTALLLOGMODE_INFO, u'i'},         {INSTALLLOGMODE_OUTOFDISKSPACE, u'o'},
      {INSTALLLOGMODE_ACTIONSTART, u'a'}, {INSTALLLOGMODE_ACTIONDATA, u'r'},   {INSTALLLOGMODE_PROPERTYDUMP, u'p'},
      {INSTALLLOGMODE_COMMONDATA, u'c'},  {INSTALLLOGMODE_VERBOSE, u'v'},      {INSTALLLOGMODE_EXTRADEBUG, u'x'},
  };
  std::u16string letters;
  // Letters follow the table's order, not bit order: ERROR|WARNING with APPEND gives "ew+", passed
  // on as "/lew+".
  for (const auto& [bit, letter] : kLetters) {
    if (mode & bit) letters.push_back(letter);
  }
  if (attributes & INSTALLLOGATTRIBUTES_APPEND) letters.push_back(u'+');
  if (attributes & INSTALLLOGATTRIBUTES_FLUSHEACHLINE) letters.push_back(u'!');
  return letters;
}

int WaitFor(pid_t child) {
  int status = 0;
  // Waits again only after a signal interrupted it; any other waitpid failure returns the status
  // as 0.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

INSTALLUILEVEL ExchangeInternalUiLevel(INSTALLUILEVEL level) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  const INSTALLUILEVEL previous = state.level;
  // INSTALLUILEVEL_NOCHANGE only reads: the previous level comes back and the stored one stays.
  if (level != INSTALLUILEVEL_NOCHANGE) state.level = level;
  return previous;
}

ExternalUi ExchangeExternalUi(const ExternalUi& ui) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  const ExternalUi previous = state.external;
  state.external = ui;
  return previous;
}

void SetInstallLog(DWORD mode, const std::u16string& windows_path, DWORD attributes) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.log_mode = mode;
  state.log_path = windows_path;
  state.log_attributes = attributes;
}

UINT RunInstallerService(const std::vector<std::u16string>& arguments) {
  ExternalUi ui;
  std::vector<std::u16string> command = {kServiceProgram};
  command.insert(command.end(), arguments.begin(), arguments.end());
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    ui = state.external;
    // A /l switch is added only when both a mode and a path are set; MsiEnableLogW with mode 0
    // stores mode 0 and an empty path.
    if (state.log_mode != 0 && !state.log_path.empty()) {
      command.push_back(u"/l" + LogLetters(state.log_mode, state.log_attributes));
      command.push_back(state.log_path);
    }
  }

  std::filesystem::path program;
  try {
    // Its result is not kept; an exception from it or from ToLinuxPath is reported and ends the
    // call with ERROR_INSTALL_SERVICE_FAILURE.
    MachineRoot();
    const auto found = ToLinuxPath(kServiceProgram);
    if (!found || access(found->c_str(), X_OK) != 0) {
      ReportMsiFailure("MsiInstallProductW", "the machine root has no Windows Installer service (msiexec.exe); "
                                             "is it provisioned (ProvisionMsiexec)?");
      return ERROR_INSTALL_SERVICE_FAILURE;
    }
    program = *found;
  } catch (const std::exception& error) {
    ReportMsiFailure("MsiInstallProductW", error.what());
    return ERROR_INSTALL_SERVICE_FAILURE;
  }

  int sockets[2];
  // Both ends are close-on-exec; only the dup2 in the spawn actions gives the child a copy that
  // survives exec.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return ERROR_INSTALL_SERVICE_FAILURE;
  if (sockets[1] == kServiceChannelFd) {
    // dup2 onto itself would keep close-on-exec.
    const int moved = fcntl(sockets[1], F_DUPFD_CLOEXEC, kServiceChannelFd + 1);
    close(sockets[1]);
    sockets[1] = moved;
  }
  // The Windows program path at command[0] is replaced by its Linux path for argv[0]; the rest go
  // over as UTF-8.
  std::vector<std::string> texts = {program.string()};
  for (std::size_t i = 1; i < command.size(); ++i) texts.push_back(ToUtf8(command[i]));
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  const std::string channel_prefix = std::string(kUiChannelVariable) + "=";
  // Any inherited channel variable is dropped so that the child sees exactly one, naming
  // descriptor 3.
  for (char** entry = environ; entry && *entry; ++entry) {
    if (!std::string_view(*entry).starts_with(channel_prefix)) variables.emplace_back(*entry);
  }
  variables.push_back(channel_prefix + std::to_string(kServiceChannelFd));
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], kServiceChannelFd);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the child's end is closed at once, so that reads on sockets[0] reach end
  // of stream when the child exits instead of waiting forever.
  close(sockets[1]);
  if (spawned != 0) {
    close(sockets[0]);
    ReportMsiFailure("MsiInstallProductW", "cannot start " + program.string());
    return ERROR_INSTALL_SERVICE_FAILURE;
  }

  const int channel = sockets[0];
  std::optional<UINT> result;
  try {
    ServiceFrameReader reader(channel);
    while (const auto frame = reader.Next()) {
      if (frame->is_result) {
        result = frame->value;
        break;
      }
      // The top byte of a message value is its kind: 0x0B000000 gives kind 11, passed to the
      // handler only when bit 11 of the filter is set; kinds from 32 up always get 0.
      const UINT kind = frame->value >> 24;
      int answer = 0;
      if (ui.handler && kind < 32 && (ui.filter & (1u << kind))) {
        answer = ui.handler(ui.context, frame->value, frame->text ? frame->text->c_str() : nullptr);
      }
      // Every message frame gets an answer, 0 when the handler was not asked; a failed send stops
      // reading.
      if (!SendAnswer(channel, answer)) break;
    }
  } catch (...) {
    // The handler gave up with an error of its own: the service sees the link end, rolls
    // back, and only then does the error reach the caller.
    close(channel);
    WaitFor(child);
    throw;
  }
  close(channel);
  WaitFor(child);
  // No result frame, because the link closed, a send failed or the service died, gives
  // ERROR_INSTALL_FAILURE.
  return result.value_or(ERROR_INSTALL_FAILURE);
}

}  // namespace pv::platform
