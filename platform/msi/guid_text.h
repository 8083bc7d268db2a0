#pragma once

// Product and upgrade codes are GUIDs in braces, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// The Windows Installer keeps them packed, so the letter case of the hex digits does not
// matter to it; it hands them out in upper case.

#include <optional>
#include <string>
#include <string_view>

namespace pv::platform {

// The code in upper case, or nullopt when the text is not a braced GUID.
std::optional<std::u16string> NormalizeGuidText(std::u16string_view text);

}  // namespace pv::platform
