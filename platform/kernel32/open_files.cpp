/*
 * Keeps Windows sharing rules across processes by recording each open in the machine's SQLite
 * file-system store and checking new opens and deletes against it. Every public call first looks
 * up the machine root and, when there is none, allows the operation without touching the store.
 * LiveEntries purges the rows of dead processes before each check, so SharingError compares only
 * against opens that still exist. AcquireFileUse checks and inserts within one WithFileSystemStore
 * call, and ReleaseFileUse removes the row by the id that Insert returned.
 */
#include "platform/kernel32/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/kernel32.h"
#include "platform/kernel32/file_system_store.h"
#include "platform/machine/machine_root.h"

namespace pv::platform {
namespace {

// Windows access-mask bits: the generic rights GENERIC_ALL and GENERIC_EXECUTE, and the file
// rights for reading, writing and appending data and for executing.
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kGenericExecute = 0x20000000;
constexpr DWORD kReadData = 0x0001;
constexpr DWORD kWriteData = 0x0002;
constexpr DWORD kAppendData = 0x0004;
constexpr DWORD kExecute = 0x0020;

// Execute rights count as reading, and GENERIC_ALL counts as reading, writing and deleting, so one
// access mask can need several share bits.
bool Reads(DWORD access) { return access & (GENERIC_READ | kGenericExecute | kGenericAll | kReadData | kExecute); }
bool Writes(DWORD access) { return access & (GENERIC_WRITE | kGenericAll | kWriteData | kAppendData); }
bool Deletes(DWORD access) { return access & (DELETE | kGenericAll); }

// Whether an open with `access` is allowed by an existing open's `share`.
bool Allows(DWORD share, DWORD access) {
  // An open is refused when any use it asks for is missing from the other side's share bits. For
  // example, an existing share of FILE_SHARE_READ refuses an open with GENERIC_WRITE, because
  // Writes is true and FILE_SHARE_WRITE is absent.
  return !(Reads(access) && !(share & FILE_SHARE_READ)) && !(Writes(access) && !(share & FILE_SHARE_WRITE)) &&
         !(Deletes(access) && !(share & FILE_SHARE_DELETE));
}

// The start time of a live process (clock ticks since boot, /proc/<pid>/stat field 22),
// or nullopt when the process is gone or only a zombie.
std::optional<std::int64_t> ProcessStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The process name sits in parentheses and may itself hold spaces or ')', so fields are parsed
  // from the last ')' onward.
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  std::string field;
  // After the state (field 3), this skips fields 4 to 21, which leaves field 22 as the next one
  // read.
  for (int index = 4; index < 22 && fields >> field; ++index) {
  }
  std::int64_t start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

// Only a missing machine root becomes nullopt, which callers treat as having no shared table;
// other exceptions propagate.
std::optional<std::filesystem::path> CurrentRoot() {
  try {
    return MachineRoot();
  } catch (const MachineRootError&) {
    return std::nullopt;
  }
}

struct Entry {
  DWORD access;
  DWORD share;
  bool image;
};

// The live entries of a file; entries of processes that are gone are dropped first.
std::vector<Entry> LiveEntries(sqlite3* db, const FileId& file) {
  struct Holder {
    std::int64_t pid, start_time;
  };
  // Holders are collected first, and this statement ends with its scope before any delete runs, so
  // no statement is still reading the table while rows are removed.
  std::vector<Holder> holders;
  {
    StoreStatement query(db, "SELECT DISTINCT pid, start_time FROM open_files WHERE device = ?1 AND inode = ?2");
    query.Bind(1, static_cast<std::int64_t>(file.device)).Bind(2, static_cast<std::int64_t>(file.inode));
    while (query.Step()) holders.push_back({query.Int(0), query.Int(1)});
  }
  for (const auto& holder : holders) {
    // A mismatch means the pid is gone, is a zombie, or was reused by a later process. Every row
    // of that holder is then deleted on every file, not only on this one.
    if (ProcessStartTime(static_cast<pid_t>(holder.pid)) == holder.start_time) continue;
    StoreStatement drop(db, "DELETE FROM open_files WHERE pid = ?1 AND start_time = ?2");
    drop.Bind(1, holder.pid).Bind(2, holder.start_time).Step();
  }
  std::vector<Entry> entries;
  StoreStatement query(db, "SELECT access, share, image FROM open_files WHERE device = ?1 AND inode = ?2");
  query.Bind(1, static_cast<std::int64_t>(file.device)).Bind(2, static_cast<std::int64_t>(file.inode));
  while (query.Step()) {
    entries.push_back({static_cast<DWORD>(query.Int(0)), static_cast<DWORD>(query.Int(1)), query.Int(2) != 0});
  }
  return entries;
}

DWORD SharingError(const std::vector<Entry>& entries, DWORD access, DWORD share) {
  for (const auto& entry : entries) {
    // Both directions are checked: each existing share must allow the new access, and the new
    // share must allow each existing access. No entries gives ERROR_SUCCESS.
    if (!Allows(entry.share, access) || !Allows(share, entry.access)) return ERROR_SHARING_VIOLATION;
  }
  return ERROR_SUCCESS;
}

std::int64_t Insert(sqlite3* db, const FileId& file, pid_t pid, std::int64_t start_time, DWORD access, DWORD share,
                    bool image) {
  StoreStatement insert(db,
                        "INSERT INTO open_files (device, inode, pid, start_time, access, share, image) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id");
  insert.Bind(1, static_cast<std::int64_t>(file.device))
      .Bind(2, static_cast<std::int64_t>(file.inode))
      .Bind(3, pid)
      .Bind(4, start_time)
      .Bind(5, access)
      .Bind(6, share)
      .Bind(7, image ? 1 : 0);
  insert.Step();
  // The RETURNING row is read after the first step, and the loop then steps until Step returns
  // false so that the statement runs to completion.
  const auto id = insert.Int(0);
  while (insert.Step()) {
  }
  return id;
}

}  // namespace

std::optional<FileId> IdentifyFile(const std::filesystem::path& linux_path) {
  struct stat info {};
  // stat follows symbolic links, so a link and its target give the same id.
  if (::stat(linux_path.c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

DWORD CheckFileUse(const FileId& file, DWORD access, DWORD share) {
  const auto root = CurrentRoot();
  // Without a machine root there is no table to check, so every open is allowed.
  if (!root) return ERROR_SUCCESS;
  DWORD error = ERROR_SUCCESS;
  WithFileSystemStore(*root, [&](sqlite3* db) { error = SharingError(LiveEntries(db, file), access, share); });
  return error;
}

DWORD CheckFileDelete(const FileId& file) {
  const auto root = CurrentRoot();
  if (!root) return ERROR_SUCCESS;
  DWORD error = ERROR_SUCCESS;
  WithFileSystemStore(*root, [&](sqlite3* db) {
    const auto entries = LiveEntries(db, file);
    // The proposed share grants everything, so only each entry's own share decides whether DELETE
    // is allowed.
    error = SharingError(entries, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    // A mapped program image refuses deletion even where its sharing would allow it.
    for (const auto& entry : entries) {
      // A sharing violation found first is kept; otherwise any image entry turns the result into
      // ERROR_ACCESS_DENIED.
      if (error == ERROR_SUCCESS && entry.image) error = ERROR_ACCESS_DENIED;
    }
  });
  return error;
}

FileUse AcquireFileUse(const FileId& file, DWORD access, DWORD share) {
  FileUse use;
  const auto root = CurrentRoot();
  if (!root) return use;
  const auto start_time = ProcessStartTime(::getpid());
  WithFileSystemStore(*root, [&](sqlite3* db) {
    use.error = SharingError(LiveEntries(db, file), access, share);
    // If this process's start time cannot be read, the open is allowed but not recorded, and entry
    // stays 0.
    if (use.error == ERROR_SUCCESS && start_time) {
      use.entry = Insert(db, file, ::getpid(), *start_time, access, share, false);
      use.root = *root;
    }
  });
  return use;
}

void ReleaseFileUse(const FileUse& use) {
  // Entry 0 means nothing was recorded. The store is also skipped when the root directory no
  // longer exists.
  if (use.entry == 0) return;
  std::error_code error;
  if (!std::filesystem::exists(use.root, error)) return;
  WithFileSystemStore(use.root, [&](sqlite3* db) {
    StoreStatement(db, "DELETE FROM open_files WHERE id = ?1").Bind(1, use.entry).Step();
  });
}

bool RegisterRunningImage(const std::filesystem::path& linux_path, pid_t pid) {
  const auto root = CurrentRoot();
  const auto file = IdentifyFile(linux_path);
  const auto start_time = ProcessStartTime(pid);
  if (!root || !file || !start_time) return false;
  try {
    WithFileSystemStore(*root, [&](sqlite3* db) {
      // The image shares READ and DELETE but not WRITE. Later writers therefore fail the sharing
      // check, while deletes pass it and are then denied by CheckFileDelete's image rule.
      Insert(db, *file, pid, *start_time, GENERIC_READ | kGenericExecute, FILE_SHARE_READ | FILE_SHARE_DELETE, true);
    });
  } catch (const std::exception&) {
    // Any failure in the store is reported as false instead of propagating.
    return false;
  }
  return true;
}

}  // namespace pv::platform
