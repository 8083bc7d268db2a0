#pragma once

// How the library raises: through boost's throw facility with the caller's location, so
// the exception records the raising function's signature, its source file and line.

#include <cstdint>
#include <source_location>
#include <string>

namespace WinCommon {

// Raises WinException carrying the text of `code` and the code itself.
[[noreturn]] void ThrowWinError(std::uint32_t code, std::source_location where = std::source_location::current());

// Raises a plain Exception carrying `message` and no code.
[[noreturn]] void ThrowMessage(const std::string& message,
                               std::source_location where = std::source_location::current());

}  // namespace WinCommon
