#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ZundInstaller {

// The wizard's languages, in the order of the localizer's list.
enum InstallerLanguage : std::uint8_t {
  English = 0,
  French = 1,
  German = 2,
  Spanish = 3,
  Portuguese = 4,
  Italian = 5,
  Russian = 6,
  Japanese = 7,
  Ukrainian = 8,
};

// The language chosen in an earlier run (the "locale" value under the product's key in
// HKEY_CURRENT_USER), else that of the user's Windows locale.
std::uint8_t GetInstallerLanguage();

// The LCID of a saved language code; exact, case-sensitive codes ("ja" for Japanese),
// anything else is English (1033).
std::uint32_t LanguageCodeToLcid(std::u16string_view code);

// The short code the statistics report ("jp" for Japanese); "en" outside 1 to 8.
std::u16string GetLanguageCode(std::uint8_t language);

// The language of a Windows locale identifier; English for any locale not listed.
std::uint8_t LanguageOfLcid(std::uint32_t lcid);

}  // namespace ZundInstaller
