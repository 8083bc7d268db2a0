#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pv::platform {

// The registry of a machine root as .reg text ("Windows Registry Editor Version 5.00"),
// UTF-8 with LF line ends so that runs can be diffed: keys depth first in
// case-insensitive name order, each key's values with the default value first and the
// others in case-insensitive name order, in regedit's value syntax (strings quoted,
// dword:, hex:, hex(b): and so on). `key` names the subtree to export (the store's own
// keys: "HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\..." rather than a view; HKLM, HKCU and
// HKU abbreviate the hives); empty exports every hive. Throws registry::RegistryError
// (ERROR_FILE_NOT_FOUND for a missing key, ERROR_BAD_PATHNAME for an unknown hive,
// ERROR_REGISTRY_IO_FAILED for an unprovisioned root).
std::string ExportRegistry(const std::filesystem::path& root, std::u16string_view key = {});

}  // namespace pv::platform
