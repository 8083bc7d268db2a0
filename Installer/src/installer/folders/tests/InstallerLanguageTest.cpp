/*
 * Checks the language tables directly, then checks GetInstallerLanguage on a provisioned machine.
 * There the saved code is written to HKEY_CURRENT_USER and the Windows locale is set through the
 * machine profile.
 */
#include "Installer/src/installer/folders/InstallerLanguage.h"

#include <vector>

#include <gtest/gtest.h>

#include "Installer/src/installer/folders/ProductKeys.h"
#include "Installer/src/installer/folders/tests/InstallerMachineTest.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"

namespace ZundInstaller {
namespace {

TEST(InstallerLanguageTables, CodesAndLocales) {
  struct Code {
    std::u16string code;
    std::uint32_t lcid;
  };
  // The last five rows show that "en", the statistics-only "jp", an upper-case code, a
  // region-qualified tag and the empty string all map to 1033.
  const std::vector<Code> codes = {{u"de", 1031}, {u"fr", 1036}, {u"es", 3082}, {u"pt", 2070}, {u"it", 1040},
                                   {u"ru", 1049}, {u"ja", 1041}, {u"uk", 1058}, {u"en", 1033}, {u"jp", 1033},
                                   {u"DE", 1033}, {u"de-DE", 1033}, {u"", 1033}};
  for (const auto& c : codes) EXPECT_EQ(LanguageCodeToLcid(c.code), c.lcid);

  const std::vector<std::u16string> statistics = {u"en", u"fr", u"de", u"es", u"pt", u"it", u"ru", u"jp", u"uk"};
  // Indexes 0 through 8 follow the enum order; Japanese reports jp although it saves ja.
  for (std::uint8_t i = 0; i < statistics.size(); ++i) EXPECT_EQ(GetLanguageCode(i), statistics[i]);
  EXPECT_EQ(GetLanguageCode(9), u"en");
  EXPECT_EQ(GetLanguageCode(255), u"en");

  struct Locale {
    std::uint32_t lcid;
    std::uint8_t language;
  };
  const std::vector<Locale> locales = {
      {0x100C, French},  {0x0462, French},     {0x380C, French},  {0x200C, English}, {0x3C0C, English},
      {0x1407, German},  {0x500A, Spanish},    {0x540A, English}, {0x0816, Portuguese},
      {0x0810, Italian}, {0x0819, Russian},    {0x0411, Japanese}, {0x0422, Ukrainian}, {0x0409, English},
      {0, English}};
  for (const auto& l : locales) EXPECT_EQ(LanguageOfLcid(l.lcid), l.language) << std::hex << l.lcid;
}

class InstallerLanguageTest : public Testing::InstallerMachineTest {
 protected:
  void SaveLocale(const std::u16string& code) {
    ASSERT_TRUE(RegistryWrapper::SaveString(HKEY_CURRENT_USER, GetSoftwareRegistryPath(), u"locale", code));
  }
};

TEST_F(InstallerLanguageTest, SavedCodeWinsOverTheWindowsLocale) {
  profile_.locale = "ru-RU";
  // The profile is saved before the first read, so with no saved code yet the Windows locale ru-RU
  // decides.
  pv::platform::SaveProfile(MachineRoot(), profile_);
  EXPECT_EQ(GetInstallerLanguage(), Russian);
  SaveLocale(u"de");
  EXPECT_EQ(GetInstallerLanguage(), German);
  SaveLocale(u"ja");
  EXPECT_EQ(GetInstallerLanguage(), Japanese);
  SaveLocale(u"DE");  // no case folding: English, not the Windows locale
  EXPECT_EQ(GetInstallerLanguage(), English);
}

TEST_F(InstallerLanguageTest, WindowsLocaleDecidesWithoutSavedCode) {
  for (const auto& [tag, language] : std::vector<std::pair<std::string, std::uint8_t>>{
           {"fr-CH", French}, {"es-MX", Spanish}, {"uk-UA", Ukrainian}, {"en-GB", English}}) {
    // Each tag is saved to the profile before reading and no locale value is saved, so the user's
    // default LCID decides every case.
    profile_.locale = tag;
    pv::platform::SaveProfile(MachineRoot(), profile_);
    EXPECT_EQ(GetInstallerLanguage(), language) << tag;
  }
}

}  // namespace
}  // namespace ZundInstaller
