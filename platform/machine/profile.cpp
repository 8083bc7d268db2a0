/*
 * Loads and saves the machine profile as machine.json under the machine root. Loading starts from
 * a default MachineProfile and overwrites only the members present in the file, turning any parse
 * or type error into a runtime_error that names the file; a missing file means an unprovisioned
 * root. Saving writes every member to a temporary file that is then renamed over the profile.
 */
#include "platform/machine/profile.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/machine/machine_root.h"

namespace pv::platform {
namespace {

constexpr const char* kProfileFile = "machine.json";

// Reads one member when present, keeping the default otherwise.
template <typename T>
void Read(const nlohmann::json& json, const char* name, T& member) {
  // get<T> throws when the stored type does not fit, as with "elevated": "yes"; the caller turns
  // that into an invalid-profile error.
  if (const auto it = json.find(name); it != json.end()) member = it->get<T>();
}

}  // namespace

MachineProfile LoadProfile() { return LoadProfile(MachineRoot()); }

MachineProfile LoadProfile(const std::filesystem::path& root) {
  const auto file = root / kProfileFile;
  std::ifstream in(file);
  // A missing or unreadable file raises MachineRootError, which callers can also catch as
  // std::runtime_error.
  if (!in) {
    throw MachineRootError("the machine root " + root.string() + " is not provisioned (no " + kProfileFile +
                           "); set " + kMachineRootVariable + " to a provisioned machine root");
  }
  MachineProfile profile;
  try {
    const auto json = nlohmann::json::parse(in);
    // Caught below, so the message reads "... is not a valid machine profile: not a JSON object",
    // as for the array [1, 2].
    if (!json.is_object()) throw std::runtime_error("not a JSON object");
    // A missing section reads as an empty object, keeping every member of that section at its
    // default.
    const auto windows = json.value("windows", nlohmann::json::object());
    Read(windows, "major", profile.major_version);
    Read(windows, "minor", profile.minor_version);
    Read(windows, "build", profile.build_number);
    Read(windows, "service_pack", profile.service_pack);
    Read(windows, "service_pack_major", profile.service_pack_major);
    Read(windows, "suite_mask", profile.suite_mask);
    Read(windows, "product_type", profile.product_type);
    Read(windows, "product_info", profile.product_info);
    Read(windows, "server_r2", profile.server_r2);
    Read(windows, "edition", profile.edition);
    Read(json, "os_64bit", profile.os_64bit);
    Read(json, "process_32bit", profile.process_32bit);
    Read(json, "computer_name", profile.computer_name);
    Read(json, "user_name", profile.user_name);
    Read(json, "elevated", profile.elevated);
    Read(json, "locale", profile.locale);
    const auto hardware = json.value("hardware", nlohmann::json::object());
    Read(hardware, "board_serial", profile.board_serial);
    Read(hardware, "board_product", profile.board_product);
    Read(hardware, "system_uuid", profile.system_uuid);
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + " is not a valid machine profile: " + e.what());
  }
  // Checked outside the try, so this message is not wrapped a second time; a 32-bit process on a
  // 64-bit OS passes.
  if (!profile.os_64bit && !profile.process_32bit) {
    throw std::runtime_error(file.string() + " is not a valid machine profile: a 64-bit process needs a 64-bit OS");
  }
  return profile;
}

void SaveProfile(const std::filesystem::path& root, const MachineProfile& profile) {
  const nlohmann::json json = {
      {"windows",
       {{"major", profile.major_version},
        {"minor", profile.minor_version},
        {"build", profile.build_number},
        {"service_pack", profile.service_pack},
        {"service_pack_major", profile.service_pack_major},
        {"suite_mask", profile.suite_mask},
        {"product_type", profile.product_type},
        {"product_info", profile.product_info},
        {"server_r2", profile.server_r2},
        {"edition", profile.edition}}},
      {"os_64bit", profile.os_64bit},
      {"process_32bit", profile.process_32bit},
      {"computer_name", profile.computer_name},
      {"user_name", profile.user_name},
      {"elevated", profile.elevated},
      {"locale", profile.locale},
      {"hardware",
       {{"board_serial", profile.board_serial},
        {"board_product", profile.board_product},
        {"system_uuid", profile.system_uuid}}},
  };
  const auto file = root / kProfileFile;
  const auto temporary = root / (std::string(kProfileFile) + ".new");
  {
    // Closing the stream at the end of this scope flushes it before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << json.dump(2) << '\n';
    // A failed open or write throws before the rename, leaving the old profile in place.
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  // Readers in other processes see the old or the new profile, never half of one.
  std::filesystem::rename(temporary, file);
}

}  // namespace pv::platform
