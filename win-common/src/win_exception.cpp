/*
 * Builds the library's exceptions and reads their text back. GetErrorText looks up the system
 * message for a code, and ThrowWinError attaches that text and the code to a WinException.
 * ThrowMessage attaches only a message to a plain Exception, and GetErrorMessage returns whatever
 * text is attached. Both throwers hand the caller's source location to boost::throw_exception, so
 * the throw site is recorded.
 */
#include "win-common/src/win_exception.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "platform/include/kernel32.h"
#include "win-common/src/throw_win_error.h"

namespace WinCommon {
namespace {

// ALLOCATE_BUFFER makes FormatMessageA allocate the text and store its pointer through the buffer
// argument, which is why the address of message is passed and LocalFree releases it.
// IGNORE_INSERTS keeps placeholders in system messages from being read as arguments.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
constexpr DWORD kEnglishUnitedStates = 0x0409;

}  // namespace

std::string GetErrorText(unsigned long code) {
  // The decimal form is built first so every failed lookup falls back to it; for example, 12345
  // stays "12345".
  std::string text = std::to_string(code);
  if (code == 0) return text;
  char* message = nullptr;
  const DWORD length = FormatMessageA(kFromSystem, nullptr, static_cast<DWORD>(code), kEnglishUnitedStates,
                                      reinterpret_cast<LPSTR>(&message), 0, nullptr);
  // length counts the characters without a terminator, and the message's own line end is kept.
  if (length != 0 && message != nullptr) text.assign(message, length);
  // Freed whenever a buffer was handed back, whether or not its text was used.
  if (message != nullptr) LocalFree(message);
  return text;
}

std::string GetErrorMessage(const boost::exception& exception) {
  const std::string* message = boost::get_error_info<error_message_>(exception);
  return message ? *message : std::string();
}

void ThrowWinError(std::uint32_t code, const boost::source_location& where) {
  // The code is attached both as text and as the number in win_error_, so handlers can test the
  // code without parsing the message.
  boost::throw_exception(WinException() << error_message_(GetErrorText(code)) << win_error_(code),
                         where);
}

void ThrowMessage(const std::string& message, const boost::source_location& where) {
  boost::throw_exception(Exception() << error_message_(message), where);
}

}  // namespace WinCommon
