/*
 * Maps between the wizard's language numbers, the short codes saved in the registry or sent with
 * statistics, and Windows locale identifiers. The saved "locale" value under the product key in
 * HKEY_CURRENT_USER is turned into an LCID, or else the user's default LCID is taken.
 * LanguageOfLcid then reduces that LCID to a language.
 */
#include "Installer/src/installer/folders/InstallerLanguage.h"

#include <array>
#include <initializer_list>

#include "Installer/src/installer/folders/ProductKeys.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/kernel32.h"

namespace ZundInstaller {

namespace {

// One row per language. kLanguages is indexed by the language's enum value, so its rows must stay
// in enum order.
struct LanguageEntry {
  std::uint8_t language;
  std::u16string_view statisticsCode;  // what GetLanguageCode gives
  std::u16string_view savedCode;       // what the registry value holds
  std::uint32_t lcid;
};

// English is the fall-back of every lookup and has no saved code of its own.
constexpr std::array<LanguageEntry, 9> kLanguages = {{
    {English, u"en", u"", 1033},
    {French, u"fr", u"fr", 1036},
    {German, u"de", u"de", 1031},
    {Spanish, u"es", u"es", 3082},
    {Portuguese, u"pt", u"pt", 2070},
    {Italian, u"it", u"it", 1040},
    {Russian, u"ru", u"ru", 1049},
    {Japanese, u"jp", u"ja", 1041},
    {Ukrainian, u"uk", u"uk", 1058},
}};

// The order in which saved codes are tried.
constexpr std::array<std::uint8_t, 8> kSavedCodeOrder = {German,  French,  Spanish, Portuguese,
                                                         Italian, Russian, Japanese, Ukrainian};

struct LocaleGroup {
  std::uint8_t language;
  std::initializer_list<std::uint32_t> lcids;
};

// The French list has neither 0x200C nor 0x3C0C but holds Frisian (0x0462); the Spanish
// one stops at 0x500A.
const std::array<LocaleGroup, 8>& LocaleGroups() {
  static const std::array<LocaleGroup, 8> groups = {{
      {French, {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C, 0x1C0C, 0x240C, 0x280C, 0x2C0C, 0x300C, 0x340C,
                0x380C, 0x0462}},
      {German, {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
      {Spanish, {0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A,
                 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
      {Portuguese, {0x0416, 0x0816}},
      {Italian, {0x0410, 0x0810}},
      {Russian, {0x0419, 0x0819}},
      {Japanese, {0x0411}},
      {Ukrainian, {0x0422}},
  }};
  return groups;
}

}  // namespace

std::uint8_t LanguageOfLcid(std::uint32_t lcid) {
  for (const auto& group : LocaleGroups()) {
    for (const auto listed : group.lcids) {
      // Groups are searched in table order, and the first group listing the LCID wins. For
      // example, 0x100C is in the French list and gives French, while 0x0409 is in none and gives
      // English.
      if (listed == lcid) return group.language;
    }
  }
  return English;
}

std::uint32_t LanguageCodeToLcid(std::u16string_view code) {
  for (const auto language : kSavedCodeOrder) {
    // Only exact, case-sensitive matches count. English's empty saved code is never tried, so ""
    // and "en" both reach the English default below.
    if (kLanguages[language].savedCode == code) return kLanguages[language].lcid;
  }
  return kLanguages[English].lcid;
}

std::u16string GetLanguageCode(std::uint8_t language) {
  // Language 0 also lands in the main branch with English's own code, so this guard matters only
  // for values such as 9 or 255.
  if (language < 1 || language >= kLanguages.size()) return std::u16string(kLanguages[English].statisticsCode);
  return std::u16string(kLanguages[language].statisticsCode);
}

std::uint8_t GetInstallerLanguage() {
  std::u16string saved;
  RegistryWrapper::LoadStringW(HKEY_CURRENT_USER, GetSoftwareRegistryPath(), u"locale", saved);
  // A non-empty but unknown saved code gives English rather than the Windows locale.
  const std::uint32_t lcid = saved.empty() ? GetUserDefaultLCID() : LanguageCodeToLcid(saved);
  return LanguageOfLcid(lcid);
}

}  // namespace ZundInstaller
