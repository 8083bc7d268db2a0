/*
 * Starts processes through one shared body that logs the outcome under the caller's name, ends a
 * process by id, and turns folder and disk queries into text. Disk sizes go through
 * ConvertBytesToUnit. In automatic mode it calls itself with each fixed unit from terabytes down
 * and keeps the first nonzero result. Script names join a process-wide counter with an FNV-1a hash
 * of the target, so calls within one run get distinct names while the hash ties each name to its
 * target. StartExplorerIfNotRunning uses the name lookup from process_lookup to decide whether to
 * start anything.
 */
#include "Support/src/utilities-lib/proc_util.h"

#include <atomic>
#include <cmath>

#include <boost/format.hpp>

#include "Installer/src/installer/logging/log.h"
#include "Support/src/utilities-lib/process_lookup.h"
#include "Support/src/utilities-lib/system_error_text.h"
#include "platform/include/kernel32.h"
#include "platform/include/shell32.h"
#include "platform/include/tlhelp32.h"
#include "win-common/src/path_helpers.h"

// Both process starts share one body but log under their own names.
#define PV_LOG_NAMED(function, severity, parts)                                                    \
  ::Log::Statement(::Log::Module::Utilities, ::Log::Level::severity, __FILE__, __LINE__, function, \
                   [&](::Log::Message& pvLogMessage) { pvLogMessage << parts; })

namespace {

// The language passed to the error-text lookup, so log lines carry English (United States)
// messages.
constexpr LANGID kEnglishUs = 0x0409;
// The wait after each termination request. It is also taken when the process could not be opened,
// so callers see the same delay either way.
constexpr DWORD kPauseAfterTerminationMs = 500;

// The decimal code is the starting text, so code 0 yields "0" with no lookup. For other codes
// GetSystemErrorTextW is asked for the English message into the same string.
std::u16string ErrorText(DWORD code) {
  const std::string digits = std::to_string(code);
  std::u16string text(digits.begin(), digits.end());
  if (code != 0) GetSystemErrorTextW(code, text, kEnglishUs);
  return text;
}

// Starts the command line; with `wait`, waits and collects the exit code, else lets go.
bool StartProcess(const char* function, std::u16string commandLine, DWORD creationFlags, bool inheritHandles,
                  bool wait, DWORD waitMs, DWORD* exitCode) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command-line buffer, which is why the text arrives by value
  // and is passed through data(). With no application name, the first token of the line names the
  // program.
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                                      creationFlags, nullptr, nullptr, &startup, &process);
  if (started) {
    PV_LOG_NAMED(function, Debug, "Created process PID:" << process.dwProcessId << " " << commandLine);
  } else {
    // The error is read before logging, since the logging calls may change the thread's last
    // error.
    const DWORD error = GetLastError();
    PV_LOG_NAMED(function, Error,
                 "Failed to create process " << commandLine << ". Error:" << error << " " << ErrorText(error));
  }
  // After a failed start both handles are still null from the value-initialisation above, so
  // nothing is waited on or closed. Closing them does not stop a started process.
  if (process.hProcess != nullptr) {
    if (wait) {
      // The wait's result is not looked at, so the caller can tell a timeout from a finished
      // process only through the exit code.
      WaitForSingleObject(process.hProcess, waitMs);
      if (exitCode != nullptr) GetExitCodeProcess(process.hProcess, exitCode);
    }
    CloseHandle(process.hProcess);
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  // The result reflects only the start request, not the wait or the exit code.
  return started != FALSE;
}

std::u16string DecimalText(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Shows the byte count in the unit ConvertBytesToUnit picks. `unit` is passed through so that an
// automatic choice reaches the caller.
std::u16string SpaceText(std::uint64_t bytes, DWORD& unit) { return DecimalText(ConvertBytesToUnit(bytes, unit)); }

// 32-bit FNV-1a over each UTF-16 unit, low byte first and then high byte. An empty text gives the
// offset basis 0x811C9DC5.
std::uint32_t Fnv1a(const std::u16string& text) {
  std::uint32_t hash = 0x811C9DC5u;
  for (const char16_t c : text) {
    for (const auto byte : {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)}) {
      hash ^= byte;
      hash *= 16777619u;
    }
  }
  return hash;
}

}  // namespace

// A wait is always requested here; the function name travels along only for the log line.
bool CreateProcessWait(std::u16string commandLine, DWORD creationFlags, bool inheritHandles, DWORD waitMs,
                       DWORD* exitCode) {
  return StartProcess("CreateProcessWait", std::move(commandLine), creationFlags, inheritHandles, true, waitMs,
                      exitCode);
}

bool CreateProcessNoWait(std::u16string commandLine, DWORD creationFlags, bool inheritHandles) {
  return StartProcess("CreateProcessNoWait", std::move(commandLine), creationFlags, inheritHandles, false, 0,
                      nullptr);
}

// The WOW64 redirection functions are looked up at run time. When the disable function is absent,
// the function returns without starting explorer.
void StartExplorerIfNotRunning() {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  using Disable = BOOL (*)(PVOID*);
  using Revert = BOOL (*)(PVOID);
  const auto disable = reinterpret_cast<Disable>(reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
  const auto revert = reinterpret_cast<Revert>(reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
  if (disable == nullptr) return;
  // A find-only lookup with no folder, so an explorer.exe from any location counts as running.
  if (FindOrKillProcessByName(u"explorer.exe", true, nullptr)) return;
  PVOID oldValue = nullptr;
  // Redirection is switched off for this thread around the start, so the system's file lookups for
  // "explorer.exe" are not redirected.
  const BOOL disabled = disable(&oldValue);
  CreateProcessNoWait(u"explorer.exe", 0, false);
  // The previous state is restored only when disabling worked, using the value the disable call
  // stored.
  if (disabled && revert != nullptr) revert(oldValue);
}

// The id must appear in a fresh process snapshot before termination is tried. The termination
// result is not checked, so true means only that the id was listed.
bool KillProcessById(DWORD processId) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  // The loop stops at the first entry with the id.
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    found = entry.th32ProcessID == processId;
  }
  if (found) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (process != nullptr) {
      TerminateProcess(process, 0);
      Sleep(kPauseAfterTerminationMs);
      CloseHandle(process);
    } else {
      Sleep(kPauseAfterTerminationMs);
    }
  }
  CloseHandle(snapshot);
  return found;
}

std::u16string GetSpecialFolderPath(int csidl) {
  // SHGetFolderPathW needs a buffer of MAX_PATH characters; flag 0 asks for the folder's current
  // path.
  char16_t buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer))) return {};
  return std::u16string(buffer);
}

std::u16string GetTempDirectory() { return WinCommon::PathHelpers::GetTempFolderPath(); }

std::u16string GetCurrentModulePath() { return WinCommon::PathHelpers::GetModuleFilePath(nullptr); }

// Both disk texts make the same query. The free text uses the third result, the bytes free on the
// whole disk, and treats zero like a failure.
std::u16string GetDiskFreeSpaceText(const std::u16string& path, DWORD& unit) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free) || free.QuadPart == 0) return {};
  return SpaceText(free.QuadPart, unit);
}

std::u16string GetDiskTotalSpaceText(const std::u16string& path, DWORD& unit) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free)) return {};
  return SpaceText(total.QuadPart, unit);
}

// Fixed units divide by 1024 once per step above bytes; for example, 1536 bytes in kilobytes is
// 1.5, rounded to 2. Automatic mode on 1536 bytes gets 0 for terabytes, gigabytes and megabytes,
// then 2 for kilobytes, and stores 2 in `unit`.
std::uint64_t ConvertBytesToUnit(std::uint64_t bytes, DWORD& unit) {
  if (unit == SizeBytes) return bytes;
  if (unit >= SizeKilobytes && unit <= SizeTerabytes) {
    double value = static_cast<double>(bytes);
    // The loop runs unit minus one times: once for kilobytes, four times for terabytes.
    for (DWORD step = SizeBytes; step < unit; ++step) value *= 1.0 / 1024;
    // Adding 0.5 before floor rounds halves up. Counts above 2^53 lose exactness in the double.
    return static_cast<std::uint64_t>(std::floor(value + 0.5));
  }
  // Units above terabytes give 0 and leave `unit` unchanged.
  if (unit != SizeAuto) return 0;
  // Zero bytes give 0 in every unit, bytes included, so automatic mode then returns 0 with `unit`
  // still 0.
  for (DWORD candidate = SizeTerabytes; candidate >= SizeBytes; --candidate) {
    DWORD chosen = candidate;
    // A copy is passed, so the recursive call sees a fixed unit and the loop variable stays
    // untouched.
    if (const std::uint64_t value = ConvertBytesToUnit(bytes, chosen); value != 0) {
      unit = candidate;
      return value;
    }
  }
  return 0;
}

// The atomic counter gives concurrent callers distinct numbers, starting at 1. %03d pads the
// counter to at least three digits and the hash is printed in decimal, so a third call with tag
// "rm" gives "rm_003_<hash>.bat".
std::u16string GetForceRemoveScriptPath(const std::string& tag, const std::u16string& target) {
  static std::atomic<unsigned> sequence{0};
  const unsigned number = ++sequence;
  const std::string name = (boost::format("%s_%03d_%04d.bat") % tag % number % Fnv1a(target)).str();
  std::u16string path = GetTempDirectory();
  // A separator is added only when missing; an empty temporary folder leaves the bare file name.
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  // Each byte of the narrow name becomes one UTF-16 unit, which keeps ASCII text intact.
  return path + std::u16string(name.begin(), name.end());
}
