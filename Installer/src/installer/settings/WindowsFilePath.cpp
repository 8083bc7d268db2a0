/*
 * Maps a Windows path to a path on this machine, giving an empty path when the input is empty or
 * cannot be mapped.
 */
#include "Installer/src/installer/settings/WindowsFilePath.h"

#include "platform/machine/paths.h"

namespace ZundInstaller {

std::filesystem::path StreamPath(std::u16string_view windowsPath) {
  if (windowsPath.empty()) return {};
  return pv::platform::ToLinuxPath(windowsPath).value_or(std::filesystem::path());
}

}  // namespace ZundInstaller
