/*
 * Keeps one process-wide map from handle numbers to shared objects behind a mutex; adding, looking
 * up and removing each take the lock, and MsiCloseHandle removes an entry so its object is freed
 * when the last holder lets go.
 */
#include "platform/msi/msi_handles.h"

#include <mutex>
#include <unordered_map>

namespace pv::platform {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<MSIHANDLE, std::shared_ptr<MsiObject>> objects;
  MSIHANDLE next = 1;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

MSIHANDLE AddMsiHandle(std::shared_ptr<MsiObject> object) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  // Numbers are handed out in turn and skip 0 and those still open when they wrap.
  while (table.next == 0 || table.objects.count(table.next)) ++table.next;
  const MSIHANDLE handle = table.next++;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<MsiObject> LookupMsiHandle(MSIHANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(handle);
  return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<MsiObject> RemoveMsiHandle(MSIHANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(handle);
  if (found == table.objects.end()) return nullptr;
  auto object = std::move(found->second);
  table.objects.erase(found);
  return object;
}

}  // namespace pv::platform

UINT MsiCloseHandle(MSIHANDLE handle) {
  // Handle 0 is accepted and does nothing.
  if (handle == 0) return ERROR_SUCCESS;
  // The object is released here, outside the table's lock.
  return pv::platform::RemoveMsiHandle(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
