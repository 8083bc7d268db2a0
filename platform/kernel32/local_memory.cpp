#include "platform/kernel32/local_memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/include/kernel32.h"

namespace pv::platform {
namespace {

// The live allocations, so that LocalFree can refuse memory it never gave out (or gave
// out and took back) instead of corrupting the heap.
struct LocalHeap {
  std::mutex mutex;
  std::unordered_set<void*> live;
};

LocalHeap& Heap() {
  static LocalHeap heap;
  return heap;
}

}  // namespace

HLOCAL LocalAllocate(std::size_t bytes) {
  void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (memory == nullptr) return nullptr;
  auto& heap = Heap();
  std::lock_guard lock(heap.mutex);
  heap.live.insert(memory);
  return memory;
}

}  // namespace pv::platform

HLOCAL LocalFree(HLOCAL memory) {
  if (memory == nullptr) return nullptr;
  auto& heap = pv::platform::Heap();
  {
    std::lock_guard lock(heap.mutex);
    if (heap.live.erase(memory) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return memory;
    }
  }
  std::free(memory);
  return nullptr;
}
