#include "platform/kernel32/provision_file_system.h"

#include <system_error>

namespace pv::platform {
namespace {

void InstallProgram(const std::filesystem::path& program, const std::filesystem::path& target) {
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::remove(target);
  std::error_code link_error;
  std::filesystem::create_hard_link(program, target, link_error);
  if (link_error) std::filesystem::copy_file(program, target);
}

}  // namespace

void ProvisionFileSystem(const std::filesystem::path& root, const MachineProfile& profile) {
  const std::filesystem::path cmd = PV_CMD_STAND_IN;
  const auto windows = root / "c" / "Windows";
  InstallProgram(cmd, windows / "System32" / "cmd.exe");
  if (profile.os_64bit) InstallProgram(cmd, windows / "SysWOW64" / "cmd.exe");
}

}  // namespace pv::platform
