/*
 * Keeps whether a desktop shell runs, and for which user and session, in one JSON file under the
 * machine root. Start and Stop replace the whole file by writing a temporary beside it and
 * renaming it over the old one. RunningDesktopShell parses that file on each call. Provisioning
 * writes a running record only when no record exists yet.
 */
#include "platform/shell32/desktop_shell.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/machine/machine_root.h"

namespace pv::platform {
namespace {

std::filesystem::path StateFile(const std::filesystem::path& root) { return root / "shell" / "desktop.json"; }

// Without this check, the create_directories in Write would make a missing root; instead the call
// fails with MachineRootError.
void RequireRoot(const std::filesystem::path& root) {
  if (!std::filesystem::is_directory(root)) {
    throw MachineRootError("the machine root " + root.string() + " does not exist; set " + kMachineRootVariable +
                           " to a provisioned machine root");
  }
}

// Replaces the file whole, so readers in other processes never see half of it.
void Write(const std::filesystem::path& root, const nlohmann::json& json) {
  RequireRoot(root);
  const auto file = StateFile(root);
  std::filesystem::create_directories(file.parent_path());
  auto temporary = file;
  // The temporary file sits in the same folder as desktop.json, so the rename replaces it in one
  // step.
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, file);
}

}  // namespace

std::optional<DesktopShell> RunningDesktopShell(const std::filesystem::path& root) {
  RequireRoot(root);
  const auto file = StateFile(root);
  std::ifstream in(file);
  // An absent file reads as no shell running.
  if (!in) return std::nullopt;
  try {
    const auto json = nlohmann::json::parse(in);
    // A stopped record gives nullopt without looking at its user or session.
    if (!json.at("running").get<bool>()) return std::nullopt;
    return DesktopShell{json.at("user").get<std::string>(), json.at("session").get<DWORD>()};
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + " is not a valid desktop shell record: " + e.what());
  }
}

void StartDesktopShell(const std::filesystem::path& root, const DesktopShell& shell) {
  Write(root, {{"running", true}, {"user", shell.user}, {"session", shell.session}});
}

void StopDesktopShell(const std::filesystem::path& root) {
  // The stopped record keeps all three keys, with an empty user and session 0.
  Write(root, {{"running", false}, {"user", ""}, {"session", 0}});
}

void ProvisionDesktopShell(const std::filesystem::path& root, const MachineProfile& profile) {
  // Any existing record, running or stopped, is kept; otherwise the profile's user gets session 1.
  if (std::filesystem::exists(StateFile(root))) return;
  StartDesktopShell(root, {profile.user_name, 1});
}

}  // namespace pv::platform
