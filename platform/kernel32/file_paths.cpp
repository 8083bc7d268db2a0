/*
 * Turns the Windows paths API callers pass into Linux paths. FullWindowsPath makes a path absolute
 * and removes ".", ".." and empty parts. ResolveFilePath refuses UNC paths, checks names, applies
 * system-path redirection, then maps the result to Linux. The remaining helpers turn errno values
 * and exceptions into Windows error codes, and CopyToBuffer follows the Windows buffer-size
 * convention.
 */
#include "platform/kernel32/file_paths.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "platform/kernel32/fs_redirection.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsWildcard(char16_t c) { return c == u'*' || c == u'?'; }

// Characters Windows refuses in a file name (wildcards are checked apart).
bool IsForbidden(char16_t c) { return c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':'; }

// The Linux working directory, converted, is what relative Windows paths build on.
std::u16string CurrentDirectory() { return ToWindowsPath(std::filesystem::current_path()); }

// Splits off the root of an absolute path: "C:" or "\\server\share".
std::u16string_view SplitRoot(std::u16string_view path, std::u16string_view& rest) {
  // For "\\server\share\x" the root is "\\server\share" and rest is "\x". Any other path is taken
  // to start with a drive such as "C:".
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const auto server_end = path.find_first_of(u"\\/", 2);
    // If the server name has no separator after it, share_end stays npos and the whole path
    // becomes the root.
    const auto share_end = server_end == std::u16string_view::npos ? server_end : path.find_first_of(u"\\/", server_end + 1);
    const auto end = std::min(share_end, path.size());
    rest = path.substr(end);
    return path.substr(0, end);
  }
  rest = path.substr(2);
  return path.substr(0, 2);
}

// Wildcards pass only when allowed and only in the last part: "C:\dir\*.txt" passes, "C:\d*r\x"
// does not.
DWORD CheckNames(std::u16string_view full_path, bool allow_wildcards) {
  std::u16string_view rest;
  SplitRoot(full_path, rest);
  const auto last_separator = rest.find_last_of(u"\\");
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char16_t c = rest[i];
    if (IsSeparator(c)) continue;
    const bool in_last_part = last_separator == std::u16string_view::npos || i > last_separator;
    // The colon is forbidden here because the drive's colon is already split off into the root.
    if (IsForbidden(c) || (IsWildcard(c) && !(allow_wildcards && in_last_part))) return ERROR_INVALID_NAME;
  }
  return ERROR_SUCCESS;
}

void ReportMissingRoot(const MachineRootError& error) {
  // A missing machine root is printed once per process, however many calls hit it.
  static std::once_flag reported;
  std::call_once(reported, [&] { std::fprintf(stderr, "pv platform: %s\n", error.what()); });
}

}  // namespace

std::optional<std::u16string> FullWindowsPath(std::u16string_view path) {
  // Paths with this prefix are returned untouched: no slash conversion and no "." or ".."
  // handling.
  if (path.starts_with(u"\\\\?\\")) return std::u16string(path);
  if (path.empty()) return std::nullopt;
  std::u16string absolute;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    absolute = path;
  } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    // The drive letter is uppercased.
    const std::u16string drive{static_cast<char16_t>(UpcaseUnit(path[0])), u':'};
    if (path.size() >= 3 && IsSeparator(path[2])) {
      absolute = drive + std::u16string(path.substr(2));
    } else {
      // "C:name" is relative to the current directory of that drive.
      const auto current = CurrentDirectory();
      const bool same_drive = EqualsIgnoreCase(std::u16string_view(current).substr(0, 2), drive);
      // With a current directory of "C:\work", "C:a" gives "C:\work\a" and "D:a" gives "D:\a".
      absolute = (same_drive ? current : drive) + u"\\" + std::u16string(path.substr(2));
    }
  } else if (IsSeparator(path[0])) {
    // A rooted path without a drive takes the current drive: "\x" gives "C:\x".
    absolute = CurrentDirectory().substr(0, 2) + std::u16string(path);
  } else {
    absolute = CurrentDirectory() + u"\\" + std::u16string(path);
  }
  for (auto& c : absolute) {
    if (c == u'/') c = u'\\';
  }

  std::u16string_view rest;
  std::u16string root(SplitRoot(absolute, rest));
  if (!root.ends_with(u'\\')) root += u'\\';
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  // The <= also handles the last part. "C:\a\.\b\..\c" becomes "C:\a\c", and ".." at the root is
  // dropped, so "C:\..\a" gives "C:\a".
  while (start <= rest.size()) {
    auto end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    const auto part = rest.substr(start, end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::u16string result = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += u'\\';
    result += parts[i];
  }
  // A trailing separator survives only after a part: "C:\a\" keeps it, and "C:\" stays as it is.
  const bool trailing = !rest.empty() && rest.back() == u'\\';
  if (trailing && !parts.empty()) result += u'\\';
  return result;
}

ResolvedPath ResolveFilePath(LPCWSTR path, bool allow_wildcards) {
  ResolvedPath resolved;
  if (path == nullptr) {
    resolved.error = ERROR_INVALID_PARAMETER;
    return resolved;
  }
  const auto full = FullWindowsPath(path);
  if (!full) {
    resolved.error = ERROR_PATH_NOT_FOUND;
    return resolved;
  }
  // UNC shares are refused, but "\\?\" paths go on to the checks.
  if (full->starts_with(u"\\\\") && !full->starts_with(u"\\\\?\\")) {
    resolved.error = ERROR_BAD_NETPATH;
    return resolved;
  }
  resolved.error = CheckNames(*full, allow_wildcards);
  if (resolved.error != ERROR_SUCCESS) return resolved;
  // Redirection runs after validation and before the Linux mapping.
  resolved.windows_path = RedirectSystemPath(*full);
  try {
    const auto linux_path = ToLinuxPath(resolved.windows_path);
    if (!linux_path) {
      resolved.error = ERROR_PATH_NOT_FOUND;
      return resolved;
    }
    resolved.linux_path = *linux_path;
  } catch (const MachineRootError& error) {
    ReportMissingRoot(error);
    resolved.error = ERROR_PATH_NOT_FOUND;
  }
  return resolved;
}

DWORD MissingPathError(const std::filesystem::path& linux_path) {
  std::error_code error;
  // If the parent is an existing folder, only the file is missing; otherwise the path itself is.
  return std::filesystem::is_directory(linux_path.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorFromErrno(int error_number, const std::filesystem::path& linux_path) {
  switch (error_number) {
    case ENOENT:
      return MissingPathError(linux_path);
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      // Any errno not listed becomes a general failure.
      return ERROR_GEN_FAILURE;
  }
}

DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size) {
  const auto length = static_cast<DWORD>(text.size());
  // Following the Windows convention, "abc" with size 3 returns 4 (the size needed with the
  // terminator). With size 4 it copies and returns 3.
  if (buffer == nullptr || size <= length) return length + 1;
  text.copy(buffer, text.size());
  buffer[length] = u'\0';
  return length;
}

DWORD ErrorFromException(const std::exception& error) {
  // A root error is reported once, and any other unlisted exception is printed each time it
  // happens.
  if (const auto* root_error = dynamic_cast<const MachineRootError*>(&error)) {
    ReportMissingRoot(*root_error);
    return ERROR_PATH_NOT_FOUND;
  }
  if (dynamic_cast<const std::bad_alloc*>(&error)) return ERROR_NOT_ENOUGH_MEMORY;
  std::fprintf(stderr, "pv platform: file operation failed: %s\n", error.what());
  return ERROR_GEN_FAILURE;
}

}  // namespace pv::platform
