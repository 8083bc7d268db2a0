// msiexec.exe of the emulated machine: the Windows Installer service. Removes and repairs
// products for the command lines of the installer, and runs the installs of the
// Windows Installer functions (which talk to it over the UI channel they pass).

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/winerror.h"
#include "platform/kernel32/current_process.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"
#include "platform/msi/ui_channel.h"
#include "platform/programs/msiexec/command_line.h"

int main(int argc, char** argv) {
  using namespace pv::platform;
  const char* channel = std::getenv(kUiChannelVariable);
  try {
    // A program that started msiexec.exe reads its full exit code from the process table;
    // the Windows Installer functions get the result over their channel instead.
    if (!channel) RecordExitCodeAtExit(MachineRoot());
  } catch (const std::exception& error) {
    std::cerr << "msiexec.exe: " << error.what() << "\n";
    std::exit(static_cast<int>(ERROR_INSTALL_FAILURE));
  }
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf16(argv[i]));
  std::optional<msi_engine::ServiceRequest> request;
  try {
    request = ParseMsiexecCommandLine(arguments);
  } catch (const std::exception& error) {  // a log path on an unusable machine root
    std::cerr << "msiexec.exe: " << error.what() << "\n";
    std::exit(static_cast<int>(ERROR_INSTALL_FAILURE));
  }
  if (!request) {
    std::cerr << "msiexec.exe: this Windows Installer takes /i, /uninstall or /fp with properties and /l<mode> <log>\n";
    std::exit(static_cast<int>(ERROR_INVALID_COMMAND_LINE));
  }
  if (channel) request->ui_channel = std::atoi(channel);
  std::exit(static_cast<int>(msi_engine::RunServiceOperation(*request)));
}
