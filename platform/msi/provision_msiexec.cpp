#include <system_error>

#include "platform/msi/provision.h"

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

void ProvisionMsiexec(const std::filesystem::path& root, const MachineProfile& profile) {
  const std::filesystem::path msiexec = PV_MSIEXEC_STAND_IN;
  const auto windows = root / "c" / "Windows";
  InstallProgram(msiexec, windows / "System32" / "msiexec.exe");
  if (profile.os_64bit) InstallProgram(msiexec, windows / "SysWOW64" / "msiexec.exe");
  std::filesystem::create_directories(windows / "Installer");
}

}  // namespace pv::platform
