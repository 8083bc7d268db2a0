// Package files (MSI databases), read-only: MsiOpenDatabaseW, MsiDatabaseOpenViewW,
// MsiViewExecute, MsiViewFetch. The reading itself is package_reader's.

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/include/msiquery.h"
#include "platform/machine/paths.h"
#include "platform/machine/text.h"
#include "platform/msi/compound_file_check.h"
#include "platform/msi/failure_report.h"
#include "platform/msi/msi_handles.h"
#include "platform/msi/package_reader.h"
#include "platform/msi/record.h"

namespace pv::platform {
namespace {

// An open package: the file stays open, as on Windows, while the handle is open.
class MsiDatabase : public MsiObject {
 public:
  explicit MsiDatabase(int fd) : fd_(fd) {}
  ~MsiDatabase() override { close(fd_); }
  MsiDatabase(const MsiDatabase&) = delete;
  MsiDatabase& operator=(const MsiDatabase&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A view holds the outcome of its query, read whole when the view was opened (the
// package is read-only), so it needs its database no longer.
class MsiView : public MsiObject {
 public:
  explicit MsiView(PackageQueryOutcome outcome) : outcome_(std::move(outcome)) {}

  UINT Execute() {
    std::lock_guard lock(mutex_);
    executed_ = outcome_.executed == ERROR_SUCCESS;
    next_ = 0;
    return outcome_.executed;
  }

  UINT Fetch(MSIHANDLE* record) {
    std::lock_guard lock(mutex_);
    if (!executed_) return ERROR_FUNCTION_FAILED;
    if (next_ >= outcome_.rows.size()) return ERROR_NO_MORE_ITEMS;
    *record = AddMsiHandle(std::make_shared<MsiRecord>(outcome_.rows[next_++]));
    return ERROR_SUCCESS;
  }

 private:
  const PackageQueryOutcome outcome_;
  std::mutex mutex_;
  bool executed_ = false;
  std::size_t next_ = 0;
};

}  // namespace
}  // namespace pv::platform

using namespace pv::platform;

UINT MsiOpenDatabaseW(LPCWSTR path, LPCWSTR persist, MSIHANDLE* database) {
  if (!path || !database) return ERROR_INVALID_PARAMETER;
  *database = 0;
  if (persist != MSIDBOPEN_READONLY) {
    ReportMsiFailure("MsiOpenDatabaseW", "only MSIDBOPEN_READONLY is provided");
    return ERROR_INVALID_PARAMETER;
  }
  std::optional<std::filesystem::path> file;
  try {
    file = ToLinuxPath(path);
  } catch (const std::exception& error) {
    ReportMsiFailure("MsiOpenDatabaseW", error.what());
    return ERROR_OPEN_FAILED;
  }
  if (!file) return ERROR_OPEN_FAILED;
  const int fd = open(file->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_OPEN_FAILED;
  auto opened = std::make_shared<MsiDatabase>(fd);
  // The structure check is cheap and keeps plain non-packages from reaching libmsi. It
  // reads through the descriptor, as libmsi will: the file checked is the file read.
  if (!IsSoundCompoundFile("/proc/self/fd/" + std::to_string(fd))) return ERROR_OPEN_FAILED;
  const UINT result = CheckPackageOpens(fd);
  if (result != ERROR_SUCCESS) return result;
  *database = AddMsiHandle(std::move(opened));
  return ERROR_SUCCESS;
}

UINT MsiDatabaseOpenViewW(MSIHANDLE database, LPCWSTR query, MSIHANDLE* view) {
  if (!query || !view) return ERROR_INVALID_PARAMETER;
  *view = 0;
  const auto object = LookupMsiHandleAs<MsiDatabase>(database);
  if (!object) return ERROR_INVALID_HANDLE;
  auto outcome = RunPackageQuery(object->fd(), ToUtf8(query));
  if (outcome.prepared != ERROR_SUCCESS) return outcome.prepared;
  *view = AddMsiHandle(std::make_shared<MsiView>(std::move(outcome)));
  return ERROR_SUCCESS;
}

UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE parameters) {
  const auto object = LookupMsiHandleAs<MsiView>(view);
  if (!object) return ERROR_INVALID_HANDLE;
  if (parameters != 0) {
    ReportMsiFailure("MsiViewExecute", "parameter records are not provided");
    return ERROR_INVALID_PARAMETER;
  }
  return object->Execute();
}

UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record) {
  if (!record) return ERROR_INVALID_PARAMETER;
  *record = 0;
  const auto object = LookupMsiHandleAs<MsiView>(view);
  if (!object) return ERROR_INVALID_HANDLE;
  return object->Fetch(record);
}
