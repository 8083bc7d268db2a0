/*
 * Turns the exit-code table from the header into a constexpr array of code, name and success flag.
 * Name and success queries both search that array linearly.
 */
#include "Installer/src/installer/msi/installer_exit_code.h"

#include <array>
#include <string_view>

namespace ZundInstaller {
namespace {

struct ExitCodeEntry {
  InstallerExitCode code;
  std::string_view name;
  bool success;
};

// Each table row becomes one entry, and #name turns the enumerator into its text, so the names
// cannot drift from the enum.
#define PV_EXIT_CODE_ENTRY(name, value, success) ExitCodeEntry{name, #name, success},
constexpr std::array kExitCodes = {PV_INSTALLER_EXIT_CODES(PV_EXIT_CODE_ENTRY)};
#undef PV_EXIT_CODE_ENTRY

const ExitCodeEntry* Find(InstallerExitCode code) {
  for (const auto& entry : kExitCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string ExitCodeToString(InstallerExitCode code) {
  const auto* entry = Find(code);
  return std::string(entry ? entry->name : "Undefined");
}

bool IsSuccessExitCode(InstallerExitCode code) {
  const auto* entry = Find(code);
  return entry && entry->success;
}

}  // namespace ZundInstaller
