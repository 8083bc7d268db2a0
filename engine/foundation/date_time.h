// Points in time as 100 ns ticks since 1601-01-01 (proleptic Gregorian), their
// breakdown, local offsets and the ISO text forms.
#pragma once

#include <cstdint>

#include "engine/foundation/string.h"

namespace tool {

enum date_flags : unsigned {
  dt_date = 0x01,
  dt_time = 0x02,
  dt_seconds = 0x04,
  dt_utc = 0x10,
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

// Where the current time and the local zone come from. The platform layer installs the
// machine's answer; without one the C library's clock and zone are used.
class time_zone_source {
public:
  virtual ~time_zone_source() = default;
  virtual int64_t now_utc_ticks() = 0;
  // Offset of local time from UTC at a UTC instant, in ticks.
  virtual int64_t offset_at_utc(int64_t utc_ticks) = 0;
};
void set_time_zone_source(time_zone_source* source);

class date_time {
public:
  static constexpr int64_t ticks_per_second = 10000000;
  static constexpr int64_t ticks_per_minute = 600000000;
  static constexpr int64_t ticks_per_day = 864000000000;

  struct parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int millisecond = 0, microsecond = 0, nanosecond = 0;
    int day_of_year = 0, day_of_week = 0;  // 0 = 1 January; 0 = Monday
  };
  struct systemtime {
    uint16_t year, month, day_of_week, day, hour, minute, second, millisecond;
  };

  date_time() = default;
  explicit date_time(int64_t ticks) : ticks_(ticks) {}

  static date_time now(bool utc);
  // The offset in effect now; the conversions use the offset at the converted instant,
  // so a summer date converted in winter keeps its hour.
  static int64_t local_offset();
  static int64_t local_offset_at(int64_t utc_ticks);
  date_time to_local() const;
  date_time to_utc() const;

  static parts breakdown(int64_t ticks);
  parts breakdown() const { return breakdown(ticks_); }
  // False (target unchanged) when the year is outside -29000 ... 29000.
  static bool compose(const parts& p, int64_t& ticks);
  bool set_parts(const parts& p) { return compose(p, ticks_); }

  int year() const { return breakdown().year; }
  int month() const { return breakdown().month; }
  int day() const { return breakdown().day; }
  int hours() const { return breakdown().hour; }
  int minutes() const { return breakdown().minute; }
  int seconds() const { return breakdown().second; }
  int day_of_week() const { return breakdown().day_of_week; }
  bool set_year(int v);
  bool set_day(int v);
  bool set_hours(int v);
  bool set_minutes(int v);
  bool set_seconds(int v);
  // 0 is December of the previous year, 13 January of the next.
  bool set_month(int m);

  int64_t ticks() const { return ticks_; }
  int64_t milliseconds() const { return ticks_ / 10000; }
  date_time operator+(int64_t t) const { return date_time(ticks_ + t); }
  date_time operator-(int64_t t) const { return date_time(ticks_ - t); }
  int64_t operator-(date_time other) const { return ticks_ - other.ticks_; }
  friend bool operator==(date_time a, date_time b) { return a.ticks_ == b.ticks_; }

  systemtime to_systemtime() const;
  // Text of a UTC time; with dt_utc it is written as local time with its zone.
  string to_iso(unsigned flags) const;
  // Ticks and date flags of ISO text; 0 and 0 when it is not one.
  static int64_t parse_iso(chars text, unsigned& flags);
  static int64_t parse_zone(chars text);

private:
  int64_t ticks_ = 0;
};

}  // namespace tool
