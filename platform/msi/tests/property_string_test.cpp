/*
 * Runs the property-string parser over a table of inputs, each paired with the name/value list it
 * should yield, or with nullopt where the whole string must be refused. It also checks which names
 * count as public: a name must be non-empty and have no lower-case letter.
 */
#include "platform/msi/property_string.h"

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

TEST(PropertyStringTest, ReadsPairsAsTheWindowsInstallerDoes) {
  struct Case {
    std::u16string text;
    std::optional<PropertyList> expected;
  };
  // Quoted runs may start in the middle of a value, and a doubled quote inside a run gives one
  // quote. A name with no equals sign, an empty name, or a quote that is never closed makes the
  // whole string fail.
  const std::vector<Case> cases = {
      {u"", PropertyList{}},
      {u"REBOOT=ReallySuppres", PropertyList{{u"REBOOT", u"ReallySuppres"}}},
      {u"INSTALL_FOLDER=\"C:\\Program Files\\PDF Parvantel 9\\\" MSIRESTARTMANAGERCONTROL=\"0\" REBOOT=ReallySuppres",
       PropertyList{{u"INSTALL_FOLDER", u"C:\\Program Files\\PDF Parvantel 9\\"},
                    {u"MSIRESTARTMANAGERCONTROL", u"0"},
                    {u"REBOOT", u"ReallySuppres"}}},
      {u"  ADDLOCAL=a,b   EMPTY= X=1 ", PropertyList{{u"ADDLOCAL", u"a,b"}, {u"EMPTY", u""}, {u"X", u"1"}}},
      {u"Q=\"say \"\"hi\"\"\"", PropertyList{{u"Q", u"say \"hi\""}}},
      {u"MIXED=a\" b\"c", PropertyList{{u"MIXED", u"a bc"}}},
      {u"NOVALUE", std::nullopt},
      {u"=value", std::nullopt},
      {u"OPEN=\"never closed", std::nullopt},
      {u"QUOTE=a\"b REBOOT=ReallySuppres", std::nullopt},  // the quote opens a run that never ends
  };
  for (const auto& test : cases) {
    // The narrowing copy turns each UTF-16 unit into one char, which is enough to label these
    // ASCII inputs in a failure message.
    EXPECT_EQ(ParsePropertyString(test.text), test.expected) << std::string(test.text.begin(), test.text.end());
  }
}

TEST(PropertyStringTest, PublicPropertiesHaveNoLowerCaseLetter) {
  EXPECT_TRUE(IsPublicProperty(u"INSTALL_FOLDER"));
  EXPECT_TRUE(IsPublicProperty(u"ENABLE_X86"));
  EXPECT_FALSE(IsPublicProperty(u"Private"));
  EXPECT_FALSE(IsPublicProperty(u""));
}

}  // namespace
}  // namespace pv::platform
