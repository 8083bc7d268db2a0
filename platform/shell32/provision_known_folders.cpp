/*
 * Maps each known-folder path of the profile onto the machine root and creates it as a directory
 * tree.
 */
#include "platform/shell32/provision_known_folders.h"

#include "platform/machine/text.h"
#include "platform/shell32/known_folders.h"

namespace pv::platform {

void ProvisionKnownFolders(const std::filesystem::path& root, const MachineProfile& profile) {
  for (const auto& windows_path : AllKnownFolderPaths(profile)) {
    // Known-folder paths are "C:\..." with backslashes only.
    std::filesystem::path folder = root / "c";
    // The drive "C:" is dropped, and each pass strips the leading backslash and appends the name
    // up to the next one, so "C:\Users\User" gives root/c/Users/User.
    std::u16string_view rest = std::u16string_view(windows_path).substr(2);
    while (!rest.empty()) {
      rest.remove_prefix(1);
      const auto end = std::min(rest.find(u'\\'), rest.size());
      folder /= ToUtf8(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    std::filesystem::create_directories(folder);
  }
}

}  // namespace pv::platform
