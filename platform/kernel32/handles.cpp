/*
 * Keeps the process's handle table, which maps each handle value to a shared kernel object under
 * one mutex, and implements CloseHandle and WaitForSingleObject on it. A wait first polls the
 * object without taking it until the clock reports it signalled or the time runs out. It then
 * takes the object in a second step, and the object's own state picks WAIT_OBJECT_0 or
 * WAIT_ABANDONED.
 */
#include "platform/kernel32/handles.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"

namespace pv::platform {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
  // Windows handle values are multiples of 4; start away from 0 and the pseudo handles.
  ULONG_PTR next = 0x100;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto handle = reinterpret_cast<HANDLE>(table.next);
  // The counter only moves upward by 4, so a closed handle's value is not given to a later object.
  table.next += 4;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.objects.find(handle);
  // Returns a shared reference, so the object outlives a CloseHandle made meanwhile until the
  // caller drops it.
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  return table.objects.erase(handle) == 1;
}

}  // namespace pv::platform

BOOL CloseHandle(HANDLE handle) {
  if (!pv::platform::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const auto object = pv::platform::LookupHandle(handle);
  if (!object || !object->IsWaitable()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const auto timeout = milliseconds == INFINITE ? std::chrono::milliseconds(-1) : std::chrono::milliseconds(milliseconds);
  if (!pv::platform::clock::WaitUntil([&] { return object->TryWait(false); }, timeout)) return WAIT_TIMEOUT;
  // Take the object now (a mutex may have been taken by another waiter in between).
  if (!object->TryWait(true)) return WaitForSingleObject(handle, 0);
  return object->WasAbandoned() ? WAIT_ABANDONED : WAIT_OBJECT_0;
}
