// The program clock: calendar arithmetic, a manual clock's steps, and one
// installed clock seen by every layer.
#include "clock/clock.h"

#include <gtest/gtest.h>

#include "clock/manual_clock.h"
#include "clock/today.h"
#include "runtime/scripted_runtime.h"
#include "storage/os/dos_file.h"
#include "tables/table_locks.h"

namespace quillet::clock {
namespace {

TEST(Calendar, DaysAndMomentsRoundTrip) {
  struct Case {
    CalendarDate date;
    std::int64_t days;
  } cases[] = {{{1970, 1, 1}, 0},     {{1969, 12, 31}, -1},  {{1801, 1, 1}, -61726},
               {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017}, {{2099, 12, 31}, 47481}};
  for (const Case& c : cases) {
    EXPECT_EQ(daysSince1970(c.date), c.days) << c.date.year;
    EXPECT_EQ(dateOfDay(c.days), c.date) << c.days;
    const LocalMoment m{c.date, {23, 59, 59, 99}};
    EXPECT_EQ(momentOf(momentHundredths(m)), m) << c.days;
  }
  // Parts past their range count on, as a moment's arithmetic needs.
  EXPECT_EQ(daysSince1970({2000, 3, 0}), daysSince1970({2000, 2, 29}));
  EXPECT_EQ(daysSince1970({2000, 13, 1}), daysSince1970({2001, 1, 1}));
  EXPECT_EQ(daysSince1970({2001, 0, 31}), daysSince1970({2000, 12, 31}));
  EXPECT_EQ(daysSince1970({1999, 12, 32}), 10957);
  EXPECT_EQ(dateOfDay(-719468), (CalendarDate{0, 3, 1}));
}

TEST(ManualClock, StepsCarryIntoTheDateAndTheCountFollows) {
  ManualClock manual({{1999, 12, 31}, {23, 59, 59, 99}});
  const std::int64_t before = manual.hundredths();
  manual.advance(1);
  EXPECT_EQ(manual.now(), (LocalMoment{{2000, 1, 1}, {0, 0, 0, 0}}));
  EXPECT_EQ(manual.hundredths(), before + 1);
  // From 1 January, 31 days lead to 1 February and 28 more to the 29th; the extra 100 hundredths
  // are one second.
  manual.advance(59 * kHundredthsPerDay + 100);
  EXPECT_EQ(manual.now(), (LocalMoment{{2000, 2, 29}, {0, 0, 1, 0}}));
}

TEST(ProgramClock, OneInstalledClockSetsTheTimeForEveryLayer) {
  ManualClock manual({{2005, 6, 30}, {9, 30, 15, 25}});
  Clock* previous = install(&manual);
  const std::int64_t seconds = daysSince1970({2005, 6, 30}) * 86400 + 9 * 3600 + 30 * 60 + 15;
  EXPECT_EQ(storage::localCalendarSeconds(), static_cast<std::uint32_t>(seconds));
  EXPECT_EQ(storage::clockHundredths(), static_cast<std::uint32_t>(seconds * 100 + 25));
  EXPECT_EQ(tables::timeLimitClock(), storage::clockHundredths());
  EXPECT_EQ(clock::TODAY(), clock::standardDate(2005, 6, 30));
  EXPECT_EQ(clock::CLOCK(), clock::standardTime({9, 30, 15, 25}));
  runtime::ScriptedRuntime rt;
  EXPECT_EQ(rt.clock(), seconds * 100 + 25);
  install(previous);
  EXPECT_EQ(&current(), &systemClock());
}

}  // namespace
}  // namespace quillet::clock
