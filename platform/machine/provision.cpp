/*
 * Creates the drive C folder tree for a profile and writes its machine.json, and places a program
 * into the system folders; a 64-bit OS adds the WOW64 folders in both.
 */
#include "platform/machine/provision.h"

#include <string>
#include <system_error>
#include <vector>

namespace pv::platform {

void ProvisionMachineFolders(const std::filesystem::path& root, const MachineProfile& profile) {
  const auto c = root / "c";
  const auto user = c / "Users" / profile.user_name;
  std::vector<std::filesystem::path> folders = {
      c / "Windows" / "System32",
      c / "Windows" / "Temp",
      c / "Windows" / "Installer",
      c / "Program Files",
      c / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs",
      c / "Users" / "Public" / "Desktop",
      user / "Desktop",
      user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs",
      user / "AppData" / "Roaming" / "Microsoft" / "Internet Explorer" / "Quick Launch",
      user / "AppData" / "Local" / "Temp",
  };
  if (profile.os_64bit) {
    folders.push_back(c / "Windows" / "SysWOW64");
    folders.push_back(c / "Program Files (x86)");
  }
  // create_directories also makes the root and any parents, and leaves existing folders as they
  // are.
  for (const auto& folder : folders) std::filesystem::create_directories(folder);
  // Written last, so a root with machine.json has had its folders created; an existing profile is
  // overwritten.
  SaveProfile(root, profile);
}

void InstallStandInProgram(const std::filesystem::path& program, const std::filesystem::path& root,
                           const std::string& file_name, const MachineProfile& profile) {
  const auto windows = root / "c" / "Windows";
  std::vector<std::filesystem::path> targets{windows / "System32" / file_name};
  if (profile.os_64bit) targets.push_back(windows / "SysWOW64" / file_name);
  for (const auto& target : targets) {
    std::filesystem::create_directories(target.parent_path());
    // Clears an earlier copy, since a hard link cannot be made over an existing file.
    std::filesystem::remove(target);
    std::error_code link_error;
    std::filesystem::create_hard_link(program, target, link_error);
    // Falls back to a copy when linking fails, for example across file systems; a failed copy
    // throws.
    if (link_error) std::filesystem::copy_file(program, target);
  }
}

}  // namespace pv::platform
