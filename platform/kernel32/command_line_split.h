#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv::platform {

// Splits a Windows command line into arguments by the rules of CommandLineToArgvW:
// blanks and tabs separate; double quotes group; 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal quote; other
// backslashes are literal; "" inside a group is a literal quote. The first argument (the
// program) follows the simpler rule Windows has for it: a quoted one runs to the next
// quote, an unquoted one to the next blank or tab, backslashes are always literal.
std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line);

// The rest of a command line after its first argument, leading blanks and tabs removed.
std::u16string_view ArgumentsAfterProgram(std::u16string_view command_line);

// One argument written so that SplitCommandLine gives it back unchanged (quoted only
// when it has to be).
std::u16string QuoteArgument(std::u16string_view argument);

}  // namespace pv::platform
