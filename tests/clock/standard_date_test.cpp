#include "clock/standard_date.h"

#include <gtest/gtest.h>

#include "clock/manual_clock.h"
#include "clock/today.h"

namespace quillet::clock {
namespace {

TEST(StandardDate, KnownDates) {
  const std::pair<CalendarDate, std::int32_t> cases[] = {
      {{1801, 1, 1}, 4},     {{1900, 2, 28}, 36221}, {{1900, 3, 1}, 36222},
      {{1997, 1, 1}, 71592}, {{2000, 2, 29}, 72746}, {{2099, 12, 31}, 109211},
  };
  for (const auto& [date, number] : cases) {
    EXPECT_EQ(standardDate(date), number) << date.year << "-" << date.month << "-" << date.day;
    EXPECT_EQ(calendarDate(number), date) << number;
  }
}

TEST(StandardDate, InvalidDates) {
  const CalendarDate cases[] = {{1800, 12, 31}, {2100, 1, 1}, {1900, 2, 29}, {1997, 2, 29},
                                {1997, 4, 31},  {1997, 0, 1}, {1997, 13, 1}, {1997, 1, 0},
                                {1997, -1, 5},  {0, 0, 0},    {1997, 257, 1}, {1997, 1, 260},
                                {67333, 1, 1},  {1997, 1, -255}};
  for (const CalendarDate& d : cases)
    EXPECT_EQ(standardDate(d), -1) << d.year << "-" << d.month << "-" << d.day;
  for (std::int32_t n : {-1, 0, 3, 109212, INT32_MIN, INT32_MAX})
    EXPECT_FALSE(calendarDate(n).has_value()) << n;
}

// Every day of the range converts back and follows the previous one.
TEST(StandardDate, EveryDayRoundTrips) {
  CalendarDate expected{1801, 1, 1};
  for (std::int32_t n = kFirstStandardDate; n <= kLastStandardDate; ++n) {
    const std::optional<CalendarDate> d = calendarDate(n);
    ASSERT_TRUE(d.has_value()) << n;
    ASSERT_EQ(*d, expected) << n;
    ASSERT_EQ(standardDate(*d), n);
    if (++expected.day > daysInMonth(expected.year, expected.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

TEST(StandardTime, FromAndToTimeOfDay) {
  const std::pair<TimeOfDay, std::int32_t> cases[] = {{{0, 0, 0, 1}, 2},
                                                      {{9, 30, 0, 0}, 3420001},
                                                      {{23, 59, 59, 99}, 8640000},
                                                      {{12, 0, 1, 5}, 4320106}};
  for (const auto& [time, number] : cases) {
    EXPECT_EQ(standardTime(time), number);
    EXPECT_EQ(timeOfDay(number), time) << number;
  }
  EXPECT_EQ(standardTime(0, 0, 0, 0), 0);  // midnight is "no time"
  EXPECT_EQ(timeOfDay(1), (TimeOfDay{0, 0, 0, 0}));
  for (const TimeOfDay& bad :
       {TimeOfDay{24, 0, 0, 0}, TimeOfDay{0, 60, 0, 0}, TimeOfDay{0, 0, 60, 0},
        TimeOfDay{0, 0, 0, 100}, TimeOfDay{-1, 0, 0, 0}})
    EXPECT_EQ(standardTime(bad), -1);
  for (std::int32_t n : {0, -1, 8640001, INT32_MIN, INT32_MAX})
    EXPECT_EQ(timeOfDay(n), TimeOfDay{}) << n;
}

TEST(StandardDate, TwoDigitYearWindow) {
  const struct {
    int year, current, expected;
  } cases[] = {{17, 1997, 2017}, {18, 1997, 1918}, {97, 1997, 1997}, {25, 2005, 2025},
               {26, 2005, 1926}, {5, 2005, 2005},  {46, 2026, 2046}, {47, 2026, 1947},
               {99, 2000, 1999}, {20, 2000, 2020}, {0, 2099, 2100},  {79, 2099, 2079}};
  for (const auto& c : cases)
    EXPECT_EQ(widenTwoDigitYear(c.year, c.current), c.expected) << c.year << " in " << c.current;
}

TEST(ProgramClock, TodayAndClockReadTheInstalledClock) {
  ManualClock fixed({{1997, 1, 1}, {9, 30, 0, 0}});
  EXPECT_EQ(TODAY(fixed), 71592);
  EXPECT_EQ(CLOCK(fixed), 3420001);
  fixed.set({{2100, 1, 1}, {0, 0, 0, 0}});
  EXPECT_EQ(TODAY(fixed), -1);
  EXPECT_EQ(CLOCK(fixed), 0);  // exactly midnight reads as no time

  fixed.set({{2005, 6, 30}, {23, 59, 59, 99}});
  Clock* previous = install(&fixed);
  EXPECT_EQ(TODAY(), standardDate(2005, 6, 30));
  EXPECT_EQ(CLOCK(), 8640000);
  EXPECT_EQ(currentYear(), 2005);
  install(previous);
  EXPECT_EQ(&current(), &systemClock());
}

TEST(ProgramClock, SystemClockGivesAValidMoment) {
  const LocalMoment now = systemClock().now();
  EXPECT_GT(standardDate(now.date), 0);
  EXPECT_GE(standardTime(now.time), 0);
}

}  // namespace
}  // namespace quillet::clock
