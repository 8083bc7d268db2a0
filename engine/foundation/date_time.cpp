/*
 * Converts between signed 64-bit counts of 100 ns ticks since 1601, civil dates, ISO text and zone
 * offsets. The current time and local offsets come from an installable time_zone_source, falling
 * back to the C library. breakdown splits ticks into parts with floor arithmetic, so earlier dates
 * work too. compose rebuilds ticks, carrying each field's excess into the next. The setters
 * round-trip through both.
 */
#include "engine/foundation/date_time.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/foundation/text_scan.h"

namespace tool {
namespace {

constexpr int64_t epoch_1970 = 116444736000000000;  // ticks from 1601 to 1970
constexpr int cumulative[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// C++ division truncates toward zero, so one is taken off when there is a remainder and the signs
// differ. floor_div(-1, 86400) is -1, so a tick before 1601 falls on the previous day.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// The fallback takes now from the system clock and the offset from localtime_r's tm_gmtoff. A time
// localtime_r cannot convert gets offset 0.
class c_library_zone : public time_zone_source {
public:
  int64_t now_utc_ticks() override {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + epoch_1970;
  }
  int64_t offset_at_utc(int64_t utc_ticks) override {
    std::time_t t = std::time_t(floor_div(utc_ticks - epoch_1970, date_time::ticks_per_second));
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int64_t(local.tm_gmtoff) * date_time::ticks_per_second;
  }
};

// Not owned. It is atomic so a source installed on one thread is seen by the others; null selects
// the fallback.
std::atomic<time_zone_source*> installed{nullptr};

time_zone_source& zone() {
  static c_library_zone fallback;
  time_zone_source* s = installed.load();
  return s ? *s : fallback;
}

// Days since 1601-01-01 of a civil date (floor arithmetic, any sign).
int64_t days_from_civil(int64_t y, int m, int d) {
  // Counts leap days through year y itself, so in January and February of a leap year the
  // unreached February 29 is taken back off. For 1601-01-01 the sum is 584365 + 400 - 16 + 4 + 0 +
  // 1 = 584754, which the subtraction turns into day 0.
  int64_t n = y * 365 + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) + cumulative[m - 1] + d;
  if (m <= 2 && is_leap_year(int(y))) n -= 1;
  return n - 584754;
}

}  // namespace

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

void set_time_zone_source(time_zone_source* source) { installed.store(source); }

date_time date_time::now(bool utc) {
  int64_t t = zone().now_utc_ticks();
  return date_time(utc ? t : t + zone().offset_at_utc(t));
}

int64_t date_time::local_offset() { return zone().offset_at_utc(zone().now_utc_ticks()); }
int64_t date_time::local_offset_at(int64_t utc_ticks) { return zone().offset_at_utc(utc_ticks); }

date_time date_time::to_local() const { return date_time(ticks_ + local_offset_at(ticks_)); }

date_time date_time::to_utc() const {
  // Two passes find the offset in effect at the local wall-clock time.
  int64_t guess = ticks_ - local_offset_at(ticks_);
  // At a fixed +02:00, local 12:00 guesses 10:00 UTC, whose offset is again +02:00, giving 10:00.
  // Across a daylight-saving change the offset at the guess can differ from the first, and it
  // wins.
  return date_time(ticks_ - local_offset_at(guess));
}

date_time::parts date_time::breakdown(int64_t ticks) {
  parts p;
  int64_t s = floor_div(ticks, ticks_per_second);
  int64_t r = ticks - s * ticks_per_second;
  int64_t days = floor_div(s, 86400);
  int64_t sec = s - days * 86400;
  p.day_of_week = int(floor_mod(days + 584752, 7));
  // Civil date from the day count (days since 0000-03-01 underneath).
  int64_t z = days + 584754 - 60;  // days since 0000-03-01
  // Eras are 400 years of 146097 days. Floor division keeps doe in 0..146096 even for negative
  // counts, and yoe removes the 4-, 100- and 400-year leap days.
  int64_t era = floor_div(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy_march = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // With years starting in March the leap day ends the year, so mp runs linearly from 0 (March) to
  // 11 (February). For doy_march 306, mp is 1532 / 153 = 10, which is January, and d is 306 - 306
  // + 1 = 1.
  int64_t mp = (5 * doy_march + 2) / 153;
  int d = int(doy_march - (153 * mp + 2) / 5 + 1);
  int m = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next civil year, because era years begin in March.
  int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  p.year = int(y);
  p.month = m;
  p.day = d;
  p.day_of_year = cumulative[m - 1] + d - 1 + (m > 2 && is_leap_year(p.year) ? 1 : 0);
  p.hour = int(sec / 3600);
  p.minute = int(sec / 60 % 60);
  p.second = int(sec % 60);
  // r counts 100 ns ticks: r = 1234567 gives 123 ms, 456 microseconds and 700 ns.
  p.millisecond = int(r / 10 / 1000);
  p.microsecond = int(r / 10 % 1000);
  p.nanosecond = int(r % 10 * 100);
  return p;
}

bool date_time::compose(const parts& in, int64_t& ticks) {
  if (in.year < -29000 || in.year > 29000) return false;
  // The month is clamped rather than carried, so month 14 becomes December of the same year.
  int month = in.month < 1 ? 1 : (in.month > 12 ? 12 : in.month);
  // Nanoseconds round to the nearest tick, so 149 gives 1 tick and 150 gives 2. Each field's
  // excess or deficit then carries upward by floor arithmetic: minute 75 at hour 1 becomes 02:15,
  // and second -1 borrows a minute.
  int64_t ns100 = floor_div(int64_t(in.nanosecond) + 50, 100);
  int64_t t0 = floor_mod(ns100, 10);
  int64_t us = in.microsecond + floor_div(ns100, 10);
  int64_t ms = in.millisecond + floor_div(us, 1000);
  us = floor_mod(us, 1000);
  int64_t sec = in.second + floor_div(ms, 1000);
  ms = floor_mod(ms, 1000);
  int64_t min = in.minute + floor_div(sec, 60);
  sec = floor_mod(sec, 60);
  int64_t hour = in.hour + floor_div(min, 60);
  min = floor_mod(min, 60);
  int64_t day = in.day + floor_div(hour, 24);
  hour = floor_mod(hour, 24);
  // Day 0 is the day before the month's first, so a day past the month runs on: April 31 becomes
  // May 1.
  int64_t days = days_from_civil(in.year, month, 0) + day;
  // A time of day alone (year, month and day 0) lands on day -584755 by the same formula.
  // Fields far out of range (a day number in the billions) would overflow the count.
  __int128 total = __int128(days) * ticks_per_day + ((hour * 60 + min) * 60 + sec) * ticks_per_second +
                   (ms * 1000 + us) * 10 + t0;
  if (total > INT64_MAX || total < INT64_MIN) return false;
  ticks = int64_t(total);
  return true;
}

// Each setter breaks the value down, replaces one field and recomposes, so set_hours(25) gives
// 01:00 the next day. On failure ticks_ keeps its value, since compose writes only on success.
bool date_time::set_year(int v) { parts p = breakdown(); p.year = v; return compose(p, ticks_); }
bool date_time::set_day(int v) { parts p = breakdown(); p.day = v; return compose(p, ticks_); }
bool date_time::set_hours(int v) { parts p = breakdown(); p.hour = v; return compose(p, ticks_); }
bool date_time::set_minutes(int v) { parts p = breakdown(); p.minute = v; return compose(p, ticks_); }
bool date_time::set_seconds(int v) { parts p = breakdown(); p.second = v; return compose(p, ticks_); }

// m is 1-based and may overflow: 13 gives January of the next year, and 0 gives December of the
// previous year. The day is not clamped, so the 31st moved into a 30-day month runs into the month
// after.
bool date_time::set_month(int m) {
  parts p = breakdown();
  p.year += int(floor_div(m, 12));
  p.month = int(floor_mod(m, 12));
  if (p.month == 0) {
    p.month = 12;
    p.year -= 1;
  }
  return compose(p, ticks_);
}

date_time::systemtime date_time::to_systemtime() const {
  parts p = breakdown();
  return systemtime{uint16_t(p.year), uint16_t(p.month), uint16_t(p.day_of_week), uint16_t(p.day),
                    uint16_t(p.hour),  uint16_t(p.minute), uint16_t(p.second), uint16_t(p.millisecond)};
}

// With dt_utc the ticks are shifted by the local offset at that instant, and that offset is
// appended as ±hh:mm in whole minutes. The remaining flags pick the layout, and any value not
// listed prints the date alone.
string date_time::to_iso(unsigned flags) const {
  int64_t t = ticks_;
  bool zoned = flags & dt_utc;
  char sign = '+';
  int zh = 0, zm = 0;
  if (zoned) {
    int64_t offset = local_offset_at(t);
    t += offset;
    if (offset < 0) {
      sign = '-';
      offset = -offset;
    }
    int64_t minutes = offset / ticks_per_minute;
    zh = int(minutes / 60);
    zm = int(minutes % 60);
  }
  parts p = breakdown(t);
  char buf[64];
  int n = 0;
  switch (flags & ~unsigned(dt_utc)) {
    case 2: n = std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute); break;
    case 3: n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d", p.year, p.month, p.day, p.hour, p.minute); break;
    case 6: n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second); break;
    case 7:
      n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                        p.second);
      break;
    default: n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day); break;
  }
  if (zoned) n += std::snprintf(buf + n, sizeof buf - size_t(n), "%c%02d:%02d", sign, zh, zm);
  return string(buf, size_t(n));
}

// Reads year-month-day, optionally followed by T, t or a space and hh:mm[:ss.fraction], or a time
// alone. Either may end in Z or ±hh[:mm]. flags records the parts seen, plus dt_utc when a zone is
// present, and the zone offset is subtracted from the result. Any failure returns 0 with flags 0.
int64_t date_time::parse_iso(chars text, unsigned& flags) {
  flags = 0;
  chars s = trim(text);
  parts p;
  unsigned f = 0;
  auto fail = [&]() -> int64_t {
    flags = 0;
    return 0;
  };
  auto unsigned_int = [&](int& out) {
    if (!s.length || s[0] < '0' || s[0] > '9') return false;
    return to_int(s, 10, out);
  };
  auto finish = [&](int64_t offset_minutes, bool utc) -> int64_t {
    int64_t ticks = 0;
    if (!compose(p, ticks)) return fail();
    int64_t shift = offset_minutes * ticks_per_minute;
    if ((shift > 0 && ticks < INT64_MIN + shift) || (shift < 0 && ticks > INT64_MAX + shift)) return fail();
    flags = f | (utc ? unsigned(dt_utc) : 0u);
    return ticks - shift;
  };
  auto zone = [&]() -> int64_t {  // at '+' or '-'
    bool negative = s[0] == '-';
    s.advance(1);
    int hours = 0, minutes = 0;
    if (!unsigned_int(hours)) return fail();
    if (s.length) {
      if (s[0] != ':') return fail();
      s.advance(1);
      if (!unsigned_int(minutes) || s.length) return fail();
    }
    if (hours < 0 || hours > 99 || minutes < 0 || minutes > 99) return fail();  // no zone is that far off
    int64_t offset = int64_t(hours) * 60 + minutes;
    return finish(negative ? -offset : offset, true);
  };

  int first = 0;
  if (!to_int(s, 10, first)) return fail();
  bool time_only = s[0] == ':';
  if (time_only) {
    p.hour = first;
  } else {
    p.year = first;
    if (s[0] != '-') return fail();
    s.advance(1);
    if (!unsigned_int(p.month) || s[0] != '-') return fail();
    s.advance(1);
    if (!unsigned_int(p.day)) return fail();
    f = dt_date;
    if (!s.length) return finish(0, false);
    if (s[0] == 'T' || s[0] == 't' || s[0] == ' ') {
      s.advance(1);
      if (!unsigned_int(p.hour)) return fail();
    } else {
      // A date followed by anything but a time separator goes straight to the zone check, so
      // YYYY-MM-DDZ is accepted.
      goto after_time;
    }
  }
  // Minutes.
  if (s[0] != ':') return fail();
  s.advance(1);
  if (!unsigned_int(p.minute)) return fail();
  f |= dt_time;
  if (!s.length) return finish(0, false);
  if (s[0] == 'Z' || s[0] == 'z') {
    return finish(0, true);
  }
  if (s[0] == '+' || s[0] == '-') return zone();
  if (s[0] != ':') return fail();
  s.advance(1);
  {
    if (!s.length || s[0] < '0' || s[0] > '9') return fail();
    double seconds = parse_real_double(s, 0);
    if (!(seconds < 1e6)) return fail();  // also refuses infinity
    p.second = int(seconds);
    // Rounded to the microsecond before truncating, so 30.123 keeps its 123 ms.
    p.millisecond = int(int64_t(seconds * 1000000 + 0.5) / 1000 % 1000);
    f |= dt_seconds;
  }
after_time:
  if (!s.length) return finish(0, false);
  if (s[0] == 'Z' || s[0] == 'z') {
    return finish(0, true);
  }
  if (s[0] == '+' || s[0] == '-') return zone();
  return fail();
}

// local gives the current local offset and utc or UTC gives 0. Otherwise the text must be [±]hh:mm
// with both parts, so -05:30 gives -19800 seconds in ticks. Malformed text also gives 0, the same
// as UTC.
int64_t date_time::parse_zone(chars text) {
  if (text == chars("local")) return local_offset();
  if (text == chars("utc") || text == chars("UTC")) return 0;
  chars s = text;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.advance(1);
  }
  int hours = 0, minutes = 0;
  if (!s.length || s[0] < '0' || s[0] > '9' || !to_int(s, 10, hours)) return 0;
  if (s[0] != ':') return 0;
  s.advance(1);
  if (!s.length || s[0] < '0' || s[0] > '9' || !to_int(s, 10, minutes) || s.length) return 0;
  if (hours < 0 || hours > 99 || minutes < 0 || minutes > 99) return 0;  // not a zone
  int64_t ticks = (int64_t(hours) * 3600 + int64_t(minutes) * 60) * ticks_per_second;
  return negative ? -ticks : ticks;
}

}  // namespace tool
