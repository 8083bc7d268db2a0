// The program the process tests start. What it does is chosen by its first argument:
//   exit <code>          ends with that exit code
//   report               writes its Windows command line and its arguments to <root>/child-<pid>.txt
//                        (any unknown first argument does the same and ends with 99)
//   wow64                reports "wow64" or "native" as IsWow64Process answers
//   sleep                writes <root>/child-<pid>.txt ("ready") and waits until it is killed
//   hold-mutex <name>    creates the named mutex owned, reports "created" or "exists", waits
//   probe-mutex <name>   ends with 183 when the named mutex exists, else 0
//   wait-mutex <name>    opens the named mutex, waits 0 ms on it, ends with the wait's result
//   wait-for <pid>       opens the process (then writes <root>/child-<pid>.opened), waits up to 60 s
//                        for it, reports "<wait result> <exit code>"
//                        (or "open failed <error>")
//   list                 reports the executable names of a Toolhelp process snapshot, one a line

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/include/tlhelp32.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace {

void Report(const std::string& text) {
  const auto root = pv::platform::MachineRoot();
  const auto file = root / ("child-" + std::to_string(::getpid()) + ".txt");
  const auto temporary = root / ("child-" + std::to_string(::getpid()) + ".tmp");
  std::ofstream(temporary, std::ios::binary) << text;
  std::filesystem::rename(temporary, file);
}

[[noreturn]] void WaitForEver() {
  while (true) ::pause();
}

void ReportCommandLine(int argc, char** argv) {
  std::string text = pv::platform::ToUtf8(GetCommandLineW()) + "\n";
  for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
  Report(text);
}

std::u16string Name(int argc, char** argv) { return argc > 2 ? pv::platform::ToUtf16(argv[2]) : u""; }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "exit" && argc > 2) return static_cast<int>(std::strtoul(argv[2], nullptr, 10));
  if (mode == "report") {
    ReportCommandLine(argc, argv);
    return 0;
  }
  if (mode == "wow64") {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    Report(wow64 ? "wow64" : "native");
    return 0;
  }
  if (mode == "sleep") {
    Report("ready");
    WaitForEver();
  }
  if (mode == "hold-mutex") {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, Name(argc, argv).c_str());
    Report(mutex == nullptr ? "failed" : GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created");
    WaitForEver();
  }
  if (mode == "probe-mutex") {
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, Name(argc, argv).c_str());
    return mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 183 : 0;
  }
  if (mode == "wait-mutex") {
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, Name(argc, argv).c_str());
    return static_cast<int>(WaitForSingleObject(mutex, 0));
  }
  if (mode == "wait-for" && argc > 2) {
    const HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, TRUE, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    if (process == nullptr) {
      Report("open failed " + std::to_string(GetLastError()));
      return 0;
    }
    std::ofstream(pv::platform::MachineRoot() / ("child-" + std::to_string(::getpid()) + ".opened"));
    const DWORD result = WaitForSingleObject(process, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    Report(std::to_string(result) + " " + std::to_string(code));
    return 0;
  }
  if (mode == "list") {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::string text;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      text += pv::platform::ToUtf8(entry.szExeFile) + "\n";
    }
    CloseHandle(snapshot);
    Report(text);
    return 0;
  }
  ReportCommandLine(argc, argv);
  return 99;
}
