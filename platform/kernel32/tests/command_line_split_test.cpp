/*
 * Tests the command-line helpers against Windows quoting rules. SplitCommandLine is checked on a
 * table of lines and their expected arguments, ArgumentsAfterProgram on what follows the program
 * name, and QuoteArgument by a round trip through SplitCommandLine.
 */
#include "platform/kernel32/command_line_split.h"

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

// One row: a raw line and the arguments it must split into, with the program name first.
struct SplitCase {
  std::u16string line;
  std::vector<std::u16string> arguments;
};

TEST(CommandLineSplit, WindowsQuotingRules) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"prog.exe", {u"prog.exe"}},
      {u"  prog.exe  a   b ", {u"prog.exe", u"a", u"b"}},
      {u"prog.exe\ta\tb", {u"prog.exe", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" /a", {u"C:\\Program Files\\x.exe", u"/a"}},
      // The program's own backslashes are never escapes, even before its closing quote.
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
      {u"p \"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
      {u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p /log=\"C:\\Temp\\my log.txt\"", {u"p", u"/log=C:\\Temp\\my log.txt"}},
      {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
  };
  for (const auto& test : cases) {
    // The failure message narrows each UTF-16 unit to a char, which prints correctly for the ASCII
    // lines used here.
    EXPECT_EQ(SplitCommandLine(test.line), test.arguments) << std::string(test.line.begin(), test.line.end());
  }
}

TEST(CommandLineSplit, ArgumentsAfterProgram) {
  EXPECT_EQ(ArgumentsAfterProgram(u"\"C:\\a b\\x.exe\"   /q /r"), u"/q /r");
  EXPECT_EQ(ArgumentsAfterProgram(u"x.exe"), u"");
  EXPECT_EQ(ArgumentsAfterProgram(u" x.exe \"a\""), u"\"a\"");
}

// Each argument is quoted and appended after a program name, then the line is split again and must
// give the arguments back unchanged once the program name is dropped. The list covers blanks,
// tabs, embedded quotes and trailing backslashes, where escaping is hardest.
TEST(CommandLineSplit, QuotedArgumentsSplitBackUnchanged) {
  const std::vector<std::u16string> arguments = {
      u"plain", u"", u"with blank", u"tab\there", u"quote\"inside", u"trailing\\", u"C:\\dir with blank\\",
      u"\\\\server\\share", u"back\\\\\"quote",
  };
  std::u16string line = u"prog.exe";
  for (const auto& argument : arguments) line += u" " + QuoteArgument(argument);
  auto split = SplitCommandLine(line);
  ASSERT_FALSE(split.empty());
  split.erase(split.begin());
  EXPECT_EQ(split, arguments);
  // An argument without blanks or quotes passes through without added quotes.
  EXPECT_EQ(QuoteArgument(u"plain"), u"plain");
}

}  // namespace
}  // namespace pv::platform
