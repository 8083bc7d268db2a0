#pragma once

// How the shell tells addresses from file paths.

#include <optional>
#include <string>
#include <string_view>

namespace pv::platform {

// The scheme of an address ("https" of "https://..."); nullopt for a file path. A single
// letter before the colon is a drive.
std::optional<std::u16string> AddressScheme(std::u16string_view file);

// The schemes this machine has a handler for: http, https and mailto.
bool HasAssociatedScheme(std::u16string_view scheme);

// A path neither on a drive nor from a root.
bool IsRelativePath(std::u16string_view path);

}  // namespace pv::platform
