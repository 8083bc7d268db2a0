#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pv::platform {

// The emulated machine's facts, kept in <root>/machine.json. Members missing from the
// file take the values below: Windows 10 Pro 22H2 x64 running the 32-bit setup program
// elevated, English (United States).
struct MachineProfile {
  // Windows version as RtlGetVersion reports it.
  std::uint32_t major_version = 10;
  std::uint32_t minor_version = 0;
  std::uint32_t build_number = 19045;
  std::string service_pack;            // szCSDVersion, "" when none
  std::uint16_t service_pack_major = 0;
  std::uint16_t suite_mask = 0x0100;   // VER_SUITE_SINGLEUSERTS
  std::uint8_t product_type = 1;       // VER_NT_WORKSTATION
  std::uint32_t product_info = 0x30;   // GetProductInfo: PRODUCT_PROFESSIONAL
  bool server_r2 = false;              // GetSystemMetrics(SM_SERVERR2)
  std::string edition = "Professional";

  bool os_64bit = true;        // the OS is 64-bit
  bool process_32bit = true;   // the setup program runs as a 32-bit process (under WOW64 on a 64-bit OS)

  std::string computer_name = "PARVANTEL-PC";
  std::string user_name = "User";
  bool elevated = true;        // the process runs with administrator rights
  std::string locale = "en-US";

  // Hardware identifiers WMI reports when /sys/class/dmi cannot tell them; "" = no value.
  std::string board_serial;
  std::string board_product;
  std::string system_uuid;

  bool operator==(const MachineProfile&) const = default;
};

// Reads <root>/machine.json. Throws MachineRootError when the root is unusable or not
// provisioned, std::runtime_error when the file is not a valid profile.
MachineProfile LoadProfile();
MachineProfile LoadProfile(const std::filesystem::path& root);

// Writes the profile to <root>/machine.json (all members).
void SaveProfile(const std::filesystem::path& root, const MachineProfile& profile);

}  // namespace pv::platform
