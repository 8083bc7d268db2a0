#include <locale>

#include "Installer/src/installer/catalogue/product.h"
#include "Installer/src/installer/features/FeatureMaker.h"

namespace ZundInstaller {
namespace {

constexpr char16_t kProductWord[] = u"Parvantel";

}  // namespace

std::u16string GetApplicationExeName() {
  std::u16string name = kProductWord;
  // The product word holds ASCII letters only: the global locale's classification and
  // plain ASCII lower-casing agree on it.
  const std::locale locale;
  for (char16_t& unit : name) {
    if (unit < 0x80) unit = static_cast<char16_t>(std::tolower(static_cast<char>(unit), locale));
  }
  return name + u".exe";
}

std::u16string GetUninstallRegistryKey() {
  return u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::u16string(kProductName);
}

}  // namespace ZundInstaller
