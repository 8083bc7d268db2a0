#pragma once

// What the installer service reads of a package: the tables of the subset it handles,
// read whole before anything on the machine changes. Runs in the service process only
// (libmsi is GLib, and a damaged package may crash its reader).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv::platform::msi_engine {

struct DirectoryRow {
  std::u16string parent;       // "" for a root
  std::u16string default_dir;  // the target part of DefaultDir, long name; "." for the parent itself
};

struct ComponentRow {
  std::u16string id;         // Component
  std::u16string directory;  // Directory_
  int attributes = 0;
};

struct FileRow {
  std::u16string id;  // File: also the name of the file in the cabinet
  std::u16string component;
  std::u16string name;  // long name
  std::uint64_t size = 0;
  int sequence = 0;
};

struct FeatureRow {
  std::u16string id;
  std::u16string parent;
  std::u16string title;
  std::u16string description;
  int level = 1;
  int attributes = 0;
};

struct RegistryRow {
  std::u16string id;
  int root = 2;  // -1 per-user/machine, 0 HKCR, 1 HKCU, 2 HKLM, 3 HKU
  std::u16string key;
  std::optional<std::u16string> name;
  std::optional<std::u16string> value;
  std::u16string component;
};

struct ShortcutRow {
  std::u16string id;
  std::u16string directory;
  std::u16string name;  // long name
  std::u16string component;
  std::u16string target;  // formatted text, or a feature name (advertised)
  std::u16string arguments;
  std::u16string description;
  std::u16string working_directory;  // a Directory key
};

struct UpgradeRow {
  std::u16string upgrade_code;
  std::u16string version_min;  // "" when open
  std::u16string version_max;
  int attributes = 0;
};

struct MediaRow {
  int last_sequence = 0;
  std::u16string cabinet;  // "#name" for a cabinet stored in the package
};

struct PackageTables {
  std::map<std::u16string, std::u16string> properties;
  std::map<std::u16string, DirectoryRow> directories;
  std::vector<ComponentRow> components;
  std::vector<FileRow> files;  // by sequence
  std::vector<FeatureRow> features;  // in table order
  std::vector<std::pair<std::u16string, std::u16string>> feature_components;  // feature, component
  std::vector<RegistryRow> registry;
  std::vector<ShortcutRow> shortcuts;
  std::vector<UpgradeRow> upgrades;
  std::vector<MediaRow> media;
  bool x64 = false;  // the summary's platform
};

// A package the service does not handle: the reason, for the log.
class PackageRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that is no package, or cannot be read.
class PackageUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the package's tables; throws PackageRefused for rows outside the subset (custom
// actions and the tables of other actions) and PackageUnreadable.
PackageTables ReadPackageTables(const std::filesystem::path& package);

// Copies a cabinet stored in the package (Media's "#name") to `target`; PackageUnreadable.
void CopyPackageStream(const std::filesystem::path& package, const std::string& name,
                       const std::filesystem::path& target);

}  // namespace pv::platform::msi_engine
