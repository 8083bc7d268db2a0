#include "Installer/src/installer/startup/command_line.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ZundInstaller {
namespace {

using Switches = std::map<std::u16string, std::u16string>;

constexpr char16_t kModule[] = u"C:\\Program Files\\Setup\\setup.exe";

struct ParseCase {
  const char16_t* raw;
  Switches switches;
  const char16_t* arguments;
};

// Raw command lines and everything the parser makes of them.
const std::vector<ParseCase> kParseCases = {
    {u"", {}, u""},
    {u"\"C:\\Program Files\\Setup\\setup.exe\"", {}, u""},
    {u"\"C:\\Program Files\\Setup\\setup.exe\"   \t", {}, u""},
    // Names and values are lowered; the arguments keep their case.
    {u"\"C:\\Program Files\\Setup\\setup.exe\" /Quiet /LOG=C:\\Temp\\A.txt",
     {{u"/quiet", u""}, {u"/log", u"c:\\temp\\a.txt"}},
     u"/Quiet /LOG=C:\\Temp\\A.txt"},
    // The first value of a name wins ...
    {u"setup.exe /installerMode=upgrade /installerMode=other", {{u"/installermode", u"upgrade"}},
     u"setup.exe /installerMode=upgrade /installerMode=other"},
    // ... but a bare switch of the same name empties it.
    {u"x /update=finish /update", {{u"/update", u""}}, u"x /update=finish /update"},
    // A hyphen or slash inside a token starts a further switch.
    {u"x /installer-update", {{u"/installer-update", u""}, {u"-update", u""}}, u"x /installer-update"},
    {u"x /from-version=9.1.59.3267", {{u"/from-version", u"9.1.59.3267"}, {u"-version=9.1.59.3267", u""}},
     u"x /from-version=9.1.59.3267"},
    {u"x c:/dir/file", {{u"/dir/file", u""}, {u"/file", u""}}, u"x c:/dir/file"},
    // Quotes are not interpreted: a quoted value is cut at the first blank.
    {u"x /prevProduct=\"PDF Viewer\"", {{u"/prevproduct", u"\"pdf"}}, u"x /prevProduct=\"PDF Viewer\""},
    // The value starts one unit past the name's length: "/a" then "b=c".
    {u"x /a.b=c", {{u"/a", u"b=c"}}, u"x /a.b=c"},
    {u"x /=x", {{u"/=x", u""}}, u"x /=x"},
    {u"x -Embedding /RegServer", {{u"-embedding", u""}, {u"/regserver", u""}}, u"x -Embedding /RegServer"},
    // Only ASCII capitals are lowered.
    {u"x /LANG=\u00c4\u00d6", {{u"/lang", u"\u00c4\u00d6"}}, u"x /LANG=\u00c4\u00d6"},
    // A lone prefix or one followed by a blank is no switch.
    {u"x / - /", {}, u"x / - /"},
    // A program path with a hyphen adds a switch nobody asks for.
    {u"\"C:\\Users\\a-b\\setup.exe\" /quiet", {{u"-b\\setup.exe\"", u""}, {u"/quiet", u""}},
     u"C:\\Users\\a-b\\setup.exe\" /quiet"},
};

TEST(CommandLine, ParsesSwitchesAndArguments) {
  for (std::size_t i = 0; i < kParseCases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const auto& c = kParseCases[i];
    const CommandLine line(c.raw, kModule);
    EXPECT_EQ(line.Switches(), c.switches);
    EXPECT_EQ(line.GetArguments(), c.arguments);
    EXPECT_EQ(line.Raw(), c.raw);
  }
}

TEST(CommandLine, LooksUpNamesInAnyCase) {
  const CommandLine line(u"setup.exe /Quiet /InstallerMode=Upgrade");
  EXPECT_TRUE(line.HasSwitch(u"/QUIET"));
  EXPECT_TRUE(line.HasSwitch(u"/installermode"));
  EXPECT_FALSE(line.HasSwitch(u"quiet"));  // the prefix belongs to the name
  EXPECT_FALSE(line.HasSwitch(u"-quiet"));
  EXPECT_EQ(line.GetSwitchValue(u"/installerMode"), u"upgrade");
  EXPECT_EQ(line.GetSwitchValue(u"/quiet"), u"");
  EXPECT_EQ(line.GetSwitchValue(u"/absent"), u"");
}

TEST(CommandLine, ReadsYesNoFlags) {
  const std::vector<std::pair<const char16_t*, int>> cases = {
      {u"x /welcome=yes", 1}, {u"x /welcome=1", 1},     {u"x /welcome=NO", 0}, {u"x /welcome=0", 0},
      {u"x /welcome", 2},     {u"x /welcome=maybe", -1}, {u"x", -1},            {u"x /welcome=yes2", -1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(CommandLine(cases[i].first).GetSwitchFlag(u"/Welcome"), cases[i].second) << "case " << i;
  }
}

TEST(CommandLine, KeepsTheProgramPathWhenItDiffersFromTheModulePath) {
  // Started under another spelling of the path: the path stays, less its leading quote.
  const CommandLine line(u"\"c:\\program files\\setup\\SETUP.EXE\" /quiet ", kModule);
  EXPECT_EQ(line.GetArguments(), u"c:\\program files\\setup\\SETUP.EXE\" /quiet");
  const CommandLine noModule(u"  setup.exe  /quiet\r\n");
  EXPECT_EQ(noModule.GetArguments(), u"setup.exe  /quiet");
}

}  // namespace
}  // namespace ZundInstaller
