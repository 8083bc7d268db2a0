#pragma once

// The task store in the machine root: <root>/tasks holds a folder per task folder and a
// file "<task name>.json" per task. Names are found case-insensitively and keep the case
// they were created in. Files are replaced whole (written aside, then renamed), so that
// other processes never read half a task.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pv::platform::taskschd {

// A folder as the names from the root down, in their stored case; empty is the root.
using FolderPath = std::vector<std::u16string>;

// "\" for the root, else "\A\B".
std::u16string PathText(const FolderPath& folder);
// Splits a path given to a folder method: absolute ("\A\B") from the root, else from
// `base`. Throws TaskError(ERROR_INVALID_NAME) for a name Windows does not allow.
FolderPath SplitPath(const FolderPath& base, const std::u16string& path);

class TaskStore {
 public:
  // Throws TaskError(SCHED_E_SERVICE_NOT_RUNNING) when the machine root has no store.
  TaskStore();

  // The folder with its stored names, or nullopt when it does not exist.
  std::optional<FolderPath> FindFolder(const FolderPath& wanted) const;
  // As FindFolder, failing with ERROR_FILE_NOT_FOUND.
  FolderPath Folder(const FolderPath& wanted) const;

  std::vector<std::u16string> Subfolders(const FolderPath& folder) const;  // in name order
  std::vector<std::u16string> Tasks(const FolderPath& folder) const;       // in name order

  // Fails with ERROR_ALREADY_EXISTS when a folder of that name (in any case) exists.
  FolderPath CreateFolder(const FolderPath& parent, const std::u16string& name);
  // Fails with ERROR_DIR_NOT_EMPTY while it holds tasks or folders.
  void DeleteFolder(const FolderPath& folder);

  // The task's stored name, or nullopt.
  std::optional<std::u16string> FindTask(const FolderPath& folder, const std::u16string& name) const;
  std::string ReadTask(const FolderPath& folder, const std::u16string& name) const;  // ERROR_FILE_NOT_FOUND
  void WriteTask(const FolderPath& folder, const std::u16string& name, const std::string& json);
  void DeleteTask(const FolderPath& folder, const std::u16string& name);  // ERROR_FILE_NOT_FOUND

 private:
  std::filesystem::path FolderFile(const FolderPath& folder) const;
  std::filesystem::path TaskFile(const FolderPath& folder, const std::u16string& name) const;

  std::filesystem::path root_;
};

}  // namespace pv::platform::taskschd
