#pragma once

#include <optional>
#include <string_view>

#include "platform/include/win_types.h"

namespace pv::platform {

// The English system message of a Windows error code or HRESULT, as FormatMessage gives it
// (with its trailing "\r\n"); nullopt for a code the machine has no text for. An HRESULT of
// FACILITY_WIN32 has the text of its Windows error code.
std::optional<std::string_view> SystemMessage(DWORD code);

}  // namespace pv::platform
