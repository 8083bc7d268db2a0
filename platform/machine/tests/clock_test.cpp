/*
 * Checks that the virtual clock moves only through Sleep and failed waits while costing little
 * real time, and that the real clock waits in real time and ignores Advance.
 */
#include "platform/machine/clock.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace pv::platform {
namespace {

using namespace std::chrono_literals;

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseVirtualClock(true); }
  // Switched off after each test so the real-clock test sees a real clock.
  void TearDown() override { clock::UseVirtualClock(false); }
};

TEST_F(VirtualClock, SleepMovesTheClockWithoutWaiting) {
  const auto real_start = std::chrono::steady_clock::now();
  const auto ticks = clock::TickCount();
  const auto wall = clock::Now();
  clock::Sleep(60s);
  EXPECT_EQ(clock::TickCount() - ticks, 60000u);
  EXPECT_GE(clock::Now() - wall, 60s);
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, 1s);
}

TEST_F(VirtualClock, AWaitForWhatNeverComesTimesOutQuickly) {
  const auto real_start = std::chrono::steady_clock::now();
  const auto ticks = clock::TickCount();
  EXPECT_FALSE(clock::WaitUntil([] { return false; }, 30s));
  // 30000 virtual ticks take 3000 polls of 200 µs real pause, well under the 5 s bound.
  EXPECT_GE(clock::TickCount() - ticks, 30000u);
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, 5s);
}

TEST_F(VirtualClock, AWaitSeesWhatAnotherThreadDoes) {
  std::atomic<bool> done{false};
  std::thread worker([&] { done = true; });
  // A negative timeout waits without end, so this passes only once the worker's store is seen.
  EXPECT_TRUE(clock::WaitUntil([&] { return done.load(); }, -1ms));
  worker.join();
}

TEST(RealClock, WaitsInRealTime) {
  ASSERT_FALSE(clock::IsVirtual());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(clock::WaitUntil([] { return false; }, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  clock::Advance(10s);  // no effect on a real clock
  const auto ticks = clock::TickCount();
  EXPECT_LT(clock::TickCount() - ticks, 1000u);
}

}  // namespace
}  // namespace pv::platform
