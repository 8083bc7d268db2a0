#pragma once

// The machine's hardware identifiers as WMI reports them: from the firmware tables Linux
// exposes under /sys/class/dmi/id where this process may read them (the serial and the
// UUID are readable by root only), else from the machine profile.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/machine/profile.h"

namespace pv::platform::wbem {

struct HardwareFacts {
  std::optional<std::u16string> board_serial;   // nullopt: WMI has no value (VT_NULL)
  std::optional<std::u16string> board_product;
  std::optional<std::u16string> system_uuid;    // upper case from the firmware, as Windows shows it
};

// The folder read in place of /sys/class/dmi/id (tests point it at a fake or at nothing).
void UseDmiFolder(const std::filesystem::path& folder);
std::filesystem::path DmiFolder();

HardwareFacts ReadHardwareFacts(const MachineProfile& profile);

}  // namespace pv::platform::wbem
