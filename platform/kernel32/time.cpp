// Ticks, sleeping and the date: all on the machine's clock, so a test on the virtual clock
// sees time move only when it lets it.

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/include/kernel32.h"
#include "platform/machine/clock.h"

namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::sys_days;

// FILETIME counts 100-nanosecond intervals since 1601-01-01 (UTC).
using FileTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// All FILETIME arithmetic measures from this day; 1601-01-02 lies one day past it, which is
// 864,000,000,000 ticks.
constexpr sys_days kFileTimeEpoch = std::chrono::year{1601} / std::chrono::January / 1;
// The largest value a signed 64-bit tick count can hold; FileTimeToSystemTime rejects anything
// above it before building FileTicks.
constexpr std::uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFF;

// Splits a day and the time since its midnight into SYSTEMTIME fields; time_of_day must be under
// 24 hours for hh_mm_ss to give a valid clock time. Example: 3,723,004 ms gives 01:02:03.004.
// wDayOfWeek uses c_encoding, which is 0 for Sunday.
SYSTEMTIME ToSystemTime(sys_days day, milliseconds time_of_day) {
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock_time(time_of_day);
  SYSTEMTIME result{};
  result.wYear = static_cast<WORD>(static_cast<int>(date.year()));
  result.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  result.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  result.wDayOfWeek = static_cast<WORD>(std::chrono::weekday(day).c_encoding());
  result.wHour = static_cast<WORD>(clock_time.hours().count());
  result.wMinute = static_cast<WORD>(clock_time.minutes().count());
  result.wSecond = static_cast<WORD>(clock_time.seconds().count());
  result.wMilliseconds = static_cast<WORD>(clock_time.subseconds().count());
  return result;
}

}  // namespace

// Truncates the 64-bit tick count, so the value wraps to 0 every 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(pv::platform::clock::TickCount()); }

ULONGLONG GetTickCount64() { return pv::platform::clock::TickCount(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    // Never returns, on any clock.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  // Every other duration waits on the machine clock, as the time queries below do.
  pv::platform::clock::Sleep(std::chrono::milliseconds(milliseconds));
}

void GetSystemTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  // Flooring to days gives UTC midnight, so now - day is the time of day, always in [0, 24h).
  const auto now = std::chrono::floor<milliseconds>(pv::platform::clock::Now());
  const auto day = std::chrono::floor<days>(now);
  *time = ToSystemTime(day, now - day);
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  const auto now = std::chrono::floor<milliseconds>(pv::platform::clock::Now());
  // localtime_r needs a time_t, so the instant is floored to whole seconds only to look up the
  // offset.
  const time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
  tm local{};
  localtime_r(&seconds, &local);
  // The host's time zone is the machine's.
  const auto offset = std::chrono::seconds(local.tm_gmtoff);
  // Shifting the time point by the offset lets the day arithmetic below yield the local date; with
  // an offset of +02:00 at 23:30 UTC, the local day is the next one.
  const auto local_now = now + offset;
  const auto day = std::chrono::floor<days>(local_now);
  *time = ToSystemTime(sys_days(day.time_since_epoch()), local_now - day);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time) {
  if (system_time == nullptr || file_time == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::chrono::year_month_day date{std::chrono::year{system_time->wYear},
                                         std::chrono::month{system_time->wMonth},
                                         std::chrono::day{system_time->wDay}};
  // wDayOfWeek is neither checked nor used; date.ok() already rejects days such as February 30.
  if (!date.ok() || system_time->wYear < 1601 || system_time->wYear > 30827 || system_time->wHour > 23 ||
      system_time->wMinute > 59 || system_time->wSecond > 59 || system_time->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Example: 1601-01-02 12:00 is 1 day plus 12 hours, which is 1,296,000,000,000 ticks.
  const auto ticks = std::chrono::duration_cast<FileTicks>(
      (sys_days(date) - kFileTimeEpoch) + std::chrono::hours(system_time->wHour) +
      std::chrono::minutes(system_time->wMinute) + std::chrono::seconds(system_time->wSecond) +
      milliseconds(system_time->wMilliseconds));
  const auto value = static_cast<std::uint64_t>(ticks.count());
  file_time->dwLowDateTime = static_cast<DWORD>(value);
  file_time->dwHighDateTime = static_cast<DWORD>(value >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
  if (file_time == nullptr || system_time == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t value = (std::uint64_t{file_time->dwHighDateTime} << 32) | file_time->dwLowDateTime;
  if (value > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Sub-millisecond ticks are dropped: 864,000,000,001 gives one day and 0 ms.
  const auto since_epoch = std::chrono::floor<milliseconds>(FileTicks(static_cast<std::int64_t>(value)));
  const auto whole_days = std::chrono::floor<days>(since_epoch);
  *system_time = ToSystemTime(kFileTimeEpoch + whole_days, since_epoch - whole_days);
  return TRUE;
}
