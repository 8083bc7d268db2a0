#pragma once

// The rollback journal of one install, repair or removal: before each change of a file,
// folder or registry value the service appends what undoes it, so that a failed or
// cancelled operation, or one whose process was killed, can be undone entry by entry,
// newest first. Files that are replaced or removed are moved into the journal's folder,
// not deleted, until the operation has committed.
//
// <root>/installer-journal/ holds the journal file, the moved-away files and the staging
// folder of the cabinet; only the holder of the install lock touches it. An operation
// commits in the installed-products database (one transaction that also marks the
// journal's id done), so recovery can tell a finished operation from an interrupted one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/msi/engine/registry_access.h"

namespace pv::platform::msi_engine {

class Journal {
 public:
  static std::filesystem::path FolderIn(const std::filesystem::path& root);

  // Starts a journal with a new id; the folder must not hold one (recover first).
  explicit Journal(const std::filesystem::path& root);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  const std::string& id() const { return id_; }
  std::filesystem::path StagingFolder() const { return folder_ / "staging"; }

  // Linux paths. Each records before the change is made.
  void WillCreateDirectory(const std::filesystem::path& folder);
  void WillCreateFile(const std::filesystem::path& file);
  // Moves an existing file into the journal (undone by moving it back).
  void MoveAway(const std::filesystem::path& file);
  void WillRemoveDirectory(const std::filesystem::path& folder);
  void WillCreateKey(const RegistryKeyPath& key);
  void WillRemoveKey(const RegistryKeyPath& key);
  void WillSetValue(const RegistryKeyPath& key, const std::u16string& name, const RegistryValueState& previous);

  std::size_t entries() const { return entries_; }

 private:
  void Append(const std::vector<std::string>& fields);
  std::filesystem::path folder_;
  int fd_ = -1;  // the journal file, open for appending
  std::string id_;
  std::size_t entries_ = 0;
  std::size_t backups_ = 0;
};

// The id of the journal in `root`, if there is one.
std::optional<std::string> PendingJournal(const std::filesystem::path& root);

// Undoes the journal of `root` newest entry first, calling `step` after each, then
// deletes it. Undoing is best effort: an entry that cannot be undone is skipped.
void RollBackJournal(const std::filesystem::path& root, const std::function<void()>& step);
// The number of entries of the journal of `root`.
std::size_t JournalEntries(const std::filesystem::path& root);

// Deletes the journal of a committed operation with the files it kept.
void DiscardJournal(const std::filesystem::path& root);

}  // namespace pv::platform::msi_engine
