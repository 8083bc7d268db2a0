/*
 * Decides whether one Office application of a given version and bitness is installed. It walks the
 * Windows Installer product codes and matches fixed character ranges of each code against
 * per-version tables. A matching product must also have the application's feature installed
 * locally or to run from source, and one character of the code then gives its platform. Only when
 * no product matches does it try a Click-to-Run registry entry whose path must exist. Versions
 * 2003 and 2007, and Publisher in 2010 and 2013, have no such fallback.
 */
#include "Installer/src/installer/options/OfficeDetection.h"

#include <string>

#include "Installer/src/installer/folders/SystemFolders.h"
#include "Support/src/utilities-lib/registry_wrapper.h"
#include "platform/include/advapi32.h"
#include "platform/include/msi.h"
#include "platform/include/winerror.h"

namespace ZundInstaller {

namespace {

using namespace OfficeTables;

// Linear search over a small table of identifiers.
template <std::size_t N>
bool OneOf(std::u16string_view piece, const std::array<std::u16string_view, N>& ids) {
  for (const auto id : ids) {
    if (piece == id) return true;
  }
  return false;
}

// Characters first to last (0-based, braces included) of a 38-character product code.
std::u16string_view Piece(const std::u16string& code, std::size_t first, std::size_t last) {
  // Inclusive bounds: Piece(code, 3, 4) takes the two characters at indices 3 and 4.
  return std::u16string_view(code).substr(first, last - first + 1);
}

bool MatchesVersion(const std::u16string& code, int application, int version) {
  // Product codes are braced GUIDs, so any other length never matches.
  if (code.size() != 38) return false;
  // 2003 codes have their own tail and carry the application at indices 3 to 4, not 10 to 13.
  if (version == Office2003) {
    return Piece(code, 9, 36) == kOffice2003Tail &&
           (Piece(code, 3, 4) == kStandAlone2003[application] || OneOf(Piece(code, 3, 4), kSuite2003));
  }
  // kMajorDigits is indexed by version - 1.
  if (Piece(code, 26, 36) != kOfficeTail || Piece(code, 3, 4) != kMajorDigits[version - 1]) return false;
  const auto id = Piece(code, 10, 13);
  if (id == kStandAloneLater[application]) return true;
  return version == Office2007 ? OneOf(id, kSuite2007) : OneOf(id, kSuiteLater);
}

bool HasApplicationFeature(const std::u16string& code, int application) {
  const std::u16string feature(kFeatures[application]);
  const INSTALLSTATE state = MsiQueryFeatureStateW(code.c_str(), feature.c_str());
  // Advertised, absent or unknown states do not count as installed.
  return state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
}

bool ClickToRunInstalled(int application, int version, int bitness) {
  // kClickToRunVersions is indexed by version - 2, one place after kMajorDigits.
  const std::u16string key = std::u16string(kOfficeKey) + u"\\" + std::u16string(kClickToRunVersions[version - 2]) +
                             u"\\" + std::u16string(kClickToRunSubKey);
  const RegistryWrapper::View view =
      bitness == Office64 ? RegistryWrapper::View(WinCommon::Registry::View64) : RegistryWrapper::View();
  const std::u16string name(kClickToRunNames[application]);
  if (!RegistryWrapper::KeyExistsEx(HKEY_LOCAL_MACHINE, key, view)) return false;
  std::u16string path;
  if (!RegistryWrapper::LoadStringEx(HKEY_LOCAL_MACHINE, key, name, path, view)) return false;
  return PathExists(path);
}

}  // namespace

bool IsOfficeAppInstalled(int application, int version, int bitness) {
  // Arguments outside the tables' ranges return false before any table is indexed.
  if (application < Outlook || application > Publisher || version < Office2003 || version > Office2016) return false;
  for (DWORD index = 0;; ++index) {
    // 38 characters plus the terminator. Enumeration stops at the first result other than success,
    // which includes the end of the list.
    char16_t buffer[39] = {};
    if (MsiEnumProductsW(index, buffer) != ERROR_SUCCESS) break;
    const std::u16string code(buffer);
    if (!MatchesVersion(code, application, version) || !HasApplicationFeature(code, application)) continue;
    // The first matching product decides. Later products are not examined even when this one's
    // bitness differs.
    if (version == Office2003) return bitness == Office32;
    const auto platform = Piece(code, 20, 20);
    return platform == (bitness == Office32 ? kPlatform32 : kPlatform64);
  }
  if (version == Office2003 || version == Office2007) return false;
  if ((version == Office2010 || version == Office2013) && application == Publisher) return false;
  return ClickToRunInstalled(application, version, bitness);
}

}  // namespace ZundInstaller
