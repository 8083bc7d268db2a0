/*
 * Maps task folders and tasks onto a directory tree under the machine root and resolves every name
 * case-insensitively against what is on disk. FindFolder walks the requested names one directory
 * at a time and returns them in their stored case. The other methods go through it, via Folder or
 * FindTask, before building a path with FolderFile or TaskFile, so callers may pass names in any
 * case. Writes go to a uniquely named side file that is then renamed onto the task file, and
 * failures are reported through Fail with HRESULTs.
 */
#include "platform/taskschd/task_store.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/include/winerror.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"
#include "platform/taskschd/com_support.h"

namespace pv::platform::taskschd {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTaskSuffix = ".json";

// Rejects empty names, "." and "..", characters below 0x20 and the characters listed, which
// include both slashes, so a valid name always stays a single path component on disk.
bool IsValidName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

// The entry of `directory` whose name matches `name` case-insensitively.
std::optional<std::string> FindEntry(const fs::path& directory, const std::string& name, bool want_directory) {
  // With an error_code, a missing or unreadable directory yields no entries, so the result is
  // nullopt instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_directory() != want_directory) continue;
    const std::string file = entry.path().filename().string();
    // If several entries differ only in case, the first in directory order wins.
    if (EqualsIgnoreCase(std::string_view(file), std::string_view(name))) return file;
  }
  return std::nullopt;
}

std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
  // Comparing upcased names puts "Alpha" before "beta", where a plain comparison would put every
  // uppercase letter first.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return Upcase(a) < Upcase(b); });
  return names;
}

}  // namespace

std::u16string PathText(const FolderPath& folder) {
  if (folder.empty()) return u"\\";
  std::u16string text;
  for (const auto& name : folder) text += u"\\" + name;
  return text;
}

// Cuts `path` at each backslash and appends the names to `base`, or to an empty path when `path`
// starts with a backslash. The loop runs until start passes the size so the last segment is read:
// base {A} with "B\C" gives {A, B, C}, while "\B" gives {B}.
FolderPath SplitPath(const FolderPath& base, const std::u16string& path) {
  FolderPath result = !path.empty() && path[0] == u'\\' ? FolderPath{} : base;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(u'\\', start), path.size());
    const std::u16string name = path.substr(start, end - start);
    // A leading or trailing separator adds no name; an empty name inside ("A\\B") is wrong.
    if (!name.empty()) {
      if (!IsValidName(name)) Fail(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
      result.push_back(name);
    } else if (start != 0 && end != path.size()) {
      Fail(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
    }
    start = end + 1;
  }
  return result;
}

// The store directory must already exist, so a machine without a provisioned store fails here.
TaskStore::TaskStore() : root_(MachineRoot() / "tasks") {
  if (!fs::is_directory(root_)) Fail(SCHED_E_SERVICE_NOT_RUNNING);
}

// Each step must find a directory with that name in any case, and the stored spelling replaces the
// wanted one, so {"company"} comes back as {"Company"}.
std::optional<FolderPath> TaskStore::FindFolder(const FolderPath& wanted) const {
  FolderPath found;
  fs::path directory = root_;
  for (const auto& name : wanted) {
    const auto entry = FindEntry(directory, ToUtf8(name), true);
    if (!entry) return std::nullopt;
    found.push_back(ToUtf16(*entry));
    directory /= *entry;
  }
  return found;
}

FolderPath TaskStore::Folder(const FolderPath& wanted) const {
  auto found = FindFolder(wanted);
  if (!found) Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  return *found;
}

// Joins names without any lookup, so it needs names already in stored case, as returned by Folder
// or FindTask.
fs::path TaskStore::FolderFile(const FolderPath& folder) const {
  fs::path directory = root_;
  for (const auto& name : folder) directory /= ToUtf8(name);
  return directory;
}

fs::path TaskStore::TaskFile(const FolderPath& folder, const std::u16string& name) const {
  return FolderFile(folder) / (ToUtf8(name) + std::string(kTaskSuffix));
}

std::vector<std::u16string> TaskStore::Subfolders(const FolderPath& folder) const {
  std::vector<std::u16string> names;
  // Folder resolves the stored case first and fails with not-found for a missing folder.
  for (const auto& entry : fs::directory_iterator(FolderFile(Folder(folder)))) {
    if (entry.is_directory()) names.push_back(ToUtf16(entry.path().filename().string()));
  }
  return Sorted(std::move(names));
}

std::vector<std::u16string> TaskStore::Tasks(const FolderPath& folder) const {
  std::vector<std::u16string> names;
  for (const auto& entry : fs::directory_iterator(FolderFile(Folder(folder)))) {
    const std::string file = entry.path().filename().string();
    // Only regular files ending in ".json" with something before the suffix count; side files of a
    // write in progress end in ".tmp-" plus numbers and are skipped.
    if (entry.is_regular_file() && file.size() > kTaskSuffix.size() && file.ends_with(kTaskSuffix)) {
      names.push_back(ToUtf16(file.substr(0, file.size() - kTaskSuffix.size())));
    }
  }
  return Sorted(std::move(names));
}

// The case-insensitive lookup catches a name that differs only in case; create_directory returning
// false covers a directory created between that check and this call.
FolderPath TaskStore::CreateFolder(const FolderPath& parent, const std::u16string& name) {
  const FolderPath found = Folder(parent);
  if (!IsValidName(name)) Fail(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
  if (FindEntry(FolderFile(found), ToUtf8(name), true)) Fail(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  if (!fs::create_directory(FolderFile(found) / ToUtf8(name))) Fail(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  FolderPath created = found;
  created.push_back(name);
  return created;
}

void TaskStore::DeleteFolder(const FolderPath& folder) {
  const FolderPath found = Folder(folder);
  if (found.empty()) Fail(E_INVALIDARG);  // the root stays
  // is_empty counts every entry, including files that are not tasks.
  if (!fs::is_empty(FolderFile(found))) Fail(HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY));
  fs::remove(FolderFile(found));
}

// Looks up "<name>.json" among non-directory entries and strips the suffix to return the stored
// case; a missing folder gives nullopt rather than an error.
std::optional<std::u16string> TaskStore::FindTask(const FolderPath& folder, const std::u16string& name) const {
  const auto found = FindFolder(folder);
  if (!found) return std::nullopt;
  const auto entry = FindEntry(FolderFile(*found), ToUtf8(name) + std::string(kTaskSuffix), false);
  if (!entry) return std::nullopt;
  return ToUtf16(entry->substr(0, entry->size() - kTaskSuffix.size()));
}

std::string TaskStore::ReadTask(const FolderPath& folder, const std::u16string& name) const {
  const auto stored = FindTask(folder, name);
  if (!stored) Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // Folder(folder) resolves the folder's stored case again to build the file path.
  std::ifstream in(TaskFile(Folder(folder), *stored), std::ios::binary);
  if (!in) Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void TaskStore::WriteTask(const FolderPath& folder, const std::u16string& name, const std::string& json) {
  if (!IsValidName(name)) Fail(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
  const FolderPath found = Folder(folder);
  // An existing task keeps the case of its name.
  const std::u16string stored = FindTask(found, name).value_or(name);
  const fs::path target = TaskFile(found, stored);
  // The process id and a counter shared by all threads make each side-file name unique across
  // processes and threads, so concurrent writers never share a side file.
  static std::atomic<unsigned> sequence{0};
  const fs::path aside = target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++sequence);
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out << json;
    if (!out.flush()) Fail(HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  }
  fs::rename(aside, target);
}

void TaskStore::DeleteTask(const FolderPath& folder, const std::u16string& name) {
  const auto stored = FindTask(folder, name);
  if (!stored) Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  fs::remove(TaskFile(Folder(folder), *stored));
}

}  // namespace pv::platform::taskschd
