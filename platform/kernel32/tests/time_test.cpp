/*
 * Tests the kernel32 time functions. With the virtual clock on, Sleep advances tick counts and
 * system time without real waiting. Local time follows the host TZ variable. SystemTimeToFileTime
 * and FileTimeToSystemTime convert both ways for dates from 1601 to 9999. Invalid fields, or a
 * file time too large to convert, fail with ERROR_INVALID_PARAMETER.
 */
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"

namespace {

// Joins the two 32-bit halves into one count of 100-nanosecond ticks since 1601, the FILETIME
// unit.
std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

std::uint64_t ToFileTicks(const SYSTEMTIME& time) {
  FILETIME file_time{};
  EXPECT_EQ(SystemTimeToFileTime(&time, &file_time), TRUE);
  return Ticks(file_time);
}

// Compares wDayOfWeek as well, so a round trip must also produce the right weekday.
bool operator==(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
         a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { pv::platform::clock::UseVirtualClock(true); }
  void TearDown() override { pv::platform::clock::UseVirtualClock(false); }
};

TEST_F(VirtualClock, TicksAndDateFollowSleep) {
  const ULONGLONG before = GetTickCount64();
  SYSTEMTIME start{};
  GetSystemTime(&start);
  Sleep(3'600'000);  // an hour of machine time, no real time
  // The difference is exact because only virtual time moved during Sleep.
  EXPECT_EQ(GetTickCount64() - before, 3'600'000u);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(GetTickCount64()));
  SYSTEMTIME end{};
  GetSystemTime(&end);
  // One hour is 3600 s × 10,000,000 ticks per second = 36,000,000,000 ticks. The upper bound adds
  // one second's worth of ticks for the real time spent between the readings.
  const std::uint64_t elapsed = ToFileTicks(end) - ToFileTicks(start);
  EXPECT_GE(elapsed, 36'000'000'000u);
  EXPECT_LT(elapsed, 36'000'000'000u + 10'000'000u);  // plus less than a real second
}

TEST(Time, LocalTimeIsTheHostZone) {
  // The previous TZ, or its absence, is kept so it can be restored right after the two readings,
  // before any expectation runs.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "UTC-3", 1);  // POSIX spelling of UTC+3, no daylight saving
  ::tzset();
  SYSTEMTIME local{};
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  if (previous) {
    ::setenv("TZ", previous->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  // In UTC+3, local minus UTC should be 3 × 36,000,000,000 ticks, within 10,000,000 ticks (one
  // second) either way.
  const std::int64_t difference = static_cast<std::int64_t>(ToFileTicks(local) - ToFileTicks(utc));
  EXPECT_NEAR(static_cast<double>(difference), 3 * 36'000'000'000.0, 10'000'000.0);
}

TEST(Time, FileTimeConversions) {
  struct Case {
    SYSTEMTIME time;  // wDayOfWeek as FileTimeToSystemTime gives it
    std::uint64_t ticks;
  };
  // The 1970 case is the Unix epoch, 116,444,736,000,000,000 ticks after 1601. The last case is
  // the start of the final day of year 9999. Each SYSTEMTIME is listed as year, month, weekday,
  // day, hour, minute, second and millisecond.
  const std::vector<Case> cases = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116'444'736'000'000'000},
      {{2000, 2, 2, 29, 23, 59, 59, 999}, 125'963'423'999'990'000},
      {{2026, 1, 6, 31, 14, 5, 9, 123}, 134'143'419'091'230'000},
      {{9999, 12, 5, 31, 0, 0, 0, 0}, 2'650'466'880'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(ToFileTicks(c.time), c.ticks);
    const FILETIME file_time{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
    SYSTEMTIME back{};
    EXPECT_EQ(FileTimeToSystemTime(&file_time, &back), TRUE);
    EXPECT_TRUE(back == c.time);
  }
}

TEST(Time, InvalidTimes) {
  // Each case breaks one field: month 13 or 0, February 29 in the non-leap year 2025, April 31,
  // year 1600 before the FILETIME start, hour 24, minute 60, second 60 or millisecond 1000.
  const std::vector<SYSTEMTIME> invalid = {
      {2025, 13, 0, 1, 0, 0, 0, 0},  {2025, 2, 0, 29, 0, 0, 0, 0}, {2025, 4, 0, 31, 0, 0, 0, 0},
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2025, 1, 0, 1, 24, 0, 0, 0}, {2025, 1, 0, 1, 0, 60, 0, 0},
      {2025, 1, 0, 1, 0, 0, 60, 0},  {2025, 1, 0, 1, 0, 0, 0, 1000}, {2025, 0, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& time : invalid) {
    SCOPED_TRACE(testing::Message() << time.wYear << "-" << time.wMonth << "-" << time.wDay << " " << time.wHour
                                    << ":" << time.wMinute << ":" << time.wSecond << "." << time.wMilliseconds);
    FILETIME file_time{};
    SetLastError(0);
    EXPECT_EQ(SystemTimeToFileTime(&time, &file_time), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // A high half of 0x80000000 sets the top bit of the 64-bit tick count, and this conversion must
  // be refused.
  const FILETIME too_late{0, 0x80000000};
  SYSTEMTIME time{};
  SetLastError(0);
  EXPECT_EQ(FileTimeToSystemTime(&too_late, &time), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
