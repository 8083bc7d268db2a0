/*
 * Implements the Windows attribute getters and setter over Linux files. Both getters go through
 * Lookup, which resolves the path, reads FileInfo and sets the last error on any failure. The
 * setter turns READONLY into changes of the Unix write bits with chmod.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_info.h"
#include "platform/kernel32/file_paths.h"

// File attributes. Of the settable attributes the machine keeps READONLY (the owner's
// write bit) and treats ARCHIVE as always set on files; others it cannot keep are refused.

namespace {

// Sets the last error on both failure paths, so callers only return their failure value.
std::optional<pv::platform::FileInfo> Lookup(LPCWSTR file_name) {
  const auto resolved = pv::platform::ResolveFilePath(file_name);
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return std::nullopt;
  }
  int error_number = 0;
  auto info = pv::platform::ReadFileInfo(resolved.linux_path, error_number);
  if (!info) SetLastError(pv::platform::ErrorFromErrno(error_number, resolved.linux_path));
  return info;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR file_name) {
  return pv::platform::GuardFileCall<DWORD>(INVALID_FILE_ATTRIBUTES, [&] {
    const auto info = Lookup(file_name);
    return info ? info->attributes : INVALID_FILE_ATTRIBUTES;
  });
}

BOOL GetFileAttributesExW(LPCWSTR file_name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    // Only the standard information level is served.
    if (level != GetFileExInfoStandard || information == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto info = Lookup(file_name);
    if (!info) return FALSE;
    auto& data = *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data.dwFileAttributes = info->attributes;
    data.ftCreationTime = info->creation;
    data.ftLastAccessTime = info->last_access;
    data.ftLastWriteTime = info->last_write;
    // Splits the 64-bit size: 5 GiB (0x140000000) gives High 1 and Low 0x40000000.
    data.nFileSizeHigh = static_cast<DWORD>(info->size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info->size & 0xFFFFFFFF);
    return TRUE;
  });
}

BOOL SetFileAttributesW(LPCWSTR file_name, DWORD attributes) {
  return pv::platform::GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    // ARCHIVE and NORMAL pass the check but only the READONLY bit decides the new mode, so
    // attributes 0 clears read-only.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;
    if (attributes & ~kept) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    const auto resolved = pv::platform::ResolveFilePath(file_name);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return FALSE;
    }
    struct stat info {};
    if (::stat(resolved.linux_path.c_str(), &info) != 0) {
      SetLastError(pv::platform::ErrorFromErrno(errno, resolved.linux_path));
      return FALSE;
    }
    // Directories report success without any change.
    if (S_ISDIR(info.st_mode)) return TRUE;  // folders keep no read-only state here
    // Setting read-only clears all three write bits, while clearing it restores only the owner's.
    // A 0664 file goes to 0444 and then back to 0644, losing group write.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                               : (info.st_mode | S_IWUSR);
    // The mask drops the file-type bits of st_mode before chmod.
    if (::chmod(resolved.linux_path.c_str(), mode & 07777) != 0) {
      SetLastError(pv::platform::ErrorFromErrno(errno, resolved.linux_path));
      return FALSE;
    }
    return TRUE;
  });
}
