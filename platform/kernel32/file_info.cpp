/*
 * Turns a statx result into the Windows FileInfo the attribute and search calls report, converting
 * Unix timestamps into FILETIME ticks.
 */
#include "platform/kernel32/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/include/kernel32.h"

namespace pv::platform {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

FILETIME ToFileTime(const struct statx_timestamp& time) {
  // A Unix time of 0 maps to the epoch constant, and each second adds 10,000,000 ticks. The
  // remainder below 100 ns is dropped.
  const ULONGLONG ticks = kUnixEpochAsFileTime + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL + time.tv_nsec / 100;
  // FILETIME stores the low DWORD first.
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

std::optional<FileInfo> ReadFileInfo(const std::filesystem::path& linux_path, int& error_number) {
  struct statx info {};
  // Flags 0 follow symbolic links, and AT_FDCWD makes relative paths relative to the current
  // directory.
  if (::statx(AT_FDCWD, linux_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    error_number = errno;
    return std::nullopt;
  }
  FileInfo result;
  // Directories keep a size of 0.
  if (S_ISDIR(info.stx_mode)) {
    result.attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    result.attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.stx_mode & S_IWUSR)) result.attributes |= FILE_ATTRIBUTE_READONLY;
    result.size = info.stx_size;
  }
  // File systems without a birth time give the last change of the contents instead.
  result.creation = ToFileTime((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
  result.last_access = ToFileTime(info.stx_atime);
  result.last_write = ToFileTime(info.stx_mtime);
  return result;
}

}  // namespace pv::platform
