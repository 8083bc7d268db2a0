#pragma once

// Registry key paths and fixed name lists of the product.

#include <string>
#include <vector>

namespace ZundInstaller {

// "Software\PDF Parvantel 9" (under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE).
std::u16string GetSoftwareRegistryPath();
// "Software\PDF Parvantel 9\Installation".
std::u16string GetInstallationRegistryKey();
// The product's Windows services: the product name, "... Update Service", "... Vivizir".
const std::vector<std::u16string>& GetProductServiceNames();
// MSI properties no longer passed to packages.
const std::vector<std::u16string>& GetRetiredMsiProperties();

}  // namespace ZundInstaller
