/*
 * Tests the handle table and waiting on handles. AddHandle gives a new handle on each call, even
 * for the same object. LookupHandleAs returns the stored object, and CloseHandle removes the entry
 * so that later uses fail with ERROR_INVALID_HANDLE. Flag is a minimal waitable object whose
 * signal is an atomic bool.
 */
#include "platform/kernel32/handles.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"

namespace pv::platform {
namespace {

// A waitable object that is signalled once `set` is true.
class Flag : public KernelObject {
 public:
  std::atomic<bool> set{false};
  bool IsWaitable() const override { return true; }
  // The argument is ignored, and waiting never resets the flag.
  bool TryWait(bool) override { return set; }
};

TEST(Handles, OpenLookUpAndClose) {
  auto flag = std::make_shared<Flag>();
  const HANDLE handle = AddHandle(flag);
  EXPECT_NE(handle, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_NE(AddHandle(flag), handle);
  EXPECT_EQ(LookupHandleAs<Flag>(handle), flag);
  EXPECT_EQ(CloseHandle(handle), TRUE);
  EXPECT_EQ(LookupHandle(handle), nullptr);
  SetLastError(0);
  EXPECT_EQ(CloseHandle(handle), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Handles, WaitResults) {
  // While the flag is unset, the 60 second wait under the virtual clock must end in WAIT_TIMEOUT.
  // The clock is switched back off at the end.
  clock::UseVirtualClock(true);
  auto flag = std::make_shared<Flag>();
  const HANDLE handle = AddHandle(flag);
  EXPECT_EQ(WaitForSingleObject(handle, 60000), WAIT_TIMEOUT);
  std::thread setter([&] { flag->set = true; });
  // The INFINITE wait returns WAIT_OBJECT_0 once the other thread sets the flag.
  EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(handle);
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  clock::UseVirtualClock(false);
}

}  // namespace
}  // namespace pv::platform
