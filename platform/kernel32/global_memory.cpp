// Global memory blocks. A fixed block's handle is its address; a moveable block's handle
// is a separate token that GlobalLock turns into the address. The table lets every
// function refuse a handle it never gave out instead of touching stray memory.

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/include/kernel32.h"

namespace {

struct Block {
  void* data = nullptr;
  bool moveable = false;
  DWORD locks = 0;
};

struct BlockTable {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, Block> blocks;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if ((flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A block of 0 bytes still gets an address, so that its handle is unique.
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block block{data, (flags & GMEM_MOVEABLE) != 0, 0};
  // The token of a moveable block: a heap byte of its own, so it can never equal an address.
  HGLOBAL handle = block.moveable ? std::malloc(1) : data;
  if (!handle) {
    std::free(data);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  table.blocks.emplace(handle, block);
  return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.blocks.find(memory);
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second.moveable) ++it->second.locks;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.blocks.find(memory);
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!it->second.moveable || it->second.locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --it->second.locks;
  // TRUE while the block stays locked; FALSE with no error when the last lock went.
  if (it->second.locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.blocks.find(memory);
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  std::free(it->second.data);
  if (it->second.moveable) std::free(memory);
  table.blocks.erase(it);
  return nullptr;
}
