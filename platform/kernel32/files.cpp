/*
 * Implements DeleteFileW, CopyFileW and MoveFileExW over the Linux files that the machine maps
 * Windows paths to. Each function runs inside GuardFileCall and resolves its paths with
 * ResolveFilePath. It then checks the file type and read-only bit with stat or lstat and asks the
 * open-files registry (IdentifyFile, CheckFileDelete, CheckFileUse) whether another open or a
 * running image forbids the access; only after that does it touch the disk. Errors reach the last
 * error as Windows codes, with errno values translated by ErrorFromErrno. MoveFileExW with
 * MOVEFILE_DELAY_UNTIL_REBOOT only queues the operation for the next restart.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/include/kernel32.h"
#include "platform/kernel32/elevation.h"
#include "platform/kernel32/file_paths.h"
#include "platform/kernel32/open_files.h"
#include "platform/kernel32/restart_file_operations.h"
#include "platform/machine/profile.h"

// Deleting, copying and moving files, with the refusals Windows gives for files that are
// read-only, open elsewhere or running.

namespace {

using pv::platform::ResolvedPath;

// Resolves a path and reports its error as the last error.
bool Resolve(LPCWSTR path, ResolvedPath& resolved) {
  resolved = pv::platform::ResolveFilePath(path);
  if (resolved.error == ERROR_SUCCESS) return true;
  SetLastError(resolved.error);
  return false;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Only regular files count here: a folder or a link is never reported as read-only by this test.
bool IsReadOnlyFile(const struct stat& info) { return S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR); }

BOOL CopyContents(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code error;
  // overwrite_existing because the callers have already decided that an existing target may be
  // replaced.
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
  // Gives the target the source's last write time, as a Windows copy keeps it.
  if (!error) std::filesystem::last_write_time(target, std::filesystem::last_write_time(source, error), error);
  if (error) return Fail(pv::platform::ErrorFromErrno(error.value(), target));
  return TRUE;
}

BOOL QueueForRestart(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags) {
  // MOVEFILE_COPY_ALLOWED cannot be combined with a delayed move; that pair is refused before any
  // other check.
  if (flags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER);
  // Only an administrator may change what happens at the next restart.
  if (!pv::platform::CurrentProcessElevated(pv::platform::LoadProfile())) return Fail(ERROR_ACCESS_DENIED);
  ResolvedPath source;
  if (!Resolve(existing_file, source)) return FALSE;
  // A null new_file leaves target empty, the Windows form of a delete at restart.
  pv::platform::RestartFileOperation operation{source.windows_path, std::nullopt};
  if (new_file != nullptr) {
    ResolvedPath target;
    if (!Resolve(new_file, target)) return FALSE;
    operation.target = target.windows_path;
  }
  // The full Windows paths, after redirection, are queued, not the Linux paths.
  pv::platform::QueueFileOperationForRestart(operation);
  return TRUE;
}

}  // namespace

BOOL DeleteFileW(LPCWSTR file_name) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    ResolvedPath resolved;
    if (!Resolve(file_name, resolved)) return FALSE;
    struct stat info {};
    // lstat, not stat, so a symbolic link is examined, and deleted, as itself rather than as its
    // target.
    if (::lstat(resolved.linux_path.c_str(), &info) != 0) return Fail(pv::platform::ErrorFromErrno(errno, resolved.linux_path));
    // Folders need RemoveDirectoryW, and a read-only file must have that attribute cleared first,
    // as on Windows.
    if (S_ISDIR(info.st_mode) || IsReadOnlyFile(info)) return Fail(ERROR_ACCESS_DENIED);
    // Links skip the open-files check: unlinking one leaves the file it points to in place, even
    // if that file is open.
    if (!S_ISLNK(info.st_mode)) {
      const auto file = pv::platform::IdentifyFile(resolved.linux_path);
      // IdentifyFile may find nothing, for example when the file went away after lstat; the unlink
      // below then reports that error.
      if (file) {
        if (const DWORD error = pv::platform::CheckFileDelete(*file)) return Fail(error);
      }
    }
    if (::unlink(resolved.linux_path.c_str()) != 0) return Fail(pv::platform::ErrorFromErrno(errno, resolved.linux_path));
    return TRUE;
  });
}

BOOL CopyFileW(LPCWSTR existing_file, LPCWSTR new_file, BOOL fail_if_exists) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    ResolvedPath source, target;
    // Both paths resolve before any check, so a malformed target path is reported even when the
    // source is missing.
    if (!Resolve(existing_file, source) || !Resolve(new_file, target)) return FALSE;
    struct stat source_info {};
    // stat follows links, so a link as source copies the file it points to.
    if (::stat(source.linux_path.c_str(), &source_info) != 0) return Fail(pv::platform::ErrorFromErrno(errno, source.linux_path));
    if (S_ISDIR(source_info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    const auto source_id = pv::platform::IdentifyFile(source.linux_path);
    if (!source_id) return Fail(pv::platform::MissingPathError(source.linux_path));
    // Checks the source as if it were opened for GENERIC_READ with FILE_SHARE_READ, the way
    // Windows opens a copy source.
    if (const DWORD error = pv::platform::CheckFileUse(*source_id, GENERIC_READ, FILE_SHARE_READ)) return Fail(error);

    struct stat target_info {};
    if (::stat(target.linux_path.c_str(), &target_info) == 0) {
      // fail_if_exists is checked before the target's type, so an existing folder as target gives
      // ERROR_FILE_EXISTS here, not access denied.
      if (fail_if_exists) return Fail(ERROR_FILE_EXISTS);
      if (S_ISDIR(target_info.st_mode) || IsReadOnlyFile(target_info)) return Fail(ERROR_ACCESS_DENIED);
      const auto target_id = pv::platform::IdentifyFile(target.linux_path);
      if (!target_id) return Fail(pv::platform::MissingPathError(target.linux_path));
      // Windows opens the target for writing without sharing: any other open refuses it,
      // the source itself included.
      if (target_id->device == source_id->device && target_id->inode == source_id->inode) {
        return Fail(ERROR_SHARING_VIOLATION);
      }
      if (const DWORD error = pv::platform::CheckFileUse(*target_id, GENERIC_WRITE | DELETE, 0)) return Fail(error);
    } else if (errno != ENOENT) {
      return Fail(pv::platform::ErrorFromErrno(errno, target.linux_path));
    } else {
      std::error_code error;
      // A missing target is accepted only when its folder exists, so a missing folder gives
      // ERROR_PATH_NOT_FOUND before anything is written.
      if (!std::filesystem::is_directory(target.linux_path.parent_path(), error)) return Fail(ERROR_PATH_NOT_FOUND);
    }
    return CopyContents(source.linux_path, target.linux_path);
  });
}

BOOL MoveFileExW(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    if (existing_file == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The delayed form is handled before new_file is checked, because a null new_file is valid
    // there.
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return QueueForRestart(existing_file, new_file, flags);
    if (new_file == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ResolvedPath source, target;
    if (!Resolve(existing_file, source) || !Resolve(new_file, target)) return FALSE;
    struct stat source_info {};
    // lstat so that a link is moved as itself.
    if (::lstat(source.linux_path.c_str(), &source_info) != 0) return Fail(pv::platform::ErrorFromErrno(errno, source.linux_path));
    // Renaming needs delete access to the source: a running image may be renamed.
    if (const auto source_id = pv::platform::IdentifyFile(source.linux_path)) {
      // Only delete access is requested, with all three share flags, so the check is about opens
      // of the source that do not share delete.
      if (const DWORD error = pv::platform::CheckFileUse(*source_id, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        return Fail(error);
      }
    }
    struct stat target_info {};
    if (::lstat(target.linux_path.c_str(), &target_info) == 0) {
      // Without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS, where
      // CopyFileW gives ERROR_FILE_EXISTS.
      if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
      if (S_ISDIR(target_info.st_mode) || IsReadOnlyFile(target_info)) return Fail(ERROR_ACCESS_DENIED);
      if (const auto target_id = pv::platform::IdentifyFile(target.linux_path)) {
        if (const DWORD error = pv::platform::CheckFileDelete(*target_id)) return Fail(error);
      }
    }
    // rename replaces an existing target in one step, so the checks above are what give the
    // Windows refusals.
    if (::rename(source.linux_path.c_str(), target.linux_path.c_str()) == 0) return TRUE;
    // EXDEV means that source and target lie on different Linux file systems; only then is a copy
    // considered.
    if (errno != EXDEV) return Fail(pv::platform::ErrorFromErrno(errno, target.linux_path));
    // Folders are never copied across devices.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(source_info.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyContents(source.linux_path, target.linux_path)) return FALSE;
    // The source is removed only after the copy succeeded; if the unlink fails, the copy stays and
    // the call still fails.
    if (::unlink(source.linux_path.c_str()) != 0) return Fail(pv::platform::ErrorFromErrno(errno, source.linux_path));
    return TRUE;
  });
}
