/*
 * Tests the Global memory calls. A moveable block has a handle that differs from its data pointer
 * and counts its locks. A fixed block's lock returns the handle itself. Handles that GlobalAlloc
 * did not return are refused, and so are unknown flags.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"

namespace {

TEST(GlobalMemory, MoveableBlocksAreLockedToBeUsed) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  auto* data = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(data, nullptr);
  // For a moveable block the data is reached only through the lock, never through the handle
  // value.
  EXPECT_NE(static_cast<void*>(data), block);
  EXPECT_EQ(data[15], 0);
  std::memset(data, 0xAB, 16);
  EXPECT_EQ(GlobalLock(block), data);                    // a second lock
  EXPECT_TRUE(GlobalUnlock(block));                      // still locked once
  // The unlock that releases the last lock returns FALSE but leaves ERROR_SUCCESS. Unlocking once
  // more sets ERROR_NOT_LOCKED, which tells the two apart.
  EXPECT_FALSE(GlobalUnlock(block));                     // the last lock went
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, FixedBlocksAndForeignHandles) {
  const HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalLock(fixed), fixed);
  EXPECT_EQ(GlobalFree(fixed), nullptr);

  int stray = 0;
  EXPECT_EQ(GlobalLock(&stray), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(&stray), &stray);  // failure returns the handle
  EXPECT_EQ(GlobalFree(fixed), fixed);    // freed twice
  // 0x1000 is not an accepted allocation flag.
  EXPECT_EQ(GlobalAlloc(0x1000, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
