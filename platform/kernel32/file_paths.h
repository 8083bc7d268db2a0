#pragma once

// How the file functions turn the Windows path they are given into the Linux file behind
// it, and the Windows error codes for what they find there.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/include/kernel32.h"

namespace pv::platform {

// The full form of a Windows path, as GetFullPathNameW gives it: relative paths taken
// from the current directory, "/" turned into "\", "." and ".." folded; trailing
// separators kept. nullopt for an empty path.
std::optional<std::u16string> FullWindowsPath(std::u16string_view path);

struct ResolvedPath {
  DWORD error = 0;                   // ERROR_SUCCESS when the path names a place
  std::u16string windows_path;       // full, after WOW64 redirection
  std::filesystem::path linux_path;  // the file behind it
};

// Checks the names of a path (wildcards only where allowed, in its last part), makes it
// full, applies the calling thread's WOW64 redirection and maps it into the machine.
// Errors: ERROR_INVALID_PARAMETER (null), ERROR_PATH_NOT_FOUND (empty, unknown drive,
// no machine root), ERROR_BAD_NETPATH (UNC), ERROR_INVALID_NAME.
ResolvedPath ResolveFilePath(LPCWSTR path, bool allow_wildcards = false);

// The error for a path that names nothing: ERROR_FILE_NOT_FOUND when its folder exists,
// ERROR_PATH_NOT_FOUND when the folder does not.
DWORD MissingPathError(const std::filesystem::path& linux_path);

// The Windows error for an errno of a file operation on `linux_path`.
DWORD ErrorFromErrno(int error_number, const std::filesystem::path& linux_path);

// Copies text into a caller's buffer by the Windows rule: the length written without the
// terminator, or the size needed with it when `size` is too small (nothing written).
DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size);

// Runs the body of a Windows file function: exceptions never cross the boundary; they
// become the function's failure with a Windows error code (a missing machine root is
// reported once on stderr, naming PV_MACHINE_ROOT).
template <typename Result, typename Body>
Result GuardFileCall(Result failure, Body&& body);

// Reports an exception of a file function; returns the error code for it.
DWORD ErrorFromException(const std::exception& error);

template <typename Result, typename Body>
Result GuardFileCall(Result failure, Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    ::SetLastError(ErrorFromException(error));
    return failure;
  }
}

}  // namespace pv::platform
