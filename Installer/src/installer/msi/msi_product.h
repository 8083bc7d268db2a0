#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Installer/src/installer/catalogue/version.h"

namespace ZundInstaller {

// The installed product of one upgrade code (the first related product), with the
// features installed locally when asked for.
class MsiProduct {
 public:
  MsiProduct(const std::u16string& upgradeCode, bool withFeatures);

  const std::u16string& ProductCode() const { return productCode_; }
  // The product's "VersionString"; "" when no product was found or it cannot be read.
  std::u16string GetVersion() const;
  // 0.0.0.0 when there is no version.
  Version GetVersionNumber() const;
  // Exact, case-sensitive.
  bool IsFeatureInstalled(const std::u16string& feature) const;

 private:
  std::u16string productCode_;
  std::u16string reserved_;  // kept empty
  std::set<std::u16string> features_;
};

bool IsProductInstalled(const std::u16string& upgradeCode);
// "" for an empty code or when the version cannot be read.
std::u16string GetProductVersionString(const std::u16string& productCode);
// The product name of the upgrade code's product; the decimal tick count when there is
// none (MSI log names only need something distinct).
std::u16string GetProductNameByUpgradeCode(const std::u16string& upgradeCode);
// The first four-part version in the file-name part of a path ("." between the numbers
// is any character); false, with `version` unchanged, when there is none.
bool ParseVersion(const std::u16string& path, Version& version);
// The text holds a version strictly higher than that of the product installed for the
// upgrade code (false when nothing is installed).
bool IsNewerThanInstalled(const std::u16string& versionText, const std::u16string& upgradeCode);
// The module's product for this Windows is installed at the package's version or higher.
bool IsSameOrHigherVersionInstalled(std::uint32_t moduleFlag, const std::u16string& packagePath);

}  // namespace ZundInstaller
