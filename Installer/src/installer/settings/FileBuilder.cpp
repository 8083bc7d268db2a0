/*
 * Builds a new installer from the running executable on "-build". It checks the command line and
 * the target, reads and checks the settings file, turns the trailing command-line text into
 * download parameters, copies its own module file to the target and then embeds both texts with
 * Inject. Every refusal before the copy leaves no target file.
 */
#include "Installer/src/installer/settings/FileBuilder.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/settings/FileBuilderInputs.h"
#include "Installer/src/installer/settings/PathText.h"
#include "Installer/src/installer/settings/ResourceInjector.h"
#include "Installer/src/installer/settings/WindowsFilePath.h"
#include "platform/include/shlwapi.h"
#include "platform/kernel32/command_line_split.h"

namespace ZundInstaller {

namespace {

// Any failure of the test counts as "not there", so that the build stops with code 3.
bool EntryExists(const std::u16string& windowsPath) {
  // An empty result from StreamPath counts as missing.
  const std::filesystem::path path = StreamPath(windowsPath);
  if (path.empty()) return false;
  std::error_code error;
  // The error_code overload never throws; an error makes the answer false even when exists
  // reported true.
  return std::filesystem::exists(path, error) && !error;
}

}  // namespace

std::optional<int> BuildFile(HMODULE module) {
  const std::vector<std::u16string> arguments = pv::platform::SplitCommandLine(GetCommandLineW());
  if (arguments.size() < 3 || arguments[1] != u"-build") return std::nullopt;
  // A build needs the program, -build, the target, -jc, the settings file and two anchors: seven
  // in all.
  if (arguments.size() < 7) {
    PV_LOG(Installer, Error, "Bad command line arguments");
    return 1;
  }

  const std::u16string& target = arguments[2];
  PV_LOG(Installer, Info, "Building installer " << PathToUtf8(target));
  if (PathFileExistsW(target.c_str())) {
    PV_LOG(Installer, Error, "Target file is already exist " << GetLastError());
    return 12;
  }

  WCHAR buffer[260] = {};
  if (GetModuleFileNameW(module, buffer, 260) == 0) {
    PV_LOG(Installer, Error, "Failed to get current module path, LastError " << GetLastError());
    return 6;
  }
  const std::u16string source(buffer);

  // Without "-jc" as the fourth argument the path stays empty and the build stops with 3.
  const std::u16string settingsPath = arguments[3] == u"-jc" ? arguments[4] : std::u16string();
  if (settingsPath.empty() || !EntryExists(settingsPath)) {
    PV_LOG(Installer, Error, "Path not found " << PathToUtf8(settingsPath));
    return 3;
  }

  PV_LOG(Installer, Info, "Reading app config " << PathToUtf8(settingsPath));
  std::string settingsText;
  int code = 0;
  // GetAppConfigContent sets 0 on acceptance or one of the refusal codes, which becomes the build
  // code unchanged; settingsText holds the file only when accepted.
  GetAppConfigContent(settingsPath, settingsText, &code);
  if (code != 0) return code;

  PV_LOG(Installer, Info, "Reading download parameters ...");
  const std::string downloadText = ParseDownloadParams(GetDownloadParamsText(arguments));
  PV_LOG(Installer, Info, downloadText);

  PV_LOG(Installer, Info, "Copying " << PathToUtf8(source) << "\n\tto" << PathToUtf8(target));
  // TRUE makes the copy fail rather than overwrite, should the target appear after the earlier
  // test.
  if (!CopyFileW(source.c_str(), target.c_str(), TRUE)) {
    PV_LOG(Installer, Error, "Failed to copy file, LastError " << GetLastError());
    return 2;
  }

  // One attempt; a failure leaves the plain copy in place.
  PV_LOG(Installer, Info,
         "Injecting"
             << " app config and download parameters ...");
  if (!Inject(target, downloadText, settingsText)) {
    PV_LOG(Installer, Warning, "Inject resources failed, LastError " << GetLastError());
    PV_LOG(Installer, Error, "Inject resources failed, LastError " << GetLastError());
    return 7;
  }

  PV_LOG(Installer, Info, "Inject ok ");
  PV_LOG(Installer, Info, "DONE build " << PathToUtf8(target));
  return 0;
}

}  // namespace ZundInstaller
