/*
 * Tests that the last error belongs to each thread, and that HRESULT_FROM_WIN32 maps Windows
 * errors to the matching HRESULTs.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"

namespace {

TEST(LastError, BelongsToEachThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // The sentinel shows that the other thread really read a value; a new thread must start at
  // ERROR_SUCCESS.
  DWORD seen_by_other = 0xFFFF;
  std::thread other([&] {
    seen_by_other = GetLastError();
    SetLastError(ERROR_SHARING_VIOLATION);
  });
  other.join();
  EXPECT_EQ(seen_by_other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastError, HresultOfAWindowsError) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
  // Success maps to S_OK rather than to a failure HRESULT.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
  EXPECT_TRUE(FAILED(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
}

}  // namespace
