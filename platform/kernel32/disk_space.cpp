/*
 * Reports drive space for GetDiskFreeSpaceExW. Figures stored for a drive in the machine's
 * file-system store win; otherwise statvfs on the Linux directory answers. SetDriveSpace writes
 * those figures, and GivenDriveSpace reads them back by the uppercased drive letter.
 */
#include "platform/kernel32/disk_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_paths.h"
#include "platform/kernel32/file_system_store.h"
#include "platform/machine/machine_root.h"
#include "platform/machine/text.h"

namespace pv::platform {
namespace {

struct DriveSpace {
  ULONGLONG total, free, available;
};

// Uppercasing makes 'c' and 'C' share one row.
std::string DriveKey(char16_t letter) { return std::string(1, static_cast<char>(UpcaseUnit(letter))); }

// Returns nullopt instead of throwing when there is no machine root, so the caller falls back to
// statvfs.
std::optional<DriveSpace> GivenDriveSpace(char16_t letter) {
  std::optional<DriveSpace> space;
  std::filesystem::path root;
  try {
    root = MachineRoot();
  } catch (const MachineRootError&) {
    return space;
  }
  WithFileSystemStore(root, [&](sqlite3* db) {
    StoreStatement query(db, "SELECT total, free FROM drive_space WHERE drive = ?1");
    query.Bind(1, DriveKey(letter));
    if (query.Step()) {
      const auto free = static_cast<ULONGLONG>(query.Int(1));
      // The store keeps no separate available count, so the free figure serves as both free and
      // available.
      space = DriveSpace{static_cast<ULONGLONG>(query.Int(0)), free, free};
    }
  });
  return space;
}

}  // namespace

void SetDriveSpace(char16_t letter, ULONGLONG total, ULONGLONG free) {
  WithFileSystemStore(MachineRoot(), [&](sqlite3* db) {
    // INSERT OR REPLACE lets a later call overwrite the drive's earlier figures.
    StoreStatement(db, "INSERT OR REPLACE INTO drive_space (drive, total, free) VALUES (?1, ?2, ?3)")
        .Bind(1, DriveKey(letter))
        .Bind(2, static_cast<std::int64_t>(total))
        .Bind(3, static_cast<std::int64_t>(free))
        .Step();
  });
}

}  // namespace pv::platform

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* free_bytes_available_to_caller, ULARGE_INTEGER* total_bytes,
                         ULARGE_INTEGER* total_free_bytes) {
  using namespace pv::platform;
  return GuardFileCall<BOOL>(FALSE, [&]() -> BOOL {
    // A null directory means the current directory.
    const auto resolved = ResolveFilePath(directory == nullptr ? u"." : directory);
    if (resolved.error != ERROR_SUCCESS) {
      SetLastError(resolved.error);
      return FALSE;
    }
    std::error_code error;
    const auto status = std::filesystem::status(resolved.linux_path, error);
    // A status that failed reads as not existing, so any stat error reports ERROR_PATH_NOT_FOUND.
    if (!std::filesystem::exists(status)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    if (!std::filesystem::is_directory(status)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    // The first unit of the resolved Windows path is taken as the drive letter, as in 'C' from
    // "C:\\x".
    auto space = GivenDriveSpace(resolved.windows_path[0]);
    if (!space) {
      struct statvfs info {};
      if (::statvfs(resolved.linux_path.c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno, resolved.linux_path));
        return FALSE;
      }
      // Counts are in f_frsize units, so 1000 blocks of 4096 give 4,096,000 bytes. f_bavail can be
      // below f_bfree because it leaves out blocks reserved for root.
      const ULONGLONG unit = info.f_frsize;
      space = DriveSpace{info.f_blocks * unit, info.f_bfree * unit, info.f_bavail * unit};
    }
    // Each output pointer may be null and is then skipped.
    if (free_bytes_available_to_caller) free_bytes_available_to_caller->QuadPart = space->available;
    if (total_bytes) total_bytes->QuadPart = space->total;
    if (total_free_bytes) total_free_bytes->QuadPart = space->free;
    return TRUE;
  });
}
