/*
 * Applies the Windows command-line rules that the header describes. SplitCommandLine takes the
 * program through ProgramLength's simple quote rule. It then scans each later argument one
 * character at a time, tracking whether the scan is inside a quoted group and counting runs of
 * backslashes. ArgumentsAfterProgram uses the same ProgramLength to return the raw text that
 * follows the program. QuoteArgument writes text that this splitting loop turns back into its
 * input.
 */
#include "platform/kernel32/command_line_split.h"

namespace pv::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Length of the first argument as it stands in the text (quotes included).
std::size_t ProgramLength(std::u16string_view text) {
  if (!text.empty() && text[0] == u'"') {
    const auto close = text.find(u'"', 1);
    // When the opening quote is never closed, the program runs to the end of the text.
    return close == std::u16string_view::npos ? text.size() : close + 1;
  }
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return end;
}

std::u16string_view SkipBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

std::u16string_view ArgumentsAfterProgram(std::u16string_view command_line) {
  const auto text = SkipBlanks(command_line);
  return SkipBlanks(text.substr(ProgramLength(text)));
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line) {
  std::vector<std::u16string> arguments;
  const auto text = SkipBlanks(command_line);
  if (text.empty()) return arguments;

  const auto program = text.substr(0, ProgramLength(text));
  if (program.front() == u'"') {
    // For an unclosed program quote, such as "a b, only the leading quote is removed, which gives
    // a b.
    const bool closed = program.size() >= 2 && program.back() == u'"';
    arguments.emplace_back(program.substr(1, program.size() - (closed ? 2 : 1)));
  } else {
    arguments.emplace_back(program);
  }

  std::u16string_view rest = SkipBlanks(text.substr(program.size()));
  while (!rest.empty()) {
    std::u16string argument;
    bool quoted = false;
    std::size_t i = 0;
    while (i < rest.size()) {
      const char16_t c = rest[i];
      if (c == u'\\') {
        std::size_t slashes = 0;
        while (i < rest.size() && rest[i] == u'\\') {
          ++slashes;
          ++i;
        }
        // For example, three backslashes and a quote give one backslash and a literal quote. Four
        // backslashes give two backslashes, and the quote is left for the next pass, where it
        // toggles the group.
        if (i < rest.size() && rest[i] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(slashes, u'\\');
        }
      } else if (c == u'"') {
        // Inside a group, two quotes in a row give one literal quote and the group stays open;
        // outside a group, each quote only toggles it.
        if (quoted && i + 1 < rest.size() && rest[i + 1] == u'"') {
          argument += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else if (IsBlank(c) && !quoted) {
        break;
      } else {
        argument += c;
        ++i;
      }
    }
    // An argument made of nothing but "" is still pushed, as an empty string.
    arguments.push_back(std::move(argument));
    rest = SkipBlanks(rest.substr(i));
  }
  return arguments;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  // An empty argument is always quoted, as "", so that splitting does not drop it.
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) {
    return std::u16string(argument);
  }
  std::u16string quoted = u"\"";
  std::size_t slashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    if (c == u'"') {
      // Backslashes are doubled only when a quote follows them: the argument a\"b becomes
      // "a\\\"b", which splits back into one backslash and a literal quote.
      quoted.append(slashes * 2 + 1, u'\\');
    } else {
      quoted.append(slashes, u'\\');
    }
    slashes = 0;
    quoted += c;
  }
  quoted.append(slashes * 2, u'\\');
  quoted += u'"';
  return quoted;
}

}  // namespace pv::platform
