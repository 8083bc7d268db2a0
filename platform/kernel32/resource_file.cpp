/*
 * Reads a whole executable named by a Windows path into memory. Failure is reported as a Windows
 * error code in the result rather than by throwing. errno values are mapped to Windows file error
 * codes along the way.
 */
#include "platform/kernel32/resource_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/include/winerror.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/paths.h"

namespace pv::platform {

// Any errno not listed falls back to ERROR_INVALID_FUNCTION.
DWORD FileErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

ExecutableFile ReadExecutableFile(std::u16string_view windows_path) {
  ExecutableFile file;
  if (windows_path.empty()) {
    file.error = ERROR_INVALID_PARAMETER;
    return file;
  }
  std::optional<std::filesystem::path> path;
  try {
    // No usable machine root is reported the same way as a path that cannot be translated:
    // ERROR_PATH_NOT_FOUND.
    path = ToLinuxPath(windows_path);
  } catch (const MachineRootError&) {
    path.reset();
  }
  if (!path) {
    file.error = ERROR_PATH_NOT_FOUND;
    return file;
  }
  file.path = *path;
  std::error_code error;
  const auto status = std::filesystem::status(file.path, error);
  // A missing file gives ERROR_FILE_NOT_FOUND when its parent folder exists and
  // ERROR_PATH_NOT_FOUND when it does not.
  if (!std::filesystem::exists(status)) {
    file.error = std::filesystem::is_directory(file.path.parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                               : ERROR_PATH_NOT_FOUND;
    return file;
  }
  if (std::filesystem::is_directory(status)) {
    file.error = ERROR_ACCESS_DENIED;
    return file;
  }
  std::ifstream in(file.path, std::ios::binary);
  if (!in) {
    // The errno left by the failed open is mapped to a Windows code.
    file.error = FileErrorFromErrno(errno);
    return file;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A read error keeps the bytes read so far but reports ERROR_ACCESS_DENIED.
  if (in.bad()) file.error = ERROR_ACCESS_DENIED;
  return file;
}

}  // namespace pv::platform
