/*
 * Asks the Windows Installer about products installed under an upgrade code and compares their
 * versions with package files or version texts. MsiProduct resolves the first related product
 * once, at construction, and caches the locally installed features when asked to. The free
 * functions build on it, on ReadProductInfo for properties of a known product code, and on
 * ParseVersion for versions taken from file names.
 */
#include "Installer/src/installer/msi/msi_product.h"

#include <regex>
#include <vector>

#include "Installer/src/installer/catalogue/module_catalogue.h"
#include "Installer/src/installer/logging/log.h"
#include "Installer/src/installer/msi/msi_database.h"
#include "Support/src/utilities-lib/wow64.h"
#include "platform/include/kernel32.h"
#include "platform/include/msi.h"
#include "platform/include/winerror.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

namespace {

// The product's property through the two-call protocol; false when it cannot be read.
bool ReadProductInfo(const std::u16string& productCode, const char16_t* property, std::u16string& value,
                     UINT& result) {
  DWORD size = 0;
  // The first call passes no buffer and only learns the length in characters, without the null.
  result = MsiGetProductInfoW(productCode.c_str(), property, nullptr, &size);
  if (result != ERROR_SUCCESS) return false;
  // One extra unit holds the terminating null, and after the second call capacity holds the copied
  // length.
  std::vector<char16_t> buffer(size + 1, u'\0');
  DWORD capacity = size + 1;
  result = MsiGetProductInfoW(productCode.c_str(), property, buffer.data(), &capacity);
  if (result != ERROR_SUCCESS) return false;
  value.assign(buffer.data(), capacity);
  return true;
}

std::u16string RelatedProduct(const std::u16string& upgradeCode) {
  // Room for the 38 characters of a braced product code plus the null; index 0 takes only the
  // first related product.
  char16_t code[39] = {};
  if (MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, 0, code) != ERROR_SUCCESS) return {};
  return std::u16string(code);
}

}  // namespace

MsiProduct::MsiProduct(const std::u16string& upgradeCode, bool withFeatures) {
  productCode_ = RelatedProduct(upgradeCode);
  if (productCode_.empty() || !withFeatures) return;
  // Walks the feature indexes until the enumeration stops succeeding, recording a feature only
  // when its state is INSTALLSTATE_LOCAL.
  for (DWORD index = 0;; ++index) {
    char16_t feature[256] = {};
    char16_t parent[256] = {};
    if (MsiEnumFeaturesW(productCode_.c_str(), index, feature, parent) != ERROR_SUCCESS) break;
    if (MsiQueryFeatureStateW(productCode_.c_str(), feature) == INSTALLSTATE_LOCAL) features_.insert(feature);
  }
}

std::u16string MsiProduct::GetVersion() const {
  if (productCode_.empty()) return {};
  std::u16string version;
  UINT result = ERROR_SUCCESS;
  if (!ReadProductInfo(productCode_, INSTALLPROPERTY_VERSIONSTRING, version, result)) {
    PV_LOG(Installer, Warning,
           "Failed to get msi version, productCode: " << productCode_ << ", error: " << static_cast<unsigned>(result));
    return {};
  }
  return version;
}

Version MsiProduct::GetVersionNumber() const {
  const std::u16string version = GetVersion();
  return version.empty() ? Version{} : Version::Parse(version);
}

bool MsiProduct::IsFeatureInstalled(const std::u16string& feature) const { return features_.count(feature) != 0; }

bool IsProductInstalled(const std::u16string& upgradeCode) {
  // Feature enumeration is skipped, since only the product code is needed.
  return !MsiProduct(upgradeCode, false).ProductCode().empty();
}

std::u16string GetProductVersionString(const std::u16string& productCode) {
  if (productCode.empty()) return {};
  std::u16string version;
  UINT result = ERROR_SUCCESS;
  return ReadProductInfo(productCode, INSTALLPROPERTY_VERSIONSTRING, version, result) ? version : std::u16string();
}

std::u16string GetProductNameByUpgradeCode(const std::u16string& upgradeCode) {
  const std::u16string productCode = upgradeCode.empty() ? std::u16string() : RelatedProduct(upgradeCode);
  if (!productCode.empty()) {
    char16_t name[520] = {};
    DWORD size = 520;
    if (MsiGetProductInfoW(productCode.c_str(), INSTALLPROPERTY_PRODUCTNAME, name, &size) == ERROR_SUCCESS) {
      return std::u16string(name, size);
    }
  }
  return pv::platform::ToUtf16(std::to_string(GetTickCount()));
}

bool ParseVersion(const std::u16string& path, Version& version) {
  const auto slash = path.find_last_of(u"\\/");
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // Matched on UTF-32 code points (wchar_t here) so that "any character" between the
  // numbers is one character, not one UTF-16 unit or UTF-8 byte.
  std::wstring text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is copied as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    }
    text += static_cast<wchar_t>(c);
  }
  static const std::wregex pattern(LR"((\d+).(\d+).(\d+).(\d+))");
  std::wsmatch match;
  if (!std::regex_search(text, match, pattern)) return false;
  std::string numbers;
  for (int part = 1; part <= 4; ++part) {
    if (part > 1) numbers += '.';
    for (const wchar_t digit : match[part].str()) numbers += static_cast<char>(digit);
  }
  version = Version::Parse(std::string_view(numbers));
  return true;
}

bool IsNewerThanInstalled(const std::u16string& versionText, const std::u16string& upgradeCode) {
  Version offered;
  // The text goes through ParseVersion, so a bare version, a file name or a path all work.
  if (!ParseVersion(versionText, offered)) return false;
  const MsiProduct product(upgradeCode, false);
  if (product.ProductCode().empty()) return false;
  // Strictly higher: the same version gives false.
  return offered > product.GetVersionNumber();
}

bool IsSameOrHigherVersionInstalled(std::uint32_t moduleFlag, const std::u16string& packagePath) {
  const std::u16string upgradeCode = GetModuleUpgradeCode(moduleFlag, IsWow64());
  if (upgradeCode.empty()) return false;
  const Version installed = MsiProduct(upgradeCode, false).GetVersionNumber();
  const std::u16string packageVersion = GetMsiFileVersion(packagePath);
  if (packageVersion.empty()) return false;
  return installed != Version{} && !(installed < Version::Parse(packageVersion));
}

}  // namespace ZundInstaller
