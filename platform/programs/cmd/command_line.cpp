/*
 * Finds the /C or /K switch among cmd.exe's arguments and rejoins everything after it with single
 * blanks into the command text.
 */
#include "platform/programs/cmd/command_line.h"

#include "platform/machine/text.h"

namespace pv::platform {

std::optional<std::u16string> CommandText(const std::vector<std::u16string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    // A non-switch argument before /C or /K means there is no command text.
    if (argument.size() < 2 || argument[0] != u'/') return std::nullopt;
    const char16_t letter = UpcaseUnit(argument[1]);
    if (letter != u'C' && letter != u'K') continue;  // /D, /Q, /S, ... change nothing here
    std::u16string text = argument.substr(2);     // "/ccommand" is allowed too
    for (std::size_t j = i + 1; j < arguments.size(); ++j) {
      // Both {"/c", "del", "x"} and {"/cdel", "x"} give "del x".
      if (!text.empty()) text += u' ';
      text += arguments[j];
    }
    return text;
  }
  return std::nullopt;
}

}  // namespace pv::platform
