/*
 * Returns the running executable's folder through the module-folder helper, turning its exception
 * into an empty result.
 */
#include "Installer/src/installer/settings/ExecutableFolder.h"

#include "win-common/src/path_helpers.h"
#include "win-common/src/win_exception.h"

namespace ZundInstaller {

std::u16string RunningExecutableFolder() {
  try {
    return WinCommon::PathHelpers::GetModuleFolderPath(nullptr);
  } catch (const WinCommon::Exception&) {
    return {};
  }
}

}  // namespace ZundInstaller
