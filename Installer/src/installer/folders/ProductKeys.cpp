/*
 * Builds the product's registry key paths from kProductName and keeps two fixed name lists. Each
 * list is built once in a function-local static and returned by reference.
 */
#include "Installer/src/installer/folders/ProductKeys.h"

#include "Installer/src/installer/catalogue/product.h"

namespace ZundInstaller {

std::u16string GetSoftwareRegistryPath() { return u"Software\\" + std::u16string(kProductName); }

std::u16string GetInstallationRegistryKey() { return GetSoftwareRegistryPath() + u"\\Installation"; }

const std::vector<std::u16string>& GetProductServiceNames() {
  static const std::vector<std::u16string> names = {
      std::u16string(kProductName),
      std::u16string(kProductName) + u" Update Service",
      std::u16string(kProductName) + u" Vivizir",
  };
  // The vector lives for the whole process, so callers may keep references to its entries.
  return names;
}

const std::vector<std::u16string>& GetRetiredMsiProperties() {
  static const std::vector<std::u16string> names = {u"ENABLE_MESSAGE_CENTER"};
  return names;
}

}  // namespace ZundInstaller
