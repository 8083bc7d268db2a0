#pragma once

// How the library raises: through boost's throw facility with the raising site, so the
// exception records the raising function's signature, its source file and line.
//
//   WINCOMMON_THROW_WIN_ERROR(status);        // WinException with the code and its text
//   WINCOMMON_THROW_MESSAGE("... failed");    // Exception with a message and no code
//
// (Macros, as only a macro sees the caller's function, file and line on every compiler
// this project builds with.)

#include <cstdint>
#include <string>

#include <boost/assert/source_location.hpp>

namespace WinCommon {

[[noreturn]] void ThrowWinError(std::uint32_t code, const boost::source_location& where);
[[noreturn]] void ThrowMessage(const std::string& message, const boost::source_location& where);

}  // namespace WinCommon

#define WINCOMMON_THROW_WIN_ERROR(code) ::WinCommon::ThrowWinError((code), BOOST_CURRENT_LOCATION)
#define WINCOMMON_THROW_MESSAGE(message) ::WinCommon::ThrowMessage((message), BOOST_CURRENT_LOCATION)
