#pragma once

#include <cstdint>
#include <string>

namespace ZundInstaller {

// The result of every flow, worker thread and of the process. One row per code:
// name, value, whether the code reports success.
#define PV_INSTALLER_EXIT_CODES(X)         \
  X(Success, 0, true)                      \
  X(InstallerBadSign, 1, false)            \
  X(HigherOSReq, 2, false)                 \
  X(Unknown, 3, false)                     \
  X(DownloadInstallerSuccess, 4, true)     \
  X(DownloadInstallerFail, 5, false)       \
  X(DownloadModuleFail, 6, false)          \
  X(InstallModuleSuccess, 7, true)         \
  X(InstallModuleFail, 8, false)           \
  X(ModuleUpToDate, 9, false)              \
  X(ModuleBadSign, 10, false)              \
  X(MainModuleNotInstalled, 11, false)     \
  X(ModuleVersionNotMatch, 12, false)      \
  X(ModuleNotFound, 13, false)             \
  X(RunNewInstallerFail, 14, false)        \
  X(RunNewInstallerSuccess, 15, true)      \
  X(BadAppConfig, 16, false)               \
  X(UpdateInstallerFail, 17, false)        \
  X(InstallerAlreadyLaunched, 18, false)   \
  X(Cancel, 420, false)                    \
  X(FatalError, 1620, false)

#define PV_EXIT_CODE_ENUMERATOR(name, value, success) name = value,
enum InstallerExitCode : std::int32_t { PV_INSTALLER_EXIT_CODES(PV_EXIT_CODE_ENUMERATOR) };
#undef PV_EXIT_CODE_ENUMERATOR

// The enumerator's name ("Success", ..., "FatalError"); "Undefined" for any other value.
std::string ExitCodeToString(InstallerExitCode code);

// True for Success, DownloadInstallerSuccess, InstallModuleSuccess and
// RunNewInstallerSuccess only.
bool IsSuccessExitCode(InstallerExitCode code);

}  // namespace ZundInstaller
