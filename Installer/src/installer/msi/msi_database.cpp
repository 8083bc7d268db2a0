/*
 * Reads facts from an MSI package that the Windows Installer query API opens read-only: the
 * ProductVersion and UpgradeCode properties, and whether a Feature row exists. A query opens a
 * view, executes it, fetches the first record and reads its second column, and ScopedHandle closes
 * the view and record on every exit. MsiDatabase must be opened first, and every step stores its
 * result in lastError_. The two free functions each wrap a whole open, read and close cycle for
 * callers that hold only a path.
 */
#include "Installer/src/installer/msi/msi_database.h"

#include <mutex>
#include <vector>

#include "platform/include/kernel32.h"
#include "platform/include/msiquery.h"
#include "platform/include/winerror.h"
#include "platform/machine/text.h"

namespace ZundInstaller {

namespace {

// Closes a view or record handle on every path.
struct ScopedHandle {
  // 0 means no handle, so the destructor then skips closing.
  MSIHANDLE handle = 0;
  ~ScopedHandle() {
    if (handle != 0) MsiCloseHandle(handle);
  }
};

// Column 2 of a Property row is its Value, the column both readers take.
constexpr char16_t kProductVersionQuery[] = u"SELECT * FROM Property WHERE Property = 'ProductVersion'";
constexpr char16_t kUpgradeCodeQuery[] = u"SELECT * FROM Property WHERE Property = 'UpgradeCode'";

}  // namespace

MsiDatabase::~MsiDatabase() { Close(); }

bool MsiDatabase::Open(const std::u16string& path) {
  MSIHANDLE handle = 0;
  lastError_ = MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, &handle);
  // handle_ is set only on success.
  if (lastError_ == ERROR_SUCCESS) handle_ = handle;
  return lastError_ == ERROR_SUCCESS;
}

bool MsiDatabase::Close() {
  if (handle_ == 0) return true;
  lastError_ = MsiCloseHandle(handle_);
  // When the close fails, handle_ is kept and false is returned, so the destructor's Close tries
  // again.
  if (lastError_ != ERROR_SUCCESS) return false;
  handle_ = 0;
  return true;
}

bool MsiDatabase::ReadFirstValue(const std::u16string& query, std::u16string& value, std::uint32_t capacity) {
  ScopedHandle view;
  lastError_ = MsiDatabaseOpenViewW(handle_, query.c_str(), &view.handle);
  if (lastError_ != ERROR_SUCCESS) return false;
  lastError_ = MsiViewExecute(view.handle, 0);
  if (lastError_ != ERROR_SUCCESS) return false;
  ScopedHandle record;
  lastError_ = MsiViewFetch(view.handle, &record.handle);
  if (lastError_ != ERROR_SUCCESS) return false;
  // capacity counts the terminating null, so 512 allows 511 characters. A longer value fails, with
  // the Installer's result in lastError_, rather than being cut.
  std::vector<char16_t> buffer(capacity, u'\0');
  DWORD size = capacity;
  lastError_ = MsiRecordGetStringW(record.handle, 2, buffer.data(), &size);
  if (lastError_ != ERROR_SUCCESS) return false;
  // On success, size holds the characters written, without the null.
  value.assign(buffer.data(), size);
  return true;
}

bool MsiDatabase::GetProductVersion(std::string& version) {
  if (handle_ == 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  ScopedHandle view;
  lastError_ = MsiDatabaseOpenViewW(handle_, kProductVersionQuery, &view.handle);
  // Each step runs only while the previous one succeeded, so lastError_ ends up holding the first
  // failure.
  if (lastError_ == ERROR_SUCCESS) lastError_ = MsiViewExecute(view.handle, 0);
  ScopedHandle record;
  if (lastError_ == ERROR_SUCCESS) lastError_ = MsiViewFetch(view.handle, &record.handle);
  if (lastError_ == ERROR_SUCCESS) {
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    lastError_ = MsiRecordGetStringA(record.handle, 2, buffer, &size);
    if (lastError_ == ERROR_SUCCESS) version.assign(buffer, size);
  }
  return true;
}

bool MsiDatabase::GetUpgradeCode(std::u16string& upgradeCode) {
  if (handle_ == 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  std::u16string value;
  // An empty or unreadable value leaves upgradeCode untouched.
  if (ReadFirstValue(kUpgradeCodeQuery, value, 512) && !value.empty()) upgradeCode = pv::platform::Upcase(value);
  return true;
}

bool MsiDatabase::HasFeature(const std::u16string& feature) {
  if (handle_ == 0) {
    lastError_ = ERROR_INVALID_HANDLE;
    return false;
  }
  std::u16string value;
  return ReadFirstValue(u"SELECT * FROM Feature WHERE Feature = '" + feature + u"'", value, 512);
}

std::u16string GetMsiFileVersion(const std::u16string& path) {
  MsiDatabase database;
  if (!database.Open(path)) return {};
  std::string version;
  database.GetProductVersion(version);
  database.Close();
  return pv::platform::ToUtf16(version);
}

bool IsMsiPackageValid(const std::u16string& path) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The existence check spares an Open on a missing file, and the static mutex lets only one
  // thread check a package at a time.
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  MsiDatabase database;
  const bool valid = database.Open(path);
  database.Close();
  return valid;
}

}  // namespace ZundInstaller
