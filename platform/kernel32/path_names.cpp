/*
 * Implements GetFullPathNameW and GetLongPathNameW on top of the layer's path helpers, setting the
 * last error and returning 0 on each failure they detect.
 */
#include <cerrno>
#include <filesystem>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_paths.h"

// Path forms. The machine has no 8.3 short names, so a long path is the path itself,
// once it is known to exist.

DWORD GetFullPathNameW(LPCWSTR file_name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  return pv::platform::GuardFileCall<DWORD>(0, [&]() -> DWORD {
    if (file_name == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const auto full = pv::platform::FullWindowsPath(file_name);
    if (!full) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    const DWORD result = pv::platform::CopyToBuffer(*full, buffer, size);
    // The file part is set only when the copy fit, judged by result being below size. It points
    // just after the last backslash, so for C:\a\b.txt it points at b.txt; a path ending in a
    // backslash gives null.
    if (file_part != nullptr && result < size && buffer != nullptr) {
      const auto separator = full->find_last_of(u'\\');
      const bool names_file = separator != std::u16string::npos && separator + 1 < full->size();
      *file_part = names_file ? buffer + separator + 1 : nullptr;
    }
    return result;
  });
}

DWORD GetLongPathNameW(LPCWSTR short_path, LPWSTR buffer, DWORD size) {
  return pv::platform::GuardFileCall<DWORD>(0, [&]() -> DWORD {
    const auto resolved = pv::platform::ResolveFilePath(short_path);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return 0;
    }
    std::error_code error;
    if (!std::filesystem::exists(resolved.linux_path, error)) {
      SetLastError(pv::platform::MissingPathError(resolved.linux_path));
      return 0;
    }
    // The caller's own text is returned, not the resolved Linux path.
    return pv::platform::CopyToBuffer(short_path, buffer, size);
  });
}
