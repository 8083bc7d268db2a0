/*
 * Implements CreateDirectoryW and RemoveDirectoryW: each resolves the Windows path to its Linux
 * path, makes one mkdir, rmdir or unlink call under GuardFileCall and turns errno into a Windows
 * error.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_paths.h"

// Creating and removing single folders.

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  (void)security;  // the machine keeps no access-control lists
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    const auto resolved = pv::platform::ResolveFilePath(path);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return FALSE;
    }
    // Mode 0777 is narrowed by the process umask, and no parent folders are created.
    if (::mkdir(resolved.linux_path.c_str(), 0777) != 0) {
      // ENOENT from mkdir means a parent folder is missing, which Windows reports as
      // ERROR_PATH_NOT_FOUND, not as file not found.
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : pv::platform::ErrorFromErrno(errno, resolved.linux_path));
      return FALSE;
    }
    return TRUE;
  });
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    const auto resolved = pv::platform::ResolveFilePath(path);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return FALSE;
    }
    struct stat info {};
    if (::lstat(resolved.linux_path.c_str(), &info) != 0) {
      SetLastError(pv::platform::ErrorFromErrno(errno, resolved.linux_path));
      return FALSE;
    }
    // A link to a folder goes as a link (as a junction does), never what it points to.
    const int result = S_ISLNK(info.st_mode) ? ::unlink(resolved.linux_path.c_str())
                       : S_ISDIR(info.st_mode) ? ::rmdir(resolved.linux_path.c_str())
                                               : (errno = ENOTDIR, -1);
    if (result != 0) {
      // ENOTDIR, set here for a file or raised by rmdir, becomes ERROR_DIRECTORY, the Windows code
      // for a path that is not a folder.
      SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : pv::platform::ErrorFromErrno(errno, resolved.linux_path));
      return FALSE;
    }
    return TRUE;
  });
}
