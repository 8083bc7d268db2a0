/*
 * Checks date_time: breaking tick counts into calendar parts and composing them back,
 * normalisation of out-of-range parts, leap years, UTC and local conversion through a pluggable
 * time_zone_source, and ISO 8601 text in both directions. Ticks count from midnight on 1 January
 * 1601, and the parse table shows ten thousand ticks per millisecond. The zone tests install
 * summer_zone in SetUp and remove it in TearDown, because the source is process-wide and local
 * conversions ask it for offsets.
 */
#include <gtest/gtest.h>

#include "engine/foundation/date_time.h"

namespace tool {
namespace {

using parts = date_time::parts;

int64_t ticks_of(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  parts p;
  p.year = y, p.month = m, p.day = d, p.hour = h, p.minute = mi, p.second = s;
  int64_t t = 0;
  // Fails the calling test if compose refuses the date; the fraction fields are left at zero.
  EXPECT_TRUE(date_time::compose(p, t));
  return t;
}

TEST(DateTime, EpochAndNegativeTicks) {
  // Tick 0 is midnight starting 1 January 1601, which is day 0 of the year.
  parts p = date_time::breakdown(0);
  EXPECT_EQ(p.year, 1601);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 1);
  EXPECT_EQ(p.day_of_year, 0);
  EXPECT_EQ(p.day_of_week, 0);  // Monday
  // One second before the epoch lands on the last second of 1600, so negative ticks are valid.
  p = date_time::breakdown(-date_time::ticks_per_second);
  EXPECT_EQ(p.year, 1600);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.second, 59);
}

TEST(DateTime, EveryDayFrom1599To2404WalksTheCalendar) {
  int y = 1599, m = 1, d = 1, dow = -1, doy = 0;
  // Walks one day at a time, checking breakdown against a hand-kept calendar and compose against
  // the tick it came from. The range crosses 1600, 2000 and 2400, which are leap years by the 400
  // rule, and 1700, 1800, 1900, 2100, 2200 and 2300, which are not.
  for (int64_t t = ticks_of(1599, 1, 1); y < 2405; t += date_time::ticks_per_day) {
    parts p = date_time::breakdown(t);
    ASSERT_EQ(p.year, y);
    ASSERT_EQ(p.month, m);
    ASSERT_EQ(p.day, d);
    ASSERT_EQ(p.day_of_year, doy);
    // Skipped on the first day, which has no previous weekday to follow.
    if (dow >= 0) {
      ASSERT_EQ(p.day_of_week, (dow + 1) % 7);
    }
    dow = p.day_of_week;
    int64_t back = 0;
    ASSERT_TRUE(date_time::compose(p, back));
    ASSERT_EQ(back, t);
    ++doy;
    if (++d > days_in_month(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
        // day_of_year counts from 0 and restarts each January.
        doy = 0;
      }
    }
  }
}

TEST(DateTime, LeapYearsAndNormalisation) {
  parts p = date_time::breakdown(ticks_of(2000, 2, 29));
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 29);
  // compose accepts 29 February 1900 and rolls it into 1 March, because 1900 is not a leap year.
  p = date_time::breakdown(ticks_of(1900, 2, 29));
  EXPECT_EQ(p.month, 3);
  EXPECT_EQ(p.day, 1);
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_EQ(days_in_month(2024, 2), 29);
  // An invalid month has 0 days.
  EXPECT_EQ(days_in_month(2024, 13), 0);

  parts big;
  big.year = 29001, big.month = 1, big.day = 1;
  int64_t untouched = 7;
  // A year beyond compose's range fails and leaves the output tick untouched.
  EXPECT_FALSE(date_time::compose(big, untouched));
  EXPECT_EQ(untouched, 7);

  parts q;
  // 90 minutes carries into the hour, giving 01:30, and 1500 nanoseconds carries into 1
  // microsecond and 500 nanoseconds.
  q.year = 2024, q.month = 1, q.day = 1, q.minute = 90, q.nanosecond = 1500;
  int64_t t = 0;
  ASSERT_TRUE(date_time::compose(q, t));
  parts r = date_time::breakdown(t);
  EXPECT_EQ(r.hour, 1);
  EXPECT_EQ(r.minute, 30);
  EXPECT_EQ(r.microsecond, 1);
  EXPECT_EQ(r.nanosecond, 500);

  date_time march(ticks_of(2024, 3, 15));
  // set_month normalises like compose: month 0 of 2024 is December 2023, and month 13 of 2023 is
  // January 2024.
  ASSERT_TRUE(march.set_month(0));
  EXPECT_EQ(march.year(), 2023);
  EXPECT_EQ(march.month(), 12);
  ASSERT_TRUE(march.set_month(13));
  EXPECT_EQ(march.year(), 2024);
  EXPECT_EQ(march.month(), 1);
  date_time leap(ticks_of(2024, 2, 29));
  leap.set_year(2025);  // no 29 February: rolls into March
  EXPECT_EQ(leap.month(), 3);
  EXPECT_EQ(leap.day(), 1);
}

// A zone one hour east of UTC with summer time (+2) between two fixed instants.
struct summer_zone : time_zone_source {
  int64_t start = 0, end = 0;
  // Now is a day before summer begins, so local_offset sees the winter offset.
  int64_t now_utc_ticks() override { return start - date_time::ticks_per_day; }
  // The offset is two hours in ticks for instants in [start, end), and one hour otherwise.
  int64_t offset_at_utc(int64_t t) override {
    return (t >= start && t < end ? 2 : 1) * 60 * date_time::ticks_per_minute;
  }
};

class DateTimeZone : public ::testing::Test {
protected:
  void SetUp() override {
    zone.start = ticks_of(2024, 3, 31, 1);   // 02:00 local becomes 03:00
    zone.end = ticks_of(2024, 10, 27, 1);    // 03:00 local becomes 02:00
    set_time_zone_source(&zone);
  }
  // Clearing the source keeps other tests from reading this zone.
  void TearDown() override { set_time_zone_source(nullptr); }
  summer_zone zone;
};

TEST_F(DateTimeZone, ConversionsUseTheOffsetOfTheirOwnInstant) {
  // "Now" is in winter; a summer instant still converts with the summer offset.
  EXPECT_EQ(date_time::local_offset(), 60 * date_time::ticks_per_minute);
  date_time summer_utc(ticks_of(2024, 7, 1, 10));
  EXPECT_EQ(summer_utc.to_local().hours(), 12);
  // to_utc uses the offset at the local instant itself, so 12:00 local in July minus two hours
  // gives 10:00 UTC.
  EXPECT_EQ(date_time(ticks_of(2024, 7, 1, 12)).to_utc().ticks(), summer_utc.ticks());
  date_time winter_utc(ticks_of(2024, 1, 1, 10));
  EXPECT_EQ(winter_utc.to_local().hours(), 11);
  // Across the spring change: 00:59 UTC is 01:59 local, one minute later 03:00 local.
  date_time before(ticks_of(2024, 3, 31, 0, 59));
  EXPECT_EQ(before.to_local().hours(), 1);
  EXPECT_EQ((before + date_time::ticks_per_minute).to_local().hours(), 3);
  // With dt_utc the writer prints local time followed by the offset in force at that instant.
  EXPECT_EQ(date_time(ticks_of(2024, 7, 1, 10)).to_iso(dt_date | dt_time | dt_utc).c_str(),
            std::string("2024-07-01T12:00+02:00"));
}

TEST_F(DateTimeZone, IsoReaderTable) {
  struct row {
    const char* text;
    unsigned flags;
    int64_t ticks;
  } rows[] = {
      {"2024-03-01T10:20:30.5+02:00", dt_date | dt_time | dt_seconds | dt_utc,
       ticks_of(2024, 3, 1, 8, 20, 30) + 500 * 10000},
      {" 2024-03-01 ", dt_date, ticks_of(2024, 3, 1)},
      {"2024-03-01t23:59Z", dt_date | dt_time | dt_utc, ticks_of(2024, 3, 1, 23, 59)},
      {"2024-03-01T10:20:30.123", dt_date | dt_time | dt_seconds, ticks_of(2024, 3, 1, 10, 20, 30) + 123 * 10000},
      {"2024-03-01T10:00-05:30", dt_date | dt_time | dt_utc, ticks_of(2024, 3, 1, 15, 30)},
      {"2024-03-01X", 0, 0},
      {"2024/03/01", 0, 0},
      {"2024-03-01T10:00+0x", 0, 0},
      {"hello", 0, 0},
      {"2024-03-1409144460", 0, 0},                   // a day far beyond any tick count
      {"10:00:88888888888888888888", 0, 0},           // seconds beyond any tick count
      {"2024-03-01T10:00+9999999999", 0, 0},          // no zone is that far off
  };
  for (const row& r : rows) {
    // flags starts at 99 so the check proves that parse_iso always writes it, with 0 on failure.
    unsigned flags = 99;
    // Offsets are removed to give UTC ticks: 10:20:30.5+02:00 is 08:20:30 plus 500 ms, that is
    // 500*10000 ticks, and -05:30 moves 10:00 forward to 15:30. A lower-case t and a trailing Z
    // are accepted, surrounding spaces are skipped, and failures return 0.
    EXPECT_EQ(date_time::parse_iso(chars::from_cstr(r.text), flags), r.ticks) << r.text;
    EXPECT_EQ(flags, r.flags) << r.text;
  }
  unsigned flags = 0;
  // Text holding only a time reports just dt_time.
  date_time::parse_iso(chars("10:20"), flags);
  EXPECT_EQ(flags, unsigned(dt_time));
}

TEST_F(DateTimeZone, IsoWriterAndZones) {
  date_time t(ticks_of(2024, 3, 7, 9, 5, 3));
  // dt_time writes hours and minutes, and seconds appear only with dt_seconds.
  EXPECT_STREQ(t.to_iso(dt_date).c_str(), "2024-03-07");
  EXPECT_STREQ(t.to_iso(dt_time).c_str(), "09:05");
  EXPECT_STREQ(t.to_iso(dt_date | dt_time).c_str(), "2024-03-07T09:05");
  EXPECT_STREQ(t.to_iso(dt_time | dt_seconds).c_str(), "09:05:03");
  EXPECT_STREQ(t.to_iso(dt_date | dt_time | dt_seconds).c_str(), "2024-03-07T09:05:03");
  // dt_utc on a date alone appends the winter offset +01:00, since 7 March falls before the summer
  // start.
  EXPECT_STREQ(t.to_iso(dt_date | dt_utc).c_str(), "2024-03-07+01:00");
  // "+03" without minutes reads as 0, as does "UTC", while "local" gives the source's current
  // offset, here the winter hour.
  EXPECT_EQ(date_time::parse_zone(chars("+03")), 0);
  EXPECT_EQ(date_time::parse_zone(chars("-01:30")), -90 * date_time::ticks_per_minute);
  EXPECT_EQ(date_time::parse_zone(chars("UTC")), 0);
  EXPECT_EQ(date_time::parse_zone(chars("local")), 60 * date_time::ticks_per_minute);
  date_time::systemtime st = t.to_systemtime();
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.day_of_week, 3);  // Thursday
}

}  // namespace
}  // namespace tool
