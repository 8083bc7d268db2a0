#pragma once

// The actions of the service's fixed sequence, each journalled and reported to the UI:
// removing a product's components, copying files from the package's cabinet, writing
// registry rows, and writing the product's shortcuts.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/msi/engine/install_plan.h"
#include "platform/msi/engine/journal.h"
#include "platform/msi/engine/ui_link.h"
#include "platform/kernel32/restart_file_operations.h"
#include "platform/msi/product_database.h"

namespace pv::platform::msi_engine {

// The caller answered cancel.
struct OperationCancelled {};

// A step failed; the message is also what the UI was told.
class OperationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A package as one operation uses it.
struct PackagePlan {
  PackageTables tables;
  PropertyMap properties;          // resolved: the package's, the system folders, the command line's, the directories
  std::filesystem::path package;   // the package read (Linux path)
  std::set<std::u16string> install;  // components to write (all local ones for a repair)
  std::set<std::u16string> remove;   // components to take away
};

// Ticks of the progress bar: a file counts its bytes; every other item a fixed amount.
inline constexpr std::uint64_t kItemTicks = 4096;

class Actions {
 public:
  Actions(UiLink& ui, Journal& journal) : ui_(ui), journal_(journal) {}

  void ActionStart(const std::u16string& name, const std::u16string& description);
  void ActionData(const std::u16string& text);
  void ResetProgress(std::uint64_t total, bool backward);
  void Tick(std::uint64_t ticks);
  void CheckCancel() const;

  // The ticks the actions below will report for a plan.
  static std::uint64_t TicksOf(const PackagePlan& plan, bool repair);

  void RemoveRegistryValues(const PackagePlan& plan, const std::set<std::u16string>& components);
  void RemoveFiles(const PackagePlan& plan, const std::set<std::u16string>& components);
  // Copies the files of the plan's install components from its cabinet; a repair only
  // replaces files that are missing or differ from the package's.
  void InstallFiles(const PackagePlan& plan, bool repair);
  void WriteRegistryValues(const PackagePlan& plan);
  // Writes the link files of the shortcuts of these components; an existing link of the
  // same name is replaced (both journalled).
  void CreateShortcuts(const PackagePlan& plan, const std::set<std::u16string>& components);
  void RemoveShortcuts(const PackagePlan& plan, const std::set<std::u16string>& components);
  // Copies a file into place (journalled); used for the cached package.
  void PlaceCopy(const std::filesystem::path& source, const std::filesystem::path& target);
  void RemoveFile(const std::filesystem::path& file);

  // Files in use (running images, files open without delete sharing) are not touched:
  // their removal or replacement waits for the next restart, queued only once the
  // operation has committed.
  const std::vector<RestartFileOperation>& restart_operations() const { return restart_operations_; }

 private:
  static bool InUse(const std::filesystem::path& file);
  void MakeFolders(const std::filesystem::path& folder);
  void RemoveEmptyFolders(std::filesystem::path folder, const std::set<std::filesystem::path>& stops);

  UiLink& ui_;
  Journal& journal_;
  std::vector<RestartFileOperation> restart_operations_;
};

// The shortcuts a product with these local components records.
std::vector<ShortcutRecord> ShortcutsOf(const PackagePlan& plan, const std::set<std::u16string>& components);

// The Linux path of a Windows path of the machine; OperationFailed when it has none.
std::filesystem::path LinuxPathOf(const std::u16string& windows_path);

}  // namespace pv::platform::msi_engine
