/*
 * Implements FindFirstFileW, FindNextFileW and FindClose. FindFirstFileW resolves the pattern with
 * wildcards allowed and splits it at its last backslash into a folder and a name pattern. It reads
 * the whole folder, keeps and sorts the matching names, and stores them with their file
 * information in a FolderSearch placed in the handle table. Later calls hand out the stored
 * entries one by one, so changes to the folder after the first call are not seen. FindClose
 * removes the handle and accepts only handles that are searches.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_info.h"
#include "platform/kernel32/file_paths.h"
#include "platform/kernel32/handles.h"
#include "platform/machine/text.h"

// Folder searches. A search lists its folder once, when it starts, in the order NTFS
// gives (names compared upper-cased), "." and ".." first where they exist.

namespace pv::platform {
namespace {

struct FoundEntry {
  std::u16string name;
  FileInfo info;
};

class FolderSearch : public KernelObject {
 public:
  explicit FolderSearch(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  // Returns each entry once, in order, and null after the last; the pointer stays valid while the
  // search lives.
  const FoundEntry* Next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

 private:
  std::vector<FoundEntry> entries_;
  std::size_t next_ = 0;
};

// Windows wildcards: "*" any run of characters, "?" one character, case-insensitive;
// "*.*" matches every name, with or without a dot.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // Mapped to "*" before matching, so names without a dot match too.
  if (pattern == u"*.*") pattern = u"*";
  // Matching with one backtrack point: star is the last "*" seen and resume is the name position
  // up to which that star currently reaches.
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || UpcaseUnit(pattern[p]) == UpcaseUnit(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch after a star, the star takes one more character: "*c" on "abc" tries resume
      // 0, then 1, then matches "c" at 2.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // True only when the whole pattern was used up once trailing stars are skipped: "ab?" on "ab"
  // stops at "?" and fails, while "ab*" on "ab" matches.
  return p == pattern.size();
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAW& data) {
  data = WIN32_FIND_DATAW{};
  data.dwFileAttributes = entry.info.attributes;
  data.ftCreationTime = entry.info.creation;
  data.ftLastAccessTime = entry.info.last_access;
  data.ftLastWriteTime = entry.info.last_write;
  // The 64-bit size splits into two 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
  // 0x40000000.
  data.nFileSizeHigh = static_cast<DWORD>(entry.info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(entry.info.size & 0xFFFFFFFF);
  // No terminator is written: the structure was zeroed above and names reach here shorter than
  // MAX_PATH, so cFileName stays terminated.
  entry.name.copy(data.cFileName, entry.name.size());
}

FoundEntry Describe(const std::filesystem::path& path, std::u16string name) {
  FoundEntry entry{std::move(name), {}};
  int error_number = 0;
  // When ReadFileInfo gives nothing, the entry is still listed, with zero size and times.
  if (auto info = ReadFileInfo(path, error_number)) {
    entry.info = *info;
  } else {
    entry.info.attributes = FILE_ATTRIBUTE_NORMAL;  // a dangling link
  }
  return entry;
}

}  // namespace
}  // namespace pv::platform

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  using namespace pv::platform;
  return GuardFileCall<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (data == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    const auto resolved = ResolveFilePath(pattern, true);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return INVALID_HANDLE_VALUE;
    }
    const auto separator = resolved.windows_path.find_last_of(u'\\');
    // The name pattern is everything after the last backslash; an empty one, from a path ending in
    // a backslash, matches nothing and ends in ERROR_FILE_NOT_FOUND.
    const std::u16string name_pattern = resolved.windows_path.substr(separator + 1);
    const auto folder = resolved.linux_path.parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::vector<FoundEntry> entries;
    // A full path such as "C:\*" has its last backslash at index 2, which marks a drive root, and
    // no "." or ".." is listed there.
    const bool drive_root = separator == 2;
    if (!name_pattern.empty() && !drive_root) {
      for (const auto* dots : {u".", u".."}) {
        // The dot entries go through the same pattern, so "*" yields them but "*.txt" does not.
        if (Matches(name_pattern, dots)) entries.push_back(Describe(folder / ToUtf8(dots), dots));
      }
    }
    std::vector<FoundEntry> children;
    // A read error ends the listing quietly, and the entries found so far are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      auto name = ToUtf16(it->path().filename().string());
      // Names of MAX_PATH units or more are left out, since they would not fit cFileName with its
      // terminator.
      if (name.size() < MAX_PATH && !name_pattern.empty() && Matches(name_pattern, name)) {
        children.push_back(Describe(it->path(), std::move(name)));
      }
    }
    // The children are sorted apart from the dot entries, so "." and ".." stay first even where a
    // name such as "-a" would sort before them.
    std::sort(children.begin(), children.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return Upcase(a.name) < Upcase(b.name); });
    entries.insert(entries.end(), children.begin(), children.end());
    if (entries.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FolderSearch>(std::move(entries));
    // entries is not empty here, so Next cannot return null for this first entry.
    Fill(*search->Next(), *data);
    return AddHandle(search);
  });
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  using namespace pv::platform;
  const auto search = LookupHandleAs<FolderSearch>(find);
  if (!search || data == nullptr) {
    // A handle that yields no search gives ERROR_INVALID_HANDLE; a valid handle with a null data
    // pointer gives ERROR_INVALID_PARAMETER.
    SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto* entry = search->Next();
  if (entry == nullptr) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(*entry, *data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  using namespace pv::platform;
  // The type check comes first, so FindClose never removes a handle of another kind.
  if (!LookupHandleAs<FolderSearch>(find) || !RemoveHandle(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
