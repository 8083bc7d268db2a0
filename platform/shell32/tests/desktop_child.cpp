// The program the desktop shell tests start. It writes <root>/desktop-child-<pid>.txt:
// its Windows command line, then "elevated" or "not elevated" as its own token says,
// then "0" or the error of a machine-wide change only administrators may make.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"
#include "platform/kernel32/token.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

int main() {
  using namespace pv::platform;
  std::string report = ToUtf8(GetCommandLineW()) + "\n";
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    report += LookupHandleAs<TokenObject>(token)->Elevated() ? "elevated\n" : "not elevated\n";
    CloseHandle(token);
  } else {
    report += "no token\n";
  }
  const BOOL queued = MoveFileExW(u"C:\\Windows\\Temp\\never-there.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  report += queued ? "0" : std::to_string(GetLastError());
  const auto root = MachineRoot();
  const auto name = "desktop-child-" + std::to_string(::getpid());
  std::ofstream(root / (name + ".tmp")) << report;
  std::filesystem::rename(root / (name + ".tmp"), root / (name + ".txt"));
  return 0;
}
