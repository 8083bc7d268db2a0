#pragma once

// The exceptions of the maker's Windows library. A failed Windows call raises
// WinCommon::WinException carrying the Windows error code and its text as boost error
// information; the throw site (function, file, line) is recorded by boost's throw facility.

#include <cstdint>
#include <exception>
#include <string>

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

namespace WinCommon {

// A failure inside the library that has no Windows error code.
class Exception : public virtual std::exception, public virtual boost::exception {
 public:
  // The text callers log for the exception itself; the details travel as error information.
  const char* what() const noexcept override { return "Unknown exception"; }
};

// A failed Windows call.
class WinException : public Exception {};

using win_error_ = boost::error_info<struct WinErrorTag, std::uint32_t>;
using error_message_ = boost::error_info<struct ErrorMessageTag, std::string>;

// The system's English message for `code`, exactly as the system gives it (line end
// included); the code in decimal when there is none, so 0 gives "0".
std::string GetErrorText(unsigned long code);

// The failure text an exception carries, "" when it carries none.
std::string GetErrorMessage(const boost::exception& exception);

}  // namespace WinCommon
