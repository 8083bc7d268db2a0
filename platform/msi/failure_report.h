#pragma once

// Windows Installer functions answer with error codes; where the cause lies outside the
// emulated Windows (no machine root, an unprovisioned store, a mode we do not provide),
// they also say why on standard error, so the error code does not hide the cause.

#include <string_view>

namespace pv::platform {

void ReportMsiFailure(std::string_view function, std::string_view reason);

}  // namespace pv::platform
