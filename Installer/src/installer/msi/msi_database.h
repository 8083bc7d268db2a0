#pragma once

#include <cstdint>
#include <string>

namespace ZundInstaller {

// An MSI package opened for reading. Every call keeps the Windows Installer's result in
// lastError; none raises.
class MsiDatabase {
 public:
  MsiDatabase() = default;
  ~MsiDatabase();
  MsiDatabase(const MsiDatabase&) = delete;
  MsiDatabase& operator=(const MsiDatabase&) = delete;

  bool Open(const std::u16string& path);
  // True when the handle was closed (or none was open).
  bool Close();

  // The Property table's ProductVersion (at most 255 bytes). True whenever a package is
  // open; `version` stays as it was when the package has none.
  bool GetProductVersion(std::string& version);
  // The Property table's UpgradeCode in upper case (at most 511 characters).
  bool GetUpgradeCode(std::u16string& upgradeCode);
  // The Feature table has a row named exactly `feature`.
  bool HasFeature(const std::u16string& feature);

  std::uint32_t LastError() const { return lastError_; }

 private:
  // Runs the query and reads column 2 of its first row into `value`.
  bool ReadFirstValue(const std::u16string& query, std::u16string& value, std::uint32_t capacity);

  std::uint32_t handle_ = 0;
  std::uint32_t lastError_ = 0;
};

// A package's ProductVersion as UTF-16; "" when it cannot be read.
std::u16string GetMsiFileVersion(const std::u16string& path);

// A file exists at the path and opens as an MSI package.
bool IsMsiPackageValid(const std::u16string& path);

}  // namespace ZundInstaller
